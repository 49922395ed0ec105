#pragma once
// Scoped record and file locks with one wait policy. Business code takes a
// lock as an object; however the scope is left (return, a refused step, an
// exception) the pending record is committed and the lock released, so no
// station is ever left holding a lock a screen forgot.
//
//   db::RecordLock lock(area, recno, db::WaitPolicy::retries(5));
//   if (!lock) return;          // refused: the Part's message, nothing written
//   lock.go();                  // on the locked record, read afresh
//   area.set_text(f, value);    // committed and released at the end of scope
//
// A lock this open held already when the object was made (the file lock
// covers every record; a record locked by an outer scope) is reported as
// held and left held at the end: only what the object took, it gives back.

#include <cstdint>
#include <functional>

#include "platform/db/work_area.h"

namespace pelora::db {

// How often a refused lock is tried again and how the wait between tries
// passes.
struct WaitPolicy {
  static constexpr int kForever = -1;
  // Attempts in all (at least 1); kForever: until granted (or until the
  // pause gives up).
  int tries = 1;
  // Milliseconds between attempts.
  int pause_ms = 100;
  // Waits between two attempts, at most pause_ms; may end early (a key
  // cuts the pause short). Returns false to give up. Null: sleeps pause_ms
  // on the areas' clock.
  std::function<bool(int pause_ms)> pause;
  // The caller shows a wait message of its own while it waits: the
  // station's notice of a long wait (WorkAreas::set_wait_notice) stays away.
  bool own_notice = false;

  // The longest the attempts may wait in all; negative: no limit.
  std::int64_t longest_ms() const {
    return tries == kForever ? -1 : static_cast<std::int64_t>(tries > 1 ? tries - 1 : 0) * pause_ms;
  }

  // One attempt, no wait.
  static WaitPolicy once() { return {}; }
  // The first attempt and `n` more, `ms` apart.
  static WaitPolicy retries(int n, int ms = 100) {
    WaitPolicy p;
    p.tries = n + 1;
    p.pause_ms = ms;
    return p;
  }
};

// Calls `attempt` under the policy until it returns true; false when the
// tries are used up or the pause gave up.
bool try_under(WorkArea& area, const WaitPolicy& policy, const std::function<bool()>& attempt);

class RecordLock {
 public:
  // Locks record `recno` (keeping this open's other record locks).
  // REQUIRES: a table is open in `area`; `area` outlives the lock.
  RecordLock(WorkArea& area, std::uint32_t recno, const WaitPolicy& policy = {});
  // Locks the current record (nothing is held at EOF).
  explicit RecordLock(WorkArea& area, const WaitPolicy& policy = {});
  RecordLock(RecordLock&& other) noexcept;
  RecordLock& operator=(RecordLock&&) = delete;
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;
  ~RecordLock();

  bool held() const { return held_; }
  explicit operator bool() const { return held_; }
  std::uint32_t recno() const { return recno_; }

  // Puts the area on the locked record, read afresh (write by record
  // number: after a wait for input the current record may be another).
  // REQUIRES: held().
  void go();
  // Commits and releases now (what the destructor does).
  void release();

 private:
  WorkArea* area_;
  std::uint64_t table_id_ = 0;
  std::uint32_t recno_ = 0;
  bool held_ = false;
  bool owned_ = false;  // taken by this object, so released by it
};

class FileLock {
 public:
  // REQUIRES: a table is open in `area`; `area` outlives the lock.
  explicit FileLock(WorkArea& area, const WaitPolicy& policy = {});
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  bool held() const { return held_; }
  explicit operator bool() const { return held_; }
  WorkArea& area() { return *area_; }

  // Commits and releases the file lock and every record lock of the open.
  void release();

 private:
  WorkArea* area_;
  std::uint64_t table_id_ = 0;
  bool held_ = false;
  bool owned_ = false;
};

}  // namespace pelora::db
