/*
 * Shows, enters and changes footnotes of eight lines held in fields Z1-Z8, and reads one back by
 * record number for printing. FN opens the table, draws a box and redraws the current record after
 * every key. Arrow keys step through records, F6 enters a new footnote, Ctrl+Enter changes the
 * shown one under a record lock, and Enter or Esc ends the picker with the record number or 0.
 * footnote_lines reads a record's lines while keeping the selected area and the record pointer
 * unchanged.
 */
#include "core/footnotes.h"

#include <array>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/dialog.h"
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

// Width for changing a stored footnote. FN edits it with 72 columns on screen, so the field
// scrolls; new entries are edited at 71.
constexpr int kStoredWidth = 74;  // Z1-Z8
constexpr std::string_view kFootnoteNotSaved = "Fussnote nicht gespeichert !";
using Lines = FootnoteLines;

// Line index 0 gives "Z1" and index 7 gives "Z8".
std::string line_field(int i) { return "Z" + std::to_string(i + 1); }

// Lines that are entirely blank count as empty, so typing only spaces appends no record.
bool any_filled(const Lines& l) {
  for (const std::string& s : l)
    if (!text::alltrim(s).empty()) return true;
  return false;
}

// Edits eight lines at rows top.., column col; `width` characters each,
// `shown` of them on the screen.
void edit_lines(Station& st, Lines& l, int top, int col, int width, int shown) {
  ui::Form f(st.console);
  // Width 74 shown in 72 gives the picture "@S72", which scrolls within 72 columns. When the two
  // are equal, no picture is used.
  const std::string picture = shown < width ? "@S" + std::to_string(shown) : std::string();
  for (int i = 0; i < kFootnoteLines; ++i) {
    // Padding gives each field its edit length; the form writes the typed text back into l[i].
    l[i] = text::padr(l[i], width);
    f.get(top + i, col, l[i], picture);
  }
  // The cursor shows only while the form is read.
  st.console.set_cursor_shape(console::CursorShape::normal);
  f.read();
  st.console.set_cursor_shape(console::CursorShape::hidden);
}

void write_lines(db::WorkArea& a, const Lines& l) {
  // Trailing blanks are dropped before storing.
  for (int i = 0; i < kFootnoteLines; ++i) a.set_text(line_field(i), text::rtrim(l[i]));
}

}  // namespace

db::WaitPolicy footnote_lock_wait() { return db::WaitPolicy::retries(20); }

db::WorkArea* open_footnotes(Station& st) {
  db::WorkArea& a = st.areas.area(kFootnoteArea);
  // The open area is reused only when it holds FUSSNOTE; any other table there leads to opening it
  // anew.
  if (a.used() && a.alias() == "FUSSNOTE") {
    st.areas.select(kFootnoteArea);
    return &a;
  }
  return open_table(st, {.table = "FUSSNOTE", .area = kFootnoteArea});
}

FootnoteLines read_footnote(db::WorkArea& a) {
  Lines l;
  for (int i = 0; i < kFootnoteLines; ++i) l[i] = std::string(a.text(line_field(i)));
  return l;
}

void show_footnote(Station& st, const FootnoteLines& l, int top, int col, int width) {
  // Each line is cut to `width` and padded with blanks, so a short line also clears what the
  // previous record left. A 74-character line shown at 72 loses its last two characters.
  for (int i = 0; i < kFootnoteLines; ++i)
    st.console.write(top + i, col, text::padr(std::string_view(l[i]).substr(0, std::min<std::size_t>(l[i].size(), width)), width));
}

void enter_footnote(Station& st, db::WorkArea& a, int top, int col, int width, int shown) {
  Lines l;
  edit_lines(st, l, top, col, width, shown);
  if (!any_filled(l)) return;
  // Failing to append means the file lock is held elsewhere.
  if (!a.append_blank()) {
    // Another station holds the file lock: what was typed is not stored,
    // and that is said.
    NF(st, held_elsewhere(a), kFootnoteNotSaved);
    return;
  }
  write_lines(a, l);
  // Commit, then a durable commit over all areas, then the record lock taken by the append is
  // released; the new record stays current.
  a.commit();
  db::durable_commit(st.areas);
  a.unlock_record(a.recno());
}

void change_footnote(Station& st, db::WorkArea& a, std::uint32_t rec, int top, int col, int width, int shown) {
  // Waits by footnote_lock_wait(); on failure it shows the message with kUndoneChange and nothing
  // is edited.
  db::RecordLock lock(a, rec, footnote_lock_wait());
  if (!lock) {
    NF(st, held_elsewhere(a), kUndoneChange);
    return;
  }
  lock.go();
  Lines l = read_footnote(a);
  edit_lines(st, l, top, col, width, shown);
  // go() runs again after the edit, before the write.
  lock.go();
  write_lines(a, l);
  a.commit();
  db::durable_commit(st.areas);
}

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
  // 72 shown columns fill the box interior from column 4 to 75.
  constexpr int kTop = 10, kCol = 4, kShown = 72, kNewWidth = 71;
  a->go_top();
  double result = 0;
  for (;;) {
    Lines l;
    // At end of file the lines stay empty, so a blank block is shown.
    if (!a->eof()) l = read_footnote(*a);
    show_footnote(st, l, kTop, kCol, kShown);
    const int k = con.wait_key();
    // Navigation keys consumed by step_record only redraw.
    if (step_record(*a, k)) continue;
    if (k == key::kEnter) {
      TON(st, Tone::Saved);
      // At end of file the result is 0, the same as Esc, so callers read 0 as "no footnote".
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
  // 0 from FN, or any negative number, gives no lines.
  if (recno < 1) return {};
  db::WorkArea& a = st.areas.area(kFootnoteArea);
  const int selected = st.areas.selected();
  if (!(a.used() && a.alias() == "FUSSNOTE") && open_table(st, {.table = "FUSSNOTE", .area = kFootnoteArea}) == nullptr)
    return {};
  // open_table may change the selected area; the caller's selection is put back.
  st.areas.select(selected);
  // The cast truncates, so 3.9 reads record 3.
  const auto rec = static_cast<std::uint32_t>(recno);
  if (rec > a.lastrec()) return {};
  const std::uint32_t kept = a.recno();
  a.go_to(rec);
  std::vector<std::string> out;
  for (int i = 0; i < kFootnoteLines; ++i) out.emplace_back(text::rtrim(a.text(line_field(i))));
  // The pointer is restored only when it named a real record; 0 or a position past lastrec is left
  // at `rec`.
  if (kept > 0 && kept <= a.lastrec()) a.go_to(kept);
  return out;
}

}  // namespace pelora::core
