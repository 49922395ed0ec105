#pragma once
// Opening the master tables and keeping a work area as a window found it.
// Private to the master-data subsystem.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/station.h"
#include "platform/db/work_area.h"

namespace pelora::masterdata {

// Opens the catalogue table `table` in work area `area` (0: the lowest free
// one) under `alias` (default: the table's name), with its indexes attached
// in catalogue order and record order selected; the area is selected. False
// (and the area closed) when the table or one of its indexes cannot be
// opened.
bool open_master_table(core::Station& st, std::string_view table, int area, db::OpenMode mode,
                       std::string_view alias = {});

// Remembers an area's record, order and filter and puts them back when it
// goes out of scope, as long as the same open table is still there.
class KeepArea {
 public:
  explicit KeepArea(db::WorkArea& a);
  ~KeepArea();
  KeepArea(const KeepArea&) = delete;
  KeepArea& operator=(const KeepArea&) = delete;

 private:
  db::WorkArea& a_;
  std::uint64_t table_id_;
  std::uint32_t recno_;
  bool eof_;
  int order_;
  std::string filter_;
};

}  // namespace pelora::masterdata
