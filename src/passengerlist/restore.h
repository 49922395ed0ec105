#pragma once
// The restore of purged lines (Ctrl+F8 of the purged-bookings list): the
// entries marked for restore (an empty remark) go back into the passenger
// list and leave the purged list.
//
// It gives the purge's guarantee in reverse: the move is written down in a
// journal beside the purged list first (the lines, the file identities of
// both tables and the passenger list's record count), the lines are
// appended under the passenger list's file lock, made durable and counted
// back, and only then are they packed out of the purged list. A station
// killed at any step leaves the journal; the next open of the purged list
// (or the next purge) finishes it, so every line ends up in exactly one
// list. An appended line is recognised by its booking number, not by its
// bytes, so another station may change it before the move is finished.
//
// A booking whose number is in the passenger list again (drawn since the
// purge) is not restored: two bookings would share one number and one
// invoice. Its entries go back to "LOESCHEN" without the delete mark, and
// the caller names it. Restored lines keep their booking numbers and take
// no seats; the seat recount of the reorganisation corrects the counters.
// The other delete-marked entries of the purged list stay as they are.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/station.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"

namespace pelora::passengerlist {

// The steps of a restore, for tests that kill the process between them.
enum class RestoreStep {
  JournalWritten,  // the journal is on disk, nothing appended
  LineAppended,    // one more line appended to the passenger list
  CopiesVerified,  // every line counted back in the passenger list, on disk
  Packed,          // the purged list is packed
  KeptMarked,      // the entries that stay deleted are marked again
};
using RestoreHook = std::function<void(RestoreStep)>;

struct RestoreResult {
  bool locked = true;            // false: the passenger list's file lock was not had; nothing changed
  std::uint32_t appended = 0;    // lines of this run now in the passenger list
  std::uint32_t recovered = 0;   // lines of an interrupted run appended first
  std::vector<double> refused;   // booking numbers in the passenger list already, left purged
};

// Restores the marked entries. REQUIRES: the passenger list open (shared)
// in `pl` and the purged list exclusively in `purged`, each with its
// indexes, no filter. Throws db::DbError when an appended line does not
// count back (the journal stays, and the next open tries again).
RestoreResult restore_marked_lines(core::Station& st, db::WorkArea& pl, db::WorkArea& purged,
                                   const db::WaitPolicy& wait, const RestoreHook& hook = {});

// Finishes an interrupted restore, if there is one: the lines appended.
// `locked` false when the passenger list's file lock was not had (the
// journal then stays). Same requirements as above.
std::uint32_t finish_restore(core::Station& st, db::WorkArea& pl, db::WorkArea& purged,
                             const db::WaitPolicy& wait, bool& locked);

// Whether an interrupted restore waits to be finished.
bool restore_pending(db::WorkArea& purged);

}  // namespace pelora::passengerlist
