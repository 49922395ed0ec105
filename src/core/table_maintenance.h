#pragma once
// Maintenance of whole shared tables, the steps the maintenance screens
// repeat: sorting a table in place, removing marked records (pack) and
// rebuilding indexes. Another station never sees a half-done result and a
// crash never loses the table: the new file is written beside the old one,
// made durable, and takes its name in one rename (db::sort_in_place, pack
// and the index rebuild of the table store all work that way). A sort or a
// pack is refused while another station has the table open, because that
// station would go on reading and writing the old file.

#include <string>
#include <string_view>
#include <vector>

#include "core/station.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/table_ops.h"
#include "platform/db/work_area.h"

namespace pelora::core {

enum class MaintenanceOutcome {
  Done,
  InUse,   // another station has the table open: nothing was changed
  Failed,  // the new file could not be written; the table is as it was
};

struct MaintenanceResult {
  MaintenanceOutcome outcome = MaintenanceOutcome::Done;
  std::string error;  // for Failed: what went wrong, naming the file
  db::OpenResult refused;  // for InUse: the refused open, for NF
  bool ok() const { return outcome == MaintenanceOutcome::Done; }
};

// Sorts the catalogue table `table` by `keys` (ties keep their order) in
// place. Whatever this station has open in the table's work area is closed
// first; afterwards the area is closed as well (the caller opens the table
// again the way it needs it). Deleted records are kept with their marks.
// Indexes of the table are rebuilt for the new order of records.
MaintenanceResult sort_table(Station& st, std::string_view table, const std::vector<db::SortKey>& keys);

enum class PackResult { Packed, InUse };

// Closes every table of the station (an exclusive open needs this
// station's own opens gone too), opens the catalogue table `table`
// exclusively with its indexes, packs it (the indexes are rebuilt), makes
// it durable and opens it shared again in its fixed area with its indexes,
// order 1. InUse, after the open-error message, when another station has
// the table open (the marked records stay until a later pack; the message
// says so with `not_done` under the file's name) or the shared reopen
// fails; the table is then closed.
inline constexpr std::string_view kMarkedStay = "Markierte Eintraege nicht entfernt !";
PackResult pack_table(Station& st, std::string_view table, std::string_view not_done = kMarkedStay);

// Rebuilds every index attached to `area` under the file lock of its shared
// open (taken under `policy`, released afterwards, so no other station
// writes meanwhile) and makes the new files durable; false, and nothing
// rebuilt, without the lock.
bool reindex_locked(db::WorkArea& area, const db::WaitPolicy& policy = db::WaitPolicy::once());

}  // namespace pelora::core
