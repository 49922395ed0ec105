#pragma once
// The named colour roles and tones every screen uses. A colour role picks a
// row of the colour table (FARBE) and keeps its number as its value; a tone
// picks a row of the tone table (TON).

namespace pelora::core {

// What a colour role paints. The value is the row in the colour table.
enum class Colour : int {
  MainFrame = 0,    // main frame and main menu bar
  Base = 1,         // work area and sub-menus: the colour every screen returns to
  StatusLine = 2,   // status line, login mask and start screen
  ListBox = 3,      // large list and form boxes
  ChoiceList = 4,   // browse boxes of choice lists
  PopupMenu = 5,    // vertical pop-up menus
  Picker = 6,       // pickers
  Viewer = 7,       // viewers, editors and information boxes
  EntryForm = 8,    // data-entry forms
  Message = 9,      // message and question boxes
  Emphasis = 10,    // red figures on a form
  Alert = 11,       // red-on-white boxes
  SearchBox = 12,   // code, filter and search boxes
  Banner = 13,      // company-name line of the start screen, text editor
  Totals = 14,      // total boxes
  Results = 15,     // result boxes (and totals of a cancelled line)
  MasterForm = 16,  // master-data forms and the permission grid
  SideMenu = 17,    // side menus of browses
  Special = 18,     // rare special boxes
};

// What a tone signals. The value is the row in the tone table.
enum class Tone : int {
  Click = 0,      // key click of masked code entries
  Short = 1,      // short signal
  Saved = 2,      // a change was saved
  Dialog = 3,     // a code or user dialog opens
  Attention = 4,  // every message box and question; each index build
};

}  // namespace pelora::core
