#pragma once
// Operations that make new tables or files from an open work area: copy
// structure, sort into a table, append from another table, copy to a
// delimited text file. They read the source in its current order and
// filter (deleted records included, as they are visible) and write the
// target through a temporary file that takes the name only when complete
// and on disk, with the mode and group of the file it replaces.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/work_area.h"
#include "platform/sys/temp_files.h"

namespace pelora::db {

// Creates an empty table with the structure of `src` (or only the named
// fields, in that order), replacing a file of that name. Throws DbError
// (unknown field), TableInUse (target held open).
void copy_structure(WorkArea& src, const std::filesystem::path& target,
                    const std::vector<std::string>& fields = {});
// The same into `temp`, the marked temporary file of the table it is to
// become, for a caller that fills it before it takes its name
// (DbfFile::create_in).
void copy_structure(WorkArea& src, sys::MarkedTemp& temp, const std::vector<std::string>& fields = {});

struct SortKey {
  std::string field;
  bool descending = false;
};

// Whether a new file reaches the disk before it takes its name.
enum class Durability {
  // Flushed first: a crash or power cut leaves the old file or the whole
  // new one. For tables other stations or later runs rely on.
  Durable,
  // Not flushed: for a station's own work file that every run writes anew
  // (a copy to browse or print), where waiting for the disk buys nothing.
  // A cancel or a crash of the program still never leaves a half-written
  // file under the name; only a power cut may.
  WorkFile,
};

// Writes the visible records of `src` (those for which `condition` holds,
// when one is given) into a new table of the same structure at `target`,
// ordered by `keys` (texts by their bytes, numbers by value, empty dates
// first; ties keep the source order). `cancel` is asked now and then and
// ends the sort without a target when it returns true. Returns the number
// of records written, or -1 when cancelled. The source keeps its position.
std::int64_t sort_to(WorkArea& src, const std::filesystem::path& target,
                     const std::vector<SortKey>& keys, std::string_view condition = {},
                     const std::function<bool()>& cancel = {},
                     Durability durability = Durability::Durable);

// Sorts the table open in `area` by `keys` in place, every record (deleted
// ones with their marks; the area's filter and order are cleared first):
// the sorted copy is written beside the table, made durable and renamed
// over it under the exclusive lock, so another station never sees a half
// sorted table and a crash leaves either the old table or the new one. The
// area is left on the first record. Returns the number of records. The
// file and folder reach the disk at the next durable commit (durable.h).
// Throws DbError without changing the table: not exclusive, indexes
// attached (they would point at the old record numbers), the copy cannot
// be written.
std::uint32_t sort_in_place(WorkArea& area, const std::vector<SortKey>& keys);

// Appends to `dst` the records of the table file `source` for which
// `condition` (over the source's fields) holds, fields matched by name
// (only those in `fields` when given), deletion marks kept. Every index
// of `dst` is kept current. Returns the number of records appended.
// Throws DbError when the source cannot be opened or a record lock of dst
// cannot be had.
std::uint64_t append_from(WorkArea& dst, const std::filesystem::path& source,
                          std::string_view condition = {},
                          const std::vector<std::string>& fields = {});

// Writes the visible records of `src` for which `condition` holds as
// comma-separated lines ended by CR LF: texts in double quotes with
// trailing blanks removed, numbers without leading blanks, dates as
// yyyymmdd, logicals T or F. Only the named fields when given. Returns
// the number of lines. The source keeps its position.
std::uint64_t copy_to_delimited(WorkArea& src, const std::filesystem::path& target,
                                const std::vector<std::string>& fields = {},
                                std::string_view condition = {});

}  // namespace pelora::db
