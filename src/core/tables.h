#pragma once
// Opening tables by their catalogue name: the file name (year and user
// filled in from the station's P_JAHR and P_BC_NR), the directory, the fixed
// work area, the alias and the indexes in their fixed order all come from
// the catalogue (core/catalogue.h), so no screen spells a file name or an
// index list of its own.
//
//   if (!core::open_tables(st, {{"VER"}, {"AGT"}})) return;  // message shown
//   db::WorkArea& ver = st.areas.area(area::kOperators);

#include <initializer_list>
#include <string_view>

#include "core/areas.h"
#include "core/catalogue.h"
#include "core/station.h"
#include "platform/db/work_area.h"

namespace pelora::core {

struct TableOpen {
  std::string_view table;  // catalogue name: "VER", "PL_", "BCHX_", "TMPA_"
  int area = 0;            // 0: the catalogue's fixed area (the lowest free one when it has none)
  db::OpenMode mode = db::OpenMode::Shared;
  bool indexes = true;     // attach the catalogue's indexes, order 1 controlling
  std::string_view alias = {};  // "": the catalogue's alias
  int year = 0;                 // a yearly table of this year; 0: the working year P_JAHR
};

// The names a table's file is built from, taken from the station.
NameArgs name_args(const Station& st);

// Opens one table. On failure (no such catalogue name, missing file or
// index, held exclusively elsewhere, a file that is not the table or index
// its name stands for) shows the open-error message naming the file and
// what is wrong with it (NF) when `show_error`, leaves the area closed and
// returns nullptr. The area opened is selected.
//
// A table is not the one its name stands for when a field of the catalogue
// has another type in it or a field one of its index keys needs is missing
// (fields the catalogue has and the file lacks are otherwise allowed, as in
// tables of older installations); an index is not, when the fields of its
// key are not those of the catalogue's key for it.
db::WorkArea* open_table(Station& st, const TableOpen& t, bool show_error = true);

// Like open_table without any message: the result says why an open failed
// (missing, or held by another station), for callers that say so in their
// own words. The area is left closed on failure and selected on success.
db::OpenResult try_open_table(Station& st, const TableOpen& t);

// Opens a set of tables, all or none: when one fails, those this call
// opened are closed again, NF is shown once for it (with `not_done`, what
// the refusal left undone, under it) and the result is false. The last
// table opened stays selected.
bool open_tables(Station& st, std::initializer_list<TableOpen> tables, bool show_error = true,
                 std::string_view not_done = {});

}  // namespace pelora::core
