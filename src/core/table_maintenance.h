#pragma once
// Maintenance of whole shared tables: sorting a table in place. Another
// station never sees a half-done result and a crash never loses the table:
// the table is sorted into a new file next to it, the new file is checked
// and made durable, and only then takes the table's name in one rename.
// While another station has the table open the work is refused, because
// that station would go on reading and writing the old file.

#include <string>
#include <string_view>
#include <vector>

#include "core/station.h"
#include "platform/db/table_ops.h"

namespace pelora::core {

enum class MaintenanceOutcome {
  Done,
  InUse,   // another station has the table open: nothing was changed
  Failed,  // the new file could not be written; the table is as it was
};

struct MaintenanceResult {
  MaintenanceOutcome outcome = MaintenanceOutcome::Done;
  std::string error;  // for Failed: what went wrong, naming the file
  bool ok() const { return outcome == MaintenanceOutcome::Done; }
};

// Sorts the catalogue table `table` by `keys` (ties keep their order) in
// place. Whatever this station has open in the table's work area is closed
// first; afterwards the area is closed as well (the caller opens the table
// again the way it needs it). Deleted records are kept with their marks.
// Indexes of the table are rebuilt for the new order of records.
MaintenanceResult sort_table(Station& st, std::string_view table, const std::vector<db::SortKey>& keys);

}  // namespace pelora::core
