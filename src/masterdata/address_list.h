#pragma once
// The address lists of the master tables: LBL_PRT offers the list formats
// over the caller's open table, asks screen or printer and prints the wide
// list KNT_L1_D through the output dispatcher. The list follows the
// table's current order and filter, so a master screen prints what its
// last search found.

#include <span>
#include <string>
#include <string_view>

#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/print/print_job.h"

namespace pelora::masterdata {

// What the list prints of one table.
struct AddressListLayout {
  std::string_view table;  // alias of the table ("VER", "KND" ...)
  std::string_view label;  // heading of the name column
  // The name column: `first`, then `joiner` and `second` when second is
  // not empty; with `trim` both without trailing blanks.
  std::string_view first, second, joiner;
  bool trim = false;
  // Airports: town and country instead of postcode, town, street, phones.
  bool town_and_country = false;
};

// The layouts of every master table, and the one of a table (nullptr when
// it has none).
std::span<const AddressListLayout> address_list_layouts();
const AddressListLayout* address_list_layout(std::string_view table);

// The name column of the current record (upper case, at most 22 characters).
std::string address_list_name(const AddressListLayout& layout, db::WorkArea& area);

// The report function of the list: the records of the selected work area
// from its current one to the end, in the layout of its alias. A table
// without a layout prints nothing.
void KNT_L1_D(core::Station& st, print::PrintJob& job);

// The name the dispatcher knows the report by.
inline constexpr std::string_view kAddressListReport = "KNT_L1_D";

}  // namespace pelora::masterdata
