/*
 * Runs the two pop-up windows over a master table: run_picker, where one record is chosen, and
 * run_lookup, which offers a name search, an information box and an optional quick edit. Each
 * opens or reuses its table in a fixed work area, picks name or code order from P_SRT and applies
 * an optional filter. It then draws a framed box and hands the keys to a ui::Browse grid through a
 * callback, which ends the grid or asks for a refresh. Before returning, each puts back the screen
 * region, colours and cursor it saved. The picker reports its outcome through the last key, the
 * look-up through the address it edited.
 */
#include "masterdata/pickers.h"

#include <optional>
#include <string>
#include <vector>

#include "core/dialog.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "platform/ui/browse.h"
#include "platform/ui/form.h"
#include "platform/ui/work_area_source.h"

namespace pelora::masterdata {
namespace {

namespace key = console::key;
using ui::Browse;

// Trimmed, so a setting stored as " 2" also means name order.
bool sorted_by_name(const core::Station& st) { return text::alltrim(st.g.P_SRT) == "2"; }

// An empty needle never matches, so a blank search part cannot select every record.
bool contains(std::string_view haystack, std::string_view needle) {
  return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

// Leaves Esc as the console's last key, for callers that read the outcome
// of a picker from it.
void leave_escape(console::Console& con) {
  // Clearing the typeahead first keeps pending keys from coming after the stuffed Esc. The poll
  // then consumes the Esc so that it becomes the last key.
  con.clear_typeahead();
  con.stuff_key(key::kEsc);
  (void)con.poll_key();
}

// Waits for a key; the Ctrl+U the keyboard reset leaves behind is none.
int wait_real_key(console::Console& con) {
  // Loops until a key other than Ctrl+U arrives, and returns that key.
  for (;;)
    if (const int k = con.wait_key(); k != key::kCtrlU) return k;
}

// The Attention tone when the grid runs into either end or has no row.
bool end_tone(core::Station& st, int mode) {
  // The caller treats true as "carry on browsing", so these three modes never reach the key
  // handling.
  if (mode == Browse::kHitTop || mode == Browse::kHitBottom || mode == Browse::kEmpty) {
    core::TON(st, core::Tone::Attention);
    return true;
  }
  return false;
}

// The picker's Ctrl+Enter search: code, name or both typed on row 8.
void picker_search(core::Station& st, const PickerDef& def, db::WorkArea& a) {
  // The two inputs are as wide as their fields, so a typed code or name can never be longer than
  // what it is compared with.
  const int code_width = a.field_desc(a.field(def.code_field)).width;
  const int name_width = a.field_desc(a.field(def.name_field)).width;
  std::string code(static_cast<std::size_t>(code_width), ' ');
  std::string name(static_cast<std::size_t>(name_width), ' ');
  ui::Form f(st.console);
  f.get(8, 17, code, "@!");
  f.get(8, 23, name, "@!");
  st.console.set_cursor_shape(console::CursorShape::normal);
  f.read();
  st.console.set_cursor_shape(console::CursorShape::hidden);
  const std::string_view c = text::alltrim(code), n = text::alltrim(name);
  // Code only: a soft seek in code order, which on a miss stands on the next greater code. Name
  // only: the same, in name order. Both typed: a scan in natural order from the top for the first
  // record whose trimmed code equals the code and whose name contains the name. For example, code
  // "AB" and name "REI" find VER_CODE "AB " with VERANST "FERNREISEN". If neither is typed,
  // nothing moves.
  if (!c.empty() && n.empty()) {
    a.set_order(def.code_order);
    a.seek(c, db::SeekMode::Soft);
  } else if (c.empty() && !n.empty()) {
    a.set_order(def.name_order);
    a.seek(n, db::SeekMode::Soft);  // a failed seek stops on the next greater name
  } else if (!c.empty()) {
    const std::uint32_t before = a.recno();
    a.set_order(0);
    bool found = false;
    for (a.go_top(); !a.eof(); a.skip())
      if (text::alltrim(a.text(def.code_field)) == c && contains(a.text(def.name_field), n)) {
        found = true;
        break;
      }
    // Nothing matched, so the record that was current before the scan becomes current again.
    if (!found) a.go_to(before);
  }
}

// The information box of a look-up: its labels and, with `values`, the
// values of the current record.
void info_box(core::Station& st, const LookupDef& def, std::span<const expr::Expr> values) {
  console::Console& con = st.console;
  core::FARBE(st, core::Colour::EntryForm);
  con.box(def.info_top, 18, def.info_bottom, 72, console::Line::single, con.colours().standard(), true);
  for (std::size_t i = 0; i < def.info.size(); ++i) {
    std::string line(def.info[i].label);
    if (i < values.size()) line += values[i].eval_text();
    con.write(def.info_top + 1 + static_cast<int>(i), 19, line.substr(0, 53));
  }
}

// The address a quick edit hands to the caller's form.
QuickAddress quick_address(db::WorkArea& a) {
  // A field the table lacks gives an empty string, so tables without, say, TELEFAX still yield an
  // address.
  const auto t = [&](std::string_view f) { return a.field_index(f) >= 0 ? std::string(a.text(f)) : std::string(); };
  return QuickAddress{t("ANREDE"), t("NAME"),    t("VORNAME"), t("STRASSE"), t("PLZ"),
                      t("ORT"),    t("LAND"),    t("TELEFON"), t("TELEFAX"), t("EMAIL")};
}

}  // namespace

// The outcome is decided only by the last key when the grid ends: Enter means Chosen, anything
// else means Cancelled.
Pick run_picker(core::Station& st, const PickerDef& def) {
  console::Console& con = st.console;
  core::TON(st, core::Tone::Dialog);
  // If the open fails, Esc is left as the last key, so callers that read the key also see a
  // cancel.
  if (core::open_table(st, {.table = def.table, .area = def.area}) == nullptr) {
    leave_escape(con);
    return Pick::Cancelled;
  }
  db::WorkArea& a = st.areas.area(def.area);
  a.set_order(sorted_by_name(st) ? def.name_order : def.code_order);
  if (def.filter) {
    if (const std::string filter = def.filter(st); !filter.empty()) a.set_filter(filter);
  }
  a.go_top();
  // After go_top, eof means no visible record, whether the table is empty or the filter hides
  // every record.
  if (a.eof()) {
    // Nothing to choose: the caller must not take the blank record at the
    // end of the table for a choice.
    core::WARN(st, def.empty_message);
    // The filter is cleared and the area selected here too, so the promises of the header hold on
    // this path as well.
    a.clear_filter();
    st.areas.select(def.area);
    leave_escape(con);
    return Pick::Cancelled;
  }

  // Colours, cursor and the screen under the box (rows 6 to 20, columns 2 to 48) are saved so they
  // can be restored at the end.
  const console::Colours colours = con.colours();
  const console::CursorState cursor = con.cursor();
  const console::SavedRegion saved = con.save(6, 2, 20, 48);
  core::FARBE(st, core::Colour::Picker);
  const console::Attr attr = con.colours().standard();
  con.box(6, 2, 20, 48, console::Line::single, attr, true);
  con.hline(18, 2, 48, console::Line::single, attr);
  con.write(19, 3, "[Strg+Enter]:Suchen      [Enter]:OK");

  ui::WorkAreaSource source(a);
  std::vector<ui::BrowseColumn> columns;
  columns.push_back(ui::area_column(a, std::string(def.heading), def.column, "@!"));
  Browse grid(con, source, 7, 3, 17, 47, std::move(columns));
  // The grid calls this callback with a mode. Only kException, a key the grid does not handle
  // itself, is looked at. Enter and Esc end the grid and leave the area on the highlighted record.
  grid.run([&](Browse&, int mode, int) {
    if (end_tone(st, mode) || mode != Browse::kException) return Browse::kContinue;
    const int k = con.last_key();
    if (k == key::kEnter || k == key::kEsc) return Browse::kAbort;
    // The table's own search replaces the row-8 search. After either one, the refresh redraws the
    // grid from the record the search left current.
    if (k == key::kCtrlEnter) {
      if (def.search)
        def.search(st, a);
      else
        picker_search(st, def, a);
      core::KB(st);
      return Browse::kRefresh;
    }
    return Browse::kContinue;
  });
  // The last key is read before the restoring calls, which draw but read no keys.
  const int last = con.last_key();
  a.clear_filter();
  con.restore(saved);
  con.set_colours(colours);
  con.set_cursor(cursor);
  st.areas.select(def.area);
  return last == key::kEnter ? Pick::Chosen : Pick::Cancelled;
}

std::optional<QuickAddress> run_lookup(core::Station& st, const LookupDef& def) {
  console::Console& con = st.console;
  // Whatever happens below, the caller's area is selected again with its
  // record, order and filter ...
  const core::SelectionGuard caller(st.areas);
  db::WorkArea& a = st.areas.area(def.area);
  // An area that holds a different table counts as not open, so the table is opened there and
  // closed again on return.
  const bool was_open = a.used() && a.alias() == def.table;
  // ... and the look-up's table is put back as it was found, or closed again.
  struct CloseAgain {
    db::WorkArea& a;
    bool close;
    ~CloseAgain() {
      if (close) a.close();
    }
  } close_again{a, !was_open};
  // For a table that was open already, a second guard taken on the look-up's own area puts its
  // record, order and filter back after the grid has moved them.
  std::optional<core::SelectionGuard> keep;
  if (was_open) {
    st.areas.select(def.area);
    keep.emplace(st.areas);
  } else if (const db::OpenResult r = core::try_open_table(st, {.table = def.table, .area = def.area}); !r) {
    // No file is an empty look-up; a file another station has to itself
    // (or a damaged one) is said, naming it.
    if (r.status != db::OpenStatus::NotFound) core::NF(st, r);
    return std::nullopt;
  } else {
    a.set_order(0);
  }

  // An empty table opens no window and returns no address.
  if (a.lastrec() == 0) return std::nullopt;
  // An explicit order wins. Otherwise, with at least two indexes, P_SRT chooses 2 (name) or 1
  // (code). With fewer indexes the order stays as it is.
  if (def.order >= 0)
    a.set_order(def.order);
  else if (a.index_count() >= 2)
    a.set_order(sorted_by_name(st) ? 2 : 1);
  if (def.filter) {
    if (const std::string filter = def.filter(st); !filter.empty()) {
      a.set_filter(filter);
      // After a filter is set, go_top keeps the grid from starting on a record the filter hides.
      a.go_top();
    }
  }
  // A freshly opened table starts at the top, while one that was open stays on its record unless a
  // filter was set.
  if (!was_open) a.go_top();

  const console::Colours colours = con.colours();
  const console::CursorState cursor = con.cursor();
  const console::SavedRegion saved = con.save(5, 1, 21, 78);
  core::FARBE(st, core::Colour::PopupMenu);
  const console::Attr attr = con.colours().standard();
  con.box(5, 1, 21, 78, console::Line::single, attr, true);
  // The title is centred on 80 columns: a title of 23 characters starts at column (80-23)/2 = 28.
  con.write(6, (80 - static_cast<int>(def.title.size())) / 2, def.title);
  con.hline(19, 1, 78, console::Line::single, attr);
  con.write(20, 2, "[Enter]:Suchen  [Strg+Enter]:Mehr Info");

  std::vector<expr::Expr> info;
  // The information expressions are compiled once for the area and evaluated on the current record
  // each time the box is shown.
  for (const InfoLine& line : def.info) info.push_back(a.compile(line.expression));
  std::optional<QuickAddress> edited;

  ui::WorkAreaSource source(a);
  std::vector<ui::BrowseColumn> columns;
  columns.push_back(ui::area_column(a, std::string(def.heading), def.column, "@!"));
  ui::BrowseOptions options;
  options.heading_separator = "-";
  options.column_separator = "|";
  Browse grid(con, source, 7, 2, 18, 77, std::move(columns), options);
  grid.run([&](Browse&, int mode, int) {
    if (end_tone(st, mode) || mode != Browse::kException) return Browse::kContinue;
    const int k = con.last_key();
    if (k == key::kEsc) return Browse::kAbort;
    // Enter asks for up to 24 characters on row 7. With seek_name set, it seeks the text with only
    // trailing blanks removed. Otherwise it scans from the top for the first name containing the
    // trimmed text.
    if (k == key::kEnter) {
      core::TON(st, core::Tone::Dialog);
      std::string wanted(24, ' ');
      ui::Form f(con);
      f.get(7, 10, wanted, "@!");
      con.set_cursor_shape(console::CursorShape::normal);
      f.read();
      con.set_cursor_shape(console::CursorShape::hidden);
      const std::string_view w = text::alltrim(wanted);
      if (!w.empty() && def.seek_name) {
        if (def.order >= 0) a.set_order(def.order);
        a.seek(text::rtrim(wanted));  // a failed seek stops on the next greater name
      } else if (!w.empty()) {
        const std::uint32_t before = a.recno();
        bool found = false;
        for (a.go_top(); !a.eof(); a.skip())
          if (contains(a.text(def.name_field), w)) {
            found = true;
            break;
          }
        if (!found) a.go_to(before);  // nothing found: the grid stays where it was
      }
      core::KB(st);
      return Browse::kRefresh;
    }
    // Ctrl+Enter shows the information box over the grid until a real key arrives, then restores
    // what was under it.
    if (k == key::kCtrlEnter) {
      core::TON(st, core::Tone::Saved);
      const console::SavedRegion under = con.save(def.info_top, 18, def.info_bottom, 72);
      info_box(st, def, info);
      wait_real_key(con);
      con.restore(under);
      core::FARBE(st, core::Colour::PopupMenu);
      core::KB(st);
      return Browse::kRefresh;
    }
    // The quick edit runs only when the look-up defines quick fields and the grid stands on a
    // record. A record that cannot be locked gives the message of an undone change, and the grid
    // is refreshed.
    if (k == key::kCtrlBackSpace && !def.quick.empty() && !a.eof()) {
      db::RecordLock lock(a);
      if (!lock) {
        core::NF(st, core::held_elsewhere(a), core::kUndoneChange);
        return Browse::kRefresh;
      }
      core::TON(st, core::Tone::Saved);
      const console::SavedRegion under = con.save(def.info_top, 18, def.info_bottom, 72);
      info_box(st, def, {});
      std::vector<core::FormItem> items;
      // Quick field i is placed on information line i, just after that line's label, so def.info
      // must have at least as many lines as def.quick.
      for (std::size_t i = 0; i < def.quick.size(); ++i)
        items.push_back({def.info_top + 1 + static_cast<int>(i), 19 + static_cast<int>(def.info[i].label.size()),
                         def.quick[i].field, def.quick[i].picture});
      ui::Form f(con);
      const core::FormFields fields = core::add_fields(f, a, items);
      // Fields marked as not offered are shown but made read-only.
      for (const QuickField& q : def.quick)
        if (!q.offered) fields[q.field].read_only();
      con.set_cursor_shape(console::CursorShape::normal);
      f.read();
      con.set_cursor_shape(console::CursorShape::hidden);
      // The record is committed while it is still locked, and only then is the lock released. Each
      // quick edit replaces `edited`, so the caller receives the last one.
      lock.go();
      db::durable_commit(st.areas);
      edited = quick_address(a);
      con.restore(under);
      core::FARBE(st, core::Colour::PopupMenu);
      lock.release();
      core::KB(st);
      return Browse::kRefresh;
    }
    return Browse::kContinue;
  });
  // Only the screen, colours and cursor are restored here; the guards and CloseAgain restore the
  // table and the selection as the function returns.
  con.restore(saved);
  con.set_colours(colours);
  con.set_cursor(cursor);
  return edited;
}

}  // namespace pelora::masterdata
