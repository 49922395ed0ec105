#include "core/footnotes.h"

#include <array>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/dialog.h"
#include "core/table_maintenance.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::core {
namespace {

namespace key = console::key;
namespace fnt = footnote_text;

constexpr int kStoredWidth = 74;  // Z1-Z8
using Lines = std::array<std::string, kFootnoteLines>;

std::string line_field(int i) { return "Z" + std::to_string(i + 1); }

// Tries for a record lock: another station holds one only while it edits
// the same footnote, so the wait is short and then the change is dropped.
db::WaitPolicy record_wait() { return db::WaitPolicy::retries(20); }

// The footnote table in its area: the open one when it is there already.
db::WorkArea* open_footnotes(Station& st) {
  db::WorkArea& a = st.areas.area(kFootnoteArea);
  if (a.used() && a.alias() == "FUSSNOTE") {
    st.areas.select(kFootnoteArea);
    return &a;
  }
  return open_table(st, {.table = "FUSSNOTE", .area = kFootnoteArea});
}

Lines read_lines(db::WorkArea& a) {
  Lines l;
  for (int i = 0; i < kFootnoteLines; ++i) l[i] = std::string(a.text(line_field(i)));
  return l;
}

void write_lines(db::WorkArea& a, const Lines& l) {
  for (int i = 0; i < kFootnoteLines; ++i) a.set_text(line_field(i), text::rtrim(l[i]));
}

bool any_filled(const Lines& l) {
  for (const std::string& s : l)
    if (!text::alltrim(s).empty()) return true;
  return false;
}

// Edits eight lines at rows top.., column col; `width` characters each,
// `shown` of them on the screen.
void edit_lines(Station& st, Lines& l, int top, int col, int width, int shown) {
  ui::Form f(st.console);
  const std::string picture = shown < width ? "@S" + std::to_string(shown) : std::string();
  for (int i = 0; i < kFootnoteLines; ++i) {
    l[i] = text::padr(l[i], width);
    f.get(top + i, col, l[i], picture);
  }
  st.console.set_cursor_shape(console::CursorShape::normal);
  f.read();
  st.console.set_cursor_shape(console::CursorShape::hidden);
}

void show_lines(Station& st, const Lines& l, int top, int col, int width) {
  for (int i = 0; i < kFootnoteLines; ++i)
    st.console.write(top + i, col, text::padr(std::string_view(l[i]).substr(0, std::min<std::size_t>(l[i].size(), width)), width));
}

// Eight new lines; a record is appended only when one of them is filled.
// The new record stays current.
void enter_footnote(Station& st, db::WorkArea& a, int top, int col, int width, int shown) {
  Lines l;
  edit_lines(st, l, top, col, width, shown);
  if (!any_filled(l)) return;
  if (!a.append_blank()) return;  // another station holds the file lock: dropped
  write_lines(a, l);
  a.commit();
  db::durable_commit(st.areas);
  a.unlock_record(a.recno());
}

// The shown footnote's lines edited in place under its record lock.
void change_footnote(Station& st, db::WorkArea& a, std::uint32_t rec, int top, int col, int width, int shown) {
  db::RecordLock lock(a, rec, record_wait());
  if (!lock) return;
  lock.go();
  Lines l = read_lines(a);
  edit_lines(st, l, top, col, width, shown);
  lock.go();
  write_lines(a, l);
  a.commit();
  db::durable_commit(st.areas);
}

// ---- FUSSNOTE -------------------------------------------------------------------

constexpr int kWindowTop = 13, kWindowCol = 3, kWindowWidth = 74;

void clear_window(Station& st) { st.console.clear(kWindowTop, kWindowCol, kWindowTop + 7, kWindowCol + kWindowWidth - 1); }

// " Listen   ": the record number chosen, 0 for none.
std::uint32_t list_footnotes(Station& st, db::WorkArea& a) {
  console::Console& con = st.console;
  con.write(23, 4, fnt::kListHelp);
  if (a.eof()) a.go_top();
  std::uint32_t chosen = 0;
  for (;;) {
    show_lines(st, read_lines(a), kWindowTop, kWindowCol, kWindowWidth);
    const int k = con.wait_key();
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
  if (!ask_yes_no(st, st.say(fnt::kConfirm))) return true;
  {
    db::WorkArea& a = st.areas.area(kFootnoteArea);
    db::RecordLock lock(a, chosen, record_wait());
    if (!lock) return true;
    lock.go();
    a.delete_record();
  }
  chosen = 0;
  // The pack opens the table exclusively in its own area and reopens it
  // shared there.
  if (pack_table(st, "FUSSNOTE") != PackResult::Packed) return false;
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
  const auto field = [&](int i) { return std::string(t.prefix) + std::to_string(i + 1); };
  a->go_top();
  const int width = a->field_desc(a->field(field(0))).width;
  std::vector<std::string> lines(static_cast<std::size_t>(t.lines));
  ui::Form f(con);
  for (int i = 0; i < t.lines; ++i) {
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
    db::FileLock file(*a, record_wait());
    if (file) {
      a->go_top();
      if (a->eof()) a->append_blank();
      db::RecordLock lock(*a, a->recno(), record_wait());
      if (lock) {
        lock.go();
        for (int i = 0; i < t.lines; ++i) a->set_text(field(i), text::rtrim(lines[i]));
        a->commit();
        db::durable_commit(st.areas);
        saved = true;
      }
    }
  }
  if (saved) WARN(st, st.say(fnt::kSaved));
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

void RECH_FN(Station& st) { invoice_texts(st, {"[REISEBEDINGUNGEN]", 15, "DE_Z", 8}); }

void BANK_FN(Station& st) { invoice_texts(st, {"[BANK-VERBINDUNGEN]", 10, "Z", 3}); }

double FN(Station& st) {
  db::WorkArea* a = open_footnotes(st);
  if (a == nullptr) return 0;
  console::Console& con = st.console;
  ScreenGuard guard(st, 9, 3, 20, 76);
  FARBE(st, Colour::SideMenu);
  const console::Attr attr = con.colours().standard();
  con.box(9, 3, 20, 76, console::Line::single, attr, true);
  con.hline(18, 4, 75, console::Line::single, attr);
  con.write(9, 3, st.say(fnt::kTitle), attr);
  con.write(19, 4, st.say(fnt::kPickerHelp), attr);
  constexpr int kTop = 10, kCol = 4, kShown = 72, kNewWidth = 71;
  a->go_top();
  double result = 0;
  for (;;) {
    Lines l;
    if (!a->eof()) l = read_lines(*a);
    show_lines(st, l, kTop, kCol, kShown);
    const int k = con.wait_key();
    if (step_record(*a, k)) continue;
    if (k == key::kEnter) {
      TON(st, Tone::Saved);
      result = a->eof() ? 0 : a->recno();
      break;
    }
    if (k == key::kEsc) {
      TON(st, Tone::Attention);
      result = 0;
      break;
    }
    if (k == key::kF6) {
      con.clear(14, kCol, 17, kCol + kShown - 1);
      enter_footnote(st, *a, kTop, kCol, kNewWidth, kNewWidth);
    } else if (k == key::kCtrlEnter && !a->eof()) {
      change_footnote(st, *a, a->recno(), kTop, kCol, kStoredWidth, kShown);
    }
  }
  return result;
}

std::vector<std::string> footnote_lines(Station& st, double recno) {
  if (recno < 1) return {};
  db::WorkArea& a = st.areas.area(kFootnoteArea);
  const int selected = st.areas.selected();
  if (!(a.used() && a.alias() == "FUSSNOTE") && open_table(st, {.table = "FUSSNOTE", .area = kFootnoteArea}) == nullptr)
    return {};
  st.areas.select(selected);
  const auto rec = static_cast<std::uint32_t>(recno);
  if (rec > a.lastrec()) return {};
  const std::uint32_t kept = a.recno();
  a.go_to(rec);
  std::vector<std::string> out;
  for (int i = 0; i < kFootnoteLines; ++i) out.emplace_back(text::rtrim(a.text(line_field(i))));
  if (kept > 0 && kept <= a.lastrec()) a.go_to(kept);
  return out;
}

}  // namespace pelora::core
