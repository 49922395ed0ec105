#include "platform/db/scoped_lock.h"

#include <exception>

#include "platform/db/work_areas.h"

namespace pelora::db {
namespace {

// Commits what is pending in the area, if the table it was taken on is
// still open there. Never throws: it runs on the way out of a scope that may
// be unwinding already, and a failing write has been reported by whoever
// made it.
bool same_table(WorkArea& a, std::uint64_t id) { return a.used() && a.table_id() == id; }

void commit_quietly(WorkArea& a) {
  try {
    a.commit();
  } catch (const std::exception&) {
  }
}

}  // namespace

bool try_under(WorkArea& area, const WaitPolicy& policy, const std::function<bool()>& attempt) {
  LongWait wait(area.owner(), policy.own_notice ? 0 : policy.longest_ms());
  for (int i = 1;; ++i) {
    if (attempt()) return true;
    // A posting still to be finished holds it: waiting longer does not
    // finish it (the attempt has tried).
    if (!area.lock_pending().empty()) return false;
    if (policy.tries != WaitPolicy::kForever && i >= policy.tries) return false;
    wait.pausing();
    if (policy.pause) {
      if (!policy.pause(policy.pause_ms)) return false;
    } else {
      area.owner().clock().sleep_ms(policy.pause_ms);
    }
  }
}

// ---- RecordLock ---------------------------------------------------------------

RecordLock::RecordLock(WorkArea& area, std::uint32_t recno, const WaitPolicy& policy)
    : area_(&area), table_id_(area.table_id()), recno_(recno) {
  if (!area.used() || recno == 0 || recno > area.lastrec()) return;
  if (area.record_locked(recno)) {
    held_ = true;
    return;
  }
  held_ = try_under(area, policy, [&] { return area.lock_record(recno); });
  owned_ = held_ && !area.file_locked();
}

RecordLock::RecordLock(WorkArea& area, const WaitPolicy& policy)
    : RecordLock(area, area.eof() ? 0 : area.recno(), policy) {}

RecordLock::RecordLock(RecordLock&& o) noexcept
    : area_(o.area_), table_id_(o.table_id_), recno_(o.recno_), held_(o.held_), owned_(o.owned_) {
  o.held_ = o.owned_ = false;
}

RecordLock::~RecordLock() { release(); }

void RecordLock::go() { area_->go_to(recno_); }

void RecordLock::release() {
  if (!held_) return;
  held_ = false;
  if (!same_table(*area_, table_id_)) return;
  commit_quietly(*area_);
  if (!owned_) return;
  owned_ = false;
  // Under a file lock taken meanwhile the record stays covered by it.
  if (area_->file_locked()) return;
  try {
    area_->unlock_record(recno_);
  } catch (const std::exception&) {
  }
}

// ---- FileLock -----------------------------------------------------------------

FileLock::FileLock(WorkArea& area, const WaitPolicy& policy) : area_(&area), table_id_(area.table_id()) {
  if (!area.used()) return;
  if (area.file_locked()) {
    held_ = true;
    return;
  }
  held_ = try_under(area, policy, [&] { return area.flock(); });
  owned_ = held_;
}

FileLock::FileLock(FileLock&& o) noexcept
    : area_(o.area_), table_id_(o.table_id_), held_(o.held_), owned_(o.owned_) {
  o.held_ = o.owned_ = false;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
  if (!held_) return;
  held_ = false;
  if (!same_table(*area_, table_id_)) return;
  commit_quietly(*area_);
  if (!owned_) return;
  owned_ = false;
  try {
    area_->unlock();
  } catch (const std::exception&) {
  }
}

}  // namespace pelora::db
