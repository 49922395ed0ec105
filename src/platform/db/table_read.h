#pragma once
// Reading a whole table file in one go with plain reads: for short passes
// over many small tables in a row (the account book of every party), where
// opening each as a work area (its mapping, given back again at the close,
// its locks, its indexes) costs more than reading its records.
//
// The read sees what a shared open's pass sees. The open lock is held while
// it reads, so a table in exclusive use elsewhere (being replaced, repaired
// or zapped) is not read at all. The count is read before the records it
// covers, and a record is always written before the count that includes
// it, so every record handed out is whole.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/db/dbf_file.h"
#include "platform/db/dbf_header.h"

namespace pelora::db {

// The records of a table file as read by read_table().
class TableRead {
 public:
  // The header as parsed; record_count is the number of records read.
  const TableHeader& header() const { return header_; }
  const std::vector<FieldDesc>& fields() const { return header_.fields; }
  std::uint32_t count() const { return header_.record_count; }
  // Record `recno` as stored (deletion byte first).
  // REQUIRES: 1 <= recno <= count()
  const char* record(std::uint32_t recno) const {
    return bytes_.data() + header_.header_length + std::size_t(recno - 1) * header_.record_length;
  }

 private:
  friend OpenResult read_table(const std::filesystem::path& path, TableRead& out);
  TableHeader header_;
  std::vector<char> bytes_;  // the file from its start; reused by the next read
};

// Reads the table file at `path` into `out`. Expected failures are
// results, as for an open: NotFound, InUse (exclusive open elsewhere),
// BadTable, IoError; `out` is then empty.
OpenResult read_table(const std::filesystem::path& path, TableRead& out);

}  // namespace pelora::db
