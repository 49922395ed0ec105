/*
 * Holds the current passenger line for an editor: one lock attempt, and a refusal naming the line
 * when another station holds it.
 */
#include "passengerlist/line_hold.h"

#include <utility>

#include "core/toolkit.h"

namespace pelora::passengerlist {

std::optional<db::RecordLock> hold_line(core::Station& st, db::WorkArea& line) {
  if (!line.used() || line.eof()) return std::nullopt;
  db::RecordLock lock(line, db::WaitPolicy::once());
  if (!lock) {
    core::refuse_line(st, line, line.recno(), kLineNotChanged);
    return std::nullopt;
  }
  // Reread the record under the lock.
  lock.go();
  return std::optional<db::RecordLock>(std::move(lock));
}

}  // namespace pelora::passengerlist
