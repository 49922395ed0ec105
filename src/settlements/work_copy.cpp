/*
 * Builds the list screens' work copies: the passenger lines a filter lets through are copied into
 * the user's TMPA table, optionally only those inside a travel-date window, then sorted into TMPB
 * and browsed. browse_copy drives the order: open the list without indexes, read the form, set the
 * filter, copy_selection, sort_copy (menu, then sort_copy_into_tmpb), open TMPB and run the
 * browse. copy_selection reselects the list and puts it back on its record, and sort_copy
 * reselects whichever area was current. Every exit from browse_copy closes all areas.
 */
#include "settlements/work_copy.h"

#include <algorithm>
#include <string>

#include "cashbooks/cashbooks.h"
#include "core/areas.h"
#include "core/core.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/text/number.h"
#include "platform/ui/menu.h"

namespace pelora::settlements {
namespace {

// Where a date field stands in the record, to read it without moving the
// area while a scan hands records over.
struct DateField {
  // An offset of -1 marks a field the table lacks; read then yields an empty date, which in_window
  // receives as such.
  int offset = -1;
  text::Date read(const char* record) const {
    // The eight characters at the offset are converted by from_dtos, read straight from the record
    // the scan hands over.
    return offset < 0 ? text::Date() : text::from_dtos(std::string_view(record + offset, 8));
  }
};

DateField date_field(const db::WorkArea& a, std::string_view name) {
  const int i = a.field_index(name);
  // A missing field gives the default DateField, whose offset is -1.
  if (i < 0) return {};
  return {a.fields()[static_cast<std::size_t>(i)].offset};
}

// The progress box of a windowed copy.
constexpr core::Colour kProgressRole = core::Colour::Viewer;
constexpr std::uint32_t kProgressEvery = 256;
constexpr int kProgressTop = 12, kProgressLeft = 3, kProgressBottom = 15, kProgressRight = 31;

}  // namespace

bool in_window(const TravelWindow& w, text::Date outbound, text::Date return_date) {
  if (!w.applies()) return true;
  return cashbooks::GEFX(outbound, return_date, w.from, w.to);
}

void key_row(core::Station& st, std::string_view msg) {
  st.console.clear(23, 1, 23, 78);
  if (!msg.empty()) st.console.write(23, 2, msg);
  st.console.flush();
}

db::WorkArea* fresh_work_copy(core::Station& st, db::WorkArea& source, const std::filesystem::path& path,
                              const core::TableOpen& t) {
  try {
    db::copy_structure(source, path);
  } catch (const db::DbError& e) {
    core::NF(st, path, e);
    return nullptr;
  }
  core::TableOpen open = t;
  open.indexes = false;
  const db::OpenResult r = core::try_open_table(st, open);
  if (!r) {
    core::NF(st, r);
    return nullptr;
  }
  return &st.areas.current();
}

std::int64_t copy_selection(core::Station& st, db::WorkArea& pl, const TravelWindow& w) {
  // The record is saved first because opening the copy selects another area.
  const std::uint32_t recno = pl.recno();
  // TMPA is closed so copy_structure can write it anew.
  st.areas.close(kCopyArea);
  const auto path = st.path_of(st.g.P_TMPA);
  db::WorkArea* copy =
      path ? fresh_work_copy(st, pl, *path, {"TMPA_", kCopyArea, db::OpenMode::Exclusive, false}) : nullptr;
  // The open left the copy area selected, so the list is selected again on both the failure and
  // the success path.
  st.areas.select(pl.number());
  if (!copy) {
    // Without a path no message was shown yet; fresh_work_copy shows its own on failure.
    if (!path) core::NF(st);
    return -1;
  }
  std::int64_t copied = 0;
  // The copy is this station's alone: its records are written in batches.
  db::BulkAppends bulk(*copy);
  if (!w.applies()) {
    pl.scan([&](const char* record, std::uint32_t) {
      // The copy has the list's structure, so its record length covers the whole record.
      copy->append_record(std::string_view(record, copy->file()->record_length()), false);
      ++copied;
      return true;
    });
  } else {
    const DateField out = date_field(pl, "H_ABFLGDAT"), ret = date_field(pl, "R_ABFLGDAT");
    const int bch_index = pl.field_index("BCH_NR");
    const db::FieldDesc* bch = bch_index < 0 ? nullptr : &pl.fields()[static_cast<std::size_t>(bch_index)];
    core::ScreenGuard guard(st);
    core::FARBE(st, kProgressRole);
    console::Console& con = st.console;
    con.box(kProgressTop, kProgressLeft, kProgressBottom, kProgressRight, console::Line::single,
            con.colours().standard(), true);
    con.write(13, 4, "NR. .......:       /       ");
    con.write(14, 4, "BCH-NR. ...:");
    // The right-hand count is lastrec, the whole table and not the filtered lines.
    const std::string count = text::transform(static_cast<double>(pl.lastrec()), "9999999", 7, 0);
    con.write(13, 24, count);
    // The box follows the pass every so many lines and ends on the last
    // line the filter showed: drawing every line would cost more than
    // reading it.
    std::uint32_t shown = 0, last = 0;
    std::string last_bch;
    auto progress = [&](std::uint32_t rec, std::string_view bch_nr) {
      con.write(13, 17, text::transform(static_cast<double>(rec), "999999", 6, 0));
      if (bch) con.write(14, 17, bch_nr);
    };
    pl.scan([&](const char* record, std::uint32_t rec) {
      const std::string_view bch_nr =
          bch ? std::string_view(record + bch->offset, static_cast<std::size_t>(bch->width)) : std::string_view();
      if (++shown % kProgressEvery == 0) progress(rec, bch_nr);
      last = rec;
      last_bch.assign(bch_nr);
      if (in_window(w, out.read(record), ret.read(record))) {
        copy->append_record(std::string_view(record, copy->file()->record_length()), false);
        ++copied;
      }
      return true;
    });
    // last stays 0 when the filter showed no line, and then the box gets no final update.
    if (last > 0) progress(last, last_bch);
    con.flush();
  }
  // The batched records are written before the list is selected again.
  bulk.finish();
  st.areas.select(pl.number());
  // The saved record is only restored while it still lies within 1 to lastrec.
  if (recno > 0 && recno <= pl.lastrec()) pl.go_to(recno);
  return copied;
}

namespace {

// sort_copy_by; with `say`, a failure shows the open-error message naming
// TMPB_<n>.
std::int64_t sort_copy_into_tmpb(core::Station& st, const std::vector<db::SortKey>& keys, bool say) {
  db::WorkArea& copy = st.areas.area(kCopyArea);
  // TMPB is closed so the sort can write it anew.
  st.areas.close(kSortedArea);
  const auto path = st.path_of(st.g.P_TMPB);
  // copy.used() is false when no TMPA is open in its area.
  if (!path || !copy.used()) {
    if (say) core::NF(st);
    return -1;
  }
  try {
    // A work file of this user, written anew by every run: it need not
    // wait for the disk.
    return db::sort_to(copy, *path, keys, {}, {}, db::Durability::WorkFile);
  } catch (const db::DbError& e) {
    if (say) core::NF(st, *path, e);
    return -1;
  }
}

}  // namespace

std::int64_t sort_copy_by(core::Station& st, const std::vector<db::SortKey>& keys) {
  return sort_copy_into_tmpb(st, keys, false);
}

int sort_copy(core::Station& st, const SortMenuDef& m) {
  int choice = 0;
  {
    core::ScreenGuard guard(st);
    core::FARBE(st, core::Colour::ChoiceList);
    console::Console& con = st.console;
    // The title stands between the top corners and each choice between the
    // sides: a box too narrow for its texts grows to the left.
    std::size_t width = m.title.size();
    for (const SortChoice& c : m.choices) width = std::max(width, c.label.size());
    // With the default left 40, right 62 and a 25-character choice, left becomes min(40, 62-1-25)
    // = 36.
    const int left = std::min(m.left, m.right - 1 - static_cast<int>(width));
    con.box(m.top, left, m.bottom, m.right, console::Line::single, con.colours().standard(), true);
    con.write(m.top, left + 1, m.title);
    ui::Menu menu(con);
    int row = m.top + 1;
    for (const SortChoice& c : m.choices) menu.item(row++, left + 1, std::string(c.label));
    // The menu starts on item 1; a result of 0 or less means Esc.
    choice = menu.run(1);
  }
  if (choice <= 0) return 0;
  // The selected area is saved because the sort may change it; it is selected again whatever the
  // sort returns.
  const int current = st.areas.selected();
  // The choice is 1-based, so choice 2 takes the keys of m.choices[1].
  const std::int64_t n = sort_copy_into_tmpb(st, m.choices[static_cast<std::size_t>(choice - 1)].keys, true);
  st.areas.select(current);
  if (n < 0) return -1;
  return choice;
}

void browse_copy(core::Station& st, const core::VarList& vars, const CopyBrowse& b,
                 const std::function<core::BrowseKeys(db::WorkArea&)>& make_keys) {
  core::CLSX(st);
  // The copy only reads the list: no index is needed.
  db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = core::area::kPassengerList, .indexes = false});
  if (!pl) {
    st.areas.close_all();
    return;
  }
  // Order 0 is set because no index is attached, so the scan runs in record order.
  pl->set_order(0);
  std::int64_t copied = 0;
  {
    // The filter scope ends with this block, after the copy is made.
    core::FilterScope filter(*pl, st.vars, vars);
    if (!b.read_form()) {
      st.areas.close_all();
      return;
    }
    key_row(st, "Bitte warten !");
    // The filter is set only after the form was read, since it names the form's variables.
    filter.set(b.filter());
    copied = copy_selection(st, *pl, b.window());
  }
  // -1 means the copy already showed its open-error message; only 0 gets the warning.
  if (copied <= 0) {
    st.areas.close_all();
    if (copied == 0) core::WARN(st, "Kein Eintrag ! Bitte eine Taste druecken !");
    return;
  }
  // An Esc read while the copy ran ends the screen before the sort menu.
  if (st.console.last_key() == console::key::kEsc) {
    st.areas.close_all();
    return;
  }
  st.areas.select(kCopyArea);
  const int choice = sort_copy(st, b.sort);
  // Everything is closed here, so the list and TMPA are shut before TMPB is opened alone.
  st.areas.close_all();
  if (choice <= 0) return;
  db::WorkArea* copy = core::open_table(st, {"TMPB_", kSortedArea, db::OpenMode::Exclusive, false});
  if (!copy) {
    st.areas.close_all();
    return;
  }
  copy->go_top();
  key_row(st, b.key_help);
  core::FARBE(st, core::Colour::ListBox);
  st.console.box(8, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
  core::BrowseSpec spec{9, 2, 20, 77, passengerlist::PL_T1()};
  spec.options.heading_separator = "-";
  spec.options.column_separator = "|";
  // The keys are made for the opened TMPB copy and not for the passenger list.
  core::run_browse(st, *copy, spec, make_keys(*copy));
  st.areas.close_all();
}

}  // namespace pelora::settlements
