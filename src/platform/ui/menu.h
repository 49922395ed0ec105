#pragma once
// Light-bar menus: a set of prompts at fixed screen positions, one of them
// highlighted, moved with the cursor keys and chosen with Enter. The main bar
// on row 1, the sub-menus on row 3 and the vertical menus in boxes are all
// this one widget; only the item positions differ.
//
// Behaviour the screens rely on:
// - Items stand at explicit (row, column) positions; horizontal bars and
//   vertical boxes are built by helpers. Items are drawn in the standard
//   slot of the current colour setting, the highlighted one in the enhanced
//   slot.
// - Up/Left go to the previous item, Down/Right to the next, Home/End to the
//   first/last; movement wraps around at both ends (menu wrap is on) and
//   skips separators (text lines drawn with the items that cannot be chosen,
//   such as the dashed lines between groups of a box menu).
// - Each item may carry a message, shown on the message row (23, centred)
//   while it is highlighted; the row is cleared between columns 1 and 78 so
//   the frame survives.
// - run(preset) starts on the preset item (the first choosable one after it
//   when it cannot be chosen). Enter, PgUp or PgDn choose the highlighted
//   item and return its number; Esc returns 0. Item numbers count choosable
//   items only, 1-based, in the order they were added.
// - An Enter put into the type-ahead buffer beforehand chooses the preset
//   item at once: that is how the main menu runs an entry by itself.
// - Hot keys fire from the key wait as everywhere; Ctrl+U (the key the
//   keyboard reset leaves behind) and every other key are ignored.
// - The last key (Enter or Esc) stays readable from the console afterwards.

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"

namespace pelora::ui {

struct MenuItem {
  int row = 0, col = 0;
  std::string text;     // code page 850, shown as it is (padding included)
  std::string message;  // shown on the message row while highlighted
  bool selectable = true;
};

// Where a vertical box menu goes and what its frame looks like.
struct MenuBox {
  int top = 0, left = 0, bottom = 0, right = 0;  // the frame, inclusive
  console::Line line = console::Line::single;
};

struct MenuOptions {
  int message_row = 23;    // < 0: no messages
  bool message_centre = true;
  int message_col = 1;     // where an uncentred message starts
  int message_clear_left = 1, message_clear_right = 78;
  bool wrap = true;
};

class Menu {
 public:
  // REQUIRES: console outlives the menu.
  explicit Menu(console::Console& console, MenuOptions options = {});

  // Adds a choosable item.
  Menu& item(int row, int col, std::string text, std::string message = {});
  // Adds a line shown with the items that cannot be highlighted.
  Menu& separator(int row, int col, std::string text);

  // Draws the items and lets the user choose. Returns the 1-based number of
  // the chosen item, 0 after Esc (or when no item can be chosen).
  int run(int preset = 1);

  // Number of choosable items.
  int size() const;
  const std::vector<MenuItem>& items() const { return items_; }

  // A horizontal bar: the labels on `row` from `col`, `gap` blanks apart.
  static Menu horizontal(console::Console& console, int row, int col,
                         const std::vector<std::string>& labels, int gap = 2,
                         MenuOptions options = {});

  // A box drawn by run() before the items (vertical menus).
  Menu& frame(const MenuBox& box);

 private:
  void draw_item(std::size_t index, bool highlighted) const;
  void show_message(std::size_t index) const;
  // Index into items_ of the n-th choosable item (1-based), or npos.
  std::size_t index_of(int number) const;

  console::Console& console_;
  MenuOptions options_;
  std::vector<MenuItem> items_;
  bool has_box_ = false;
  int box_top_ = 0, box_left_ = 0, box_bottom_ = 0, box_right_ = 0;
  console::Line box_line_ = console::Line::single;
};

// A vertical menu in a box: run() draws the box (filled) in the standard
// slot of the current colours, then one item per row from top + 1, each at
// column left + 1 and padded to the inner width. A label that is empty or
// consists of a single character repeated (a dashed line) becomes a
// separator when `dashes_separate` is set.
Menu vertical_menu(console::Console& console, const MenuBox& box,
                   const std::vector<std::pair<std::string, std::string>>& items_and_messages,
                   bool dashes_separate = true, MenuOptions options = {});

}  // namespace pelora::ui
