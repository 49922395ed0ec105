/*
 * Lets the user edit footnote records and the fixed invoice text lines. FUSSNOTE runs a four-item
 * menu over the footnote area, and the items share `chosen`: Listen sets it to the record picked
 * with Enter, Aendern and Loeschen act only while it is not 0, and Loeschen resets it. A delete
 * marks the record under its record lock, then packs the table; a pack that fails ends the menu.
 * RECH_FN and BANK_FN edit lines of the first RECH_FN record with one form, differing in title,
 * box size, field prefix and line count.
 */
#include "office/footnotes.h"

#include <string>
#include <vector>

#include "core/core.h"
#include "core/dialog.h"
#include "core/footnotes.h"
#include "core/table_maintenance.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::office {

using namespace core;

namespace {

namespace key = console::key;
namespace fnt = footnote_text;

// ---- FUSSNOTE -------------------------------------------------------------------

constexpr int kWindowTop = 13, kWindowCol = 3, kWindowWidth = 74;

// Clears the eight rows 13 to 20 in which footnotes are shown.
void clear_window(Station& st) { st.console.clear(kWindowTop, kWindowCol, kWindowTop + 7, kWindowCol + kWindowWidth - 1); }

// " Listen   ": the record number chosen, 0 for none.
std::uint32_t list_footnotes(Station& st, db::WorkArea& a) {
  console::Console& con = st.console;
  con.write(23, 4, fnt::kListHelp);
  // From end of file it goes back to the top so that a record can be shown.
  if (a.eof()) a.go_top();
  std::uint32_t chosen = 0;
  for (;;) {
    show_footnote(st, read_footnote(a), kWindowTop, kWindowCol, kWindowWidth);
    const int k = con.wait_key();
    // Movement keys handled by step_record only redraw. Enter picks the current record, Esc
    // returns 0, and any other key redraws.
    if (step_record(a, k)) continue;
    if (k == key::kEnter) {
      chosen = a.recno();
      break;
    }
    if (k == key::kEsc) {
      clear_window(st);
      break;
    }
  }
  con.clear(23, 1, 23, 78);
  return chosen;
}

// " Loeschen ": false when the editor has to end.
bool delete_footnote(Station& st, std::uint32_t& chosen) {
  // A "no" keeps the menu open and the choice unchanged.
  if (!ask_yes_no(st, st.say(fnt::kConfirm))) return true;
  {
    db::WorkArea& a = st.areas.area(kFootnoteArea);
    db::RecordLock lock(a, chosen, footnote_lock_wait());
    // When the lock is refused, nothing is deleted and `chosen` stays.
    if (!lock) {
      NF(st, held_elsewhere(a), "Fussnote nicht geloescht !");
      return true;
    }
    lock.go();
    // The record lock ends with this block, before the pack needs the table exclusively.
    a.delete_record();
  }
  // Reset before the pack, whatever it returns, so that Aendern and Loeschen stay idle until a new
  // record is listed.
  chosen = 0;
  // The pack opens the table exclusively in its own area and reopens it
  // shared there.
  if (pack_table(st, "FUSSNOTE", "Fussnote nur zum Loeschen markiert !") != PackResult::Packed) return false;
  WARN(st, st.say(fnt::kDeleted));
  clear_window(st);
  return true;
}

// ---- RECH_FN and BANK_FN ------------------------------------------------------------

struct InvoiceTexts {
  std::string_view title;
  int box_bottom;
  std::string_view prefix;  // "DE_Z" or "Z"
  int lines;
};

void invoice_texts(Station& st, const InvoiceTexts& t) {
  db::WorkArea* a = open_table(st, {"RECH_FN"});
  if (a == nullptr) return;
  console::Console& con = st.console;
  FARBE(st, Colour::StatusLine);
  con.write(5, 2, t.title);
  FARBE(st, Colour::ChoiceList);
  con.box(6, 2, t.box_bottom, 77, console::Line::single, con.colours().standard(), true);
  FARBE(st, Colour::Base);
  // Field names are the prefix plus a line number: "DE_Z1" to "DE_Z8" for RECH_FN, "Z1" to "Z3"
  // for BANK_FN.
  const auto field = [&](int i) { return std::string(t.prefix) + std::to_string(i + 1); };
  a->go_top();
  // All lines are padded to the width of the first field.
  const int width = a->field_desc(a->field(field(0))).width;
  std::vector<std::string> lines(static_cast<std::size_t>(t.lines));
  ui::Form f(con);
  for (int i = 0; i < t.lines; ++i) {
    // An empty table gives blank lines to fill in.
    lines[i] = text::padr(a->eof() ? std::string_view() : a->text(field(i)), width);
    f.get(7 + i, 3, lines[i], "@S74");
  }
  con.set_cursor_shape(console::CursorShape::normal);
  f.read();  // Esc too: what stands in the form is stored
  con.set_cursor_shape(console::CursorShape::hidden);

  bool saved = false;
  {
    // The first record; made when the table is empty, under the file lock
    // so that two stations do not both make one.
    db::FileLock file(*a, footnote_lock_wait());
    if (file) {
      a->go_top();
      // An empty table gets its first record here, while the file lock is held.
      if (a->eof()) a->append_blank();
      db::RecordLock lock(*a, a->recno(), footnote_lock_wait());
      if (lock) {
        lock.go();
        // Trailing blanks from the padded form are trimmed before storing.
        for (int i = 0; i < t.lines; ++i) a->set_text(field(i), text::rtrim(lines[i]));
        a->commit();
        db::durable_commit(st.areas);
        saved = true;
      }
    }
  }
  if (saved)
    WARN(st, st.say(fnt::kSaved));
  else
    NF(st, held_elsewhere(*a), "Texte nicht gespeichert !");
  con.clear(5, 1, 15, 78);
  st.areas.close(a->number());
}

}  // namespace

