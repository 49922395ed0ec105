#pragma once
// The two windows other screens open over a master table: the picker (a
// list to choose one record from, the TB_ routines) and the hot-key
// look-up (a list with a name search and an information box, the ...X
// routines). Like the master screen they are one runner each over a small
// description per table.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/station.h"
#include "masterdata/masterdata.h"
#include "platform/db/work_area.h"

namespace pelora::masterdata {


struct PickerDef {
  std::string_view table;  // catalogue name and alias
  int area = 0;            // fixed work area
  std::string_view column;         // expression of the one grid column
  std::string_view heading;        // heading line, with the search brackets
  std::string_view empty_message;  // warning on an empty table
  std::string_view code_field, name_field;
  int code_order = 1, name_order = 2;
  // Filter on the table while the picker runs (hidden blocked agencies);
  // empty: none.
  std::function<std::string(core::Station&)> filter;
  // The Ctrl+Enter search when it differs from the code/name search of
  // row 8: positions `a` on what was asked (or leaves it where it stood).
  std::function<void(core::Station&, db::WorkArea& a)> search;
};

// Runs the picker: its table open (again) in its work area, name order when
// the company sorts contact lists by name (P_SRT "2"), else code order. On
// return that area is selected and open, standing on the record that was
// highlighted, without a filter. An empty table (or one whose filter shows
// nothing) gives its warning and counts as cancelled. A table that cannot
// be opened gives the open-error message.
Pick run_picker(core::Station& st, const PickerDef& def);

// One line of the information box of a look-up.
struct InfoLine {
  std::string_view label;       // "VERANST   :"
  std::string_view expression;  // over the table's fields
};

// A field of the quick edit (Ctrl+BackSpace), on the line of the
// information box with the same index.
struct QuickField {
  std::string_view field;
  std::string_view picture;
  bool offered = true;  // false: shown, not offered
};

struct LookupDef {
  std::string_view table;
  int area = 0;
  std::string_view title;    // "V E R A N S T A L T E R"
  std::string_view column;   // expression of the grid column
  std::string_view heading;
  std::string_view name_field;  // what Enter searches
  // Enter seeks the typed text as the start of the name in `order` (a
  // failed seek stops on the next greater name) instead of looking for the
  // first record from the top whose name contains it.
  bool seek_name = false;
  int order = -1;  // the grid's order; -1: name order when P_SRT is "2", else code order
  std::span<const InfoLine> info;
  int info_top = 9, info_bottom = 18;  // rows of the information box (columns 18 to 72)
  std::span<const QuickField> quick;   // empty: no quick edit
  std::function<std::string(core::Station&)> filter;
};


// Runs the look-up. A table already open in its area is used and left
// open, standing where it stood, in its order and with its filter; else it
// is opened and closed again. Nothing happens when it cannot be opened or
// is empty. The selected area is the caller's again afterwards. Returns
// the address of the record edited last by a quick edit, if any.
std::optional<QuickAddress> run_lookup(core::Station& st, const LookupDef& def);

}  // namespace pelora::masterdata
