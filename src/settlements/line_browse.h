#pragma once
// The shape the hotel settlement and the statistics share: the live
// passenger list (area::kPassengerList, no copy) under a filter built from a form,
// browsed in the box of rows 10-21, with keys that total, search and print
// the lines the filter lets through.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/form_vars.h"
#include "core/screens.h"
#include "core/station.h"
#include "platform/db/work_area.h"

namespace pelora::settlements {

// Clears the message row and writes `msg` on it.
void row23(core::Station& st, std::string_view msg);

struct LineBrowse {
  // Shows and reads the form over the bound variables; false after Esc.
  std::function<bool()> read_form;
  // The filter text over the form's variables (never the typed values).
  std::function<std::string()> filter;
  std::string_view no_entry;  // the message when no line passes
  std::string_view key_help;  // row 23 during the browse
  std::span<const core::BrowseCol> columns;
};

// Runs the screen over the passenger list in area::kPassengerList: the variables bound,
// the form, "Bitte warten !", the filter; no line: every table closed and
// the message; else the browse with the keys `make_keys` gives for the
// list. Every table is closed at the end, also after Esc in the form.
// REQUIRES: the passenger list open in area::kPassengerList.
void browse_lines(core::Station& st, const core::VarList& vars, const LineBrowse& b,
                  const std::function<core::BrowseKeys(db::WorkArea&)>& make_keys);

// Binds `key` to `fn`; after it, as after every key of these browses, area
// 1 is selected again in its natural order.
void on_line_key(core::BrowseKeys& keys, core::Station& st, db::WorkArea& pl, int key, core::KeyAction fn);

}  // namespace pelora::settlements