void FUSSNOTE(Station& st) {
  db::WorkArea* a = open_footnotes(st);
  if (a == nullptr) return;
  console::Console& con = st.console;
  FARBE(st, Colour::ListBox);
  con.box(12, 2, 21, 77, console::Line::single, con.colours().standard(), true);
  std::uint32_t chosen = 0;
  const auto area = [&st]() -> db::WorkArea& { return st.areas.area(kFootnoteArea); };
  std::vector<LoopItem> items = {
      {" Listen   ", "",
       [&] {
         // Listing needs at least one record.
         if (area().lastrec() > 0) chosen = list_footnotes(st, area());
         return true;
       }},
      {" Aendern  ", "",
       [&] {
         if (chosen != 0) change_footnote(st, area(), chosen, kWindowTop, kWindowCol, kWindowWidth, kWindowWidth);
         return true;
       }},
      {" Eingeben ", "",
       [&] {
         enter_footnote(st, area(), kWindowTop, kWindowCol, kWindowWidth, kWindowWidth);
         return true;
       }},
      {" Loeschen ", "",
       [&] {
         if (chosen == 0) return true;
         return delete_footnote(st, chosen);
       }},
  };
  LoopLayout layout;
  layout.box = ui::MenuBox{5, 8, 10, 19};
  layout.colour_role = Colour::PopupMenu;
  menu_loop(st, layout, items);
  st.areas.close(kFootnoteArea);
}

// Box bottom 15 frames the eight lines drawn on rows 7 to 14, and 10 in BANK_FN frames its three
// lines on rows 7 to 9.
void RECH_FN(Station& st) { invoice_texts(st, {"[REISEBEDINGUNGEN]", 15, "DE_Z", 8}); }

void BANK_FN(Station& st) { invoice_texts(st, {"[BANK-VERBINDUNGEN]", 10, "Z", 3}); }

}  // namespace pelora::office
