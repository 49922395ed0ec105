#pragma once
// The work copies of the list screens (open items, the accounting lists and
// the screens built on them later): the passenger lines a filter selects are
// copied into the user's TMPA_<n> (area::kTmpa), with a travel-date window
// when one is asked for, and a sort menu writes that copy, sorted, into
// TMPB_<n>. The copies belong to the user alone; every run replaces them,
// and nothing done to them reaches the passenger list.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "core/areas.h"
#include "core/form_vars.h"
#include "core/screens.h"
#include "core/station.h"
#include "core/tables.h"
#include "platform/db/table_ops.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"

namespace pelora::settlements {

inline constexpr core::Area kCopyArea = core::area::kTmpa;    // TMPA_<n>
inline constexpr core::Area kSortedArea = core::area::kTmpb;  // TMPB_<n>

// The travel-date window of a copy: a line is copied when the earlier of
// its outbound and return dates lies between from and to. It applies only
// with both dates given and the dates not meant for the booking date (the
// company setting "open items by booking date", whose filter takes them).
struct TravelWindow {
  text::Date from, to;
  bool by_booking_date = false;
  bool applies() const { return !by_booking_date && !from.empty() && !to.empty(); }
};

// Whether a line with these travel dates is in the window (always when the
// window does not apply).
bool in_window(const TravelWindow& w, text::Date outbound, text::Date return_date);

// Makes the user's work table `t.table` at `path` anew, with the structure
// of `source`, and opens it as `t` says (its indexes are never attached).
// When another station of the same user holds the table, or the file
// cannot be written, the open-error message names the file and the result
// is nullptr.
db::WorkArea* fresh_work_copy(core::Station& st, db::WorkArea& source, const std::filesystem::path& path,
                              const core::TableOpen& t);

// Copies the lines `pl` shows under its filter and order into a fresh
// TMPA_<n>, opened afterwards in area::kTmpa (exclusive: the user's own).
// With a window that applies, only the lines inside it, with the progress
// box (record number of the count, booking number). Returns the number of
// lines copied; -1 with the open-error message shown when the copy cannot
// be made. `pl` is selected again and keeps its record.
std::int64_t copy_selection(core::Station& st, db::WorkArea& pl, const TravelWindow& w);

// One choice of a sort menu: its text and its keys.
struct SortChoice {
  std::string_view label;
  std::vector<db::SortKey> keys;
};
// A sort menu: its box (the title stands in the top row between the
// corners; a box narrower than its title or a choice is drawn wider to the
// left) and choices.
struct SortMenuDef {
  int top = 11, left = 40, bottom = 20, right = 62;
  std::string_view title;
  std::span<const SortChoice> choices;
};

// The sort menu (colour role ChoiceList), then the copy in area::kTmpa sorted into
// a fresh TMPB_<n> by the chosen keys, TMPB_<n> closed in area::kTmpb first.
// Returns the choice (1-based); 0 after Esc, -1 when the sorted copy cannot
// be written (open-error message shown).
int sort_copy(core::Station& st, const SortMenuDef& menu);

// Sorts the copy in area::kTmpa into a fresh TMPB_<n> by `keys` without a
// menu: the number written, -1 when it cannot be written.
std::int64_t sort_copy_by(core::Station& st, const std::vector<db::SortKey>& keys);

// Row 23 of the list screens: cleared, then `msg`.
void key_row(core::Station& st, std::string_view msg);

// A screen over a sorted work copy (the own customers' open items, the
// cash report): a form over bound variables, a filter over them, the copy
// (through a travel-date window when it applies), the sort menu and the
// browse of TMPB_<n> with the passenger-list columns.
struct CopyBrowse {
  std::function<bool()> read_form;               // false after Esc
  std::function<std::string()> filter;           // names the variables, never typed values
  std::function<TravelWindow()> window;          // read after the form
  SortMenuDef sort;
  std::string_view key_help;                     // row 23 during the browse
};

// Opens the passenger list shared in area::kPassengerList, runs the form and copies what
// the filter lets through; no line: "Kein Eintrag ! ..."; an Esc typed
// before the sort menu or Esc in it ends the screen; else the sorted copy
// is browsed in area::kTmpb in a box at rows 8-21 with the keys
// `make_keys` gives for it. Every table is closed at the end.
void browse_copy(core::Station& st, const core::VarList& vars, const CopyBrowse& b,
                 const std::function<core::BrowseKeys(db::WorkArea&)>& make_keys);

}  // namespace pelora::settlements
