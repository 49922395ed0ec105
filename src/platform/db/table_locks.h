#pragma once
// The locks one open table holds towards other opens of the same file, in
// this process or another: the open mode, the file lock, record locks, and
// the short internal write lock of a commit.
//
// They are open-file-description locks (F_OFD_SETLK) on byte ranges far
// beyond any real table size, so they never touch data I/O, belong to the
// open and not to the process, and vanish when the process dies.
//
// Layout from kLockBase:
//   +0            open byte: a read lock per shared open, a write lock for an
//                 exclusive open
//   +1            unused (once the append byte; appends take the write byte)
//   +2            write byte: write-locked by a commit for its append and for
//                 the updates of all the table's indexes (their cover, see
//                 ntx.h); read-locked by a reader that must tell an index
//                 update in progress from one cut off by a crash. Under the
//                 file lock a commit keeps it when it ends ("parked") and it
//                 goes with the file lock: a run of commits under the file
//                 lock costs no lock call each (see below)
//   +16 + recno   record lock (write), one byte per record number
//   +16 .. +16+2^32  the file lock (write) covers every record byte, so it
//                 conflicts with any other open's record or file lock.
//
// Record locks asked for inside this open's file lock (or an exclusive
// open) are not taken at all: the kernel merges ranges of one open, so
// unlocking such a record byte would punch a hole into the file lock, and
// every record is given up with the file lock anyway.
//
// The parked write byte. While this open holds the file lock no other open
// can write the table or its indexes (a commit needs a record lock or the
// file lock, a rebuild the file lock), so keeping the write byte between
// commits shuts out only readers that found an index marked half-written
// and must judge it: they wait until the file lock is given up, as they
// waited for the commit before. Other opens of the same file in this
// process must never wait for it (the one thread that would release it
// is theirs): before one asks the kernel for the write byte, any hold of
// the byte parked by another open of the same file in this process is
// given up first.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/db/ntx.h"

namespace pelora::db {

inline constexpr std::int64_t kLockBase = std::int64_t{1} << 40;

class TableLocks : public NtxCover {
 public:
  // `fd` stays owned by the caller and must outlive this object.
  // With `exclusive`, no other open can exist, so every lock succeeds
  // without asking the kernel.
  TableLocks(int fd, bool exclusive) : fd_(fd), exclusive_(exclusive) {}
  ~TableLocks() override;
  TableLocks(const TableLocks&) = delete;
  TableLocks& operator=(const TableLocks&) = delete;

  // Takes the open-mode lock: a read lock for a shared open, a write lock
  // for an exclusive one. False when another open conflicts with it.
  bool acquire_open_lock();

  // The file lock. False when another open holds a record or the file lock.
  bool lock_file();
  bool file_locked() const { return file_locked_; }

  // Locks one record in addition to those already held. Succeeds at once
  // while this open holds the file lock. False when another open holds that
  // record or the file lock.
  bool lock_record(std::uint32_t recno);
  void unlock_record(std::uint32_t recno);
  // Whether another open holds the file lock now (asked without taking
  // anything: the byte of record number 0 is covered by file locks only).
  bool file_locked_elsewhere() const;
  bool record_locked(std::uint32_t recno) const;
  const std::set<std::uint32_t>& locked_records() const { return records_; }

  // Releases the file lock and every record lock (and a parked write hold).
  void unlock_all();
  // Releases the file lock (and a parked write hold) and keeps the record
  // locks taken before it, without a moment in which another open could
  // take one of them.
  void unlock_file();
  // Ends the outermost write hold and releases the file lock and every
  // record lock with it: one call to the kernel where two would do the
  // same (a commit followed by an unlock). REQUIRES: write_locked()
  void unlock_write_and_all();

  // The write byte; it waits (it is held for a few writes only). Holds
  // nest: only the outermost asks the kernel. Throws DbError when the
  // kernel refuses for a reason other than a conflict.
  void lock_write();
  // lock_write(), but false instead of a wait while another open holds the
  // file lock (an append begun before it was taken, which it refuses).
  bool lock_write_unless_file_locked();
  void unlock_write();
  bool write_locked() const { return write_depth_ > 0; }
  // The same as the cover of the table's indexes: shared holds inside an
  // exclusive one (or another shared one) of this open are free. Returns
  // false where lock_write() throws.
  bool lock(bool exclusive) override;
  void unlock(bool exclusive) override;

  bool exclusive() const { return exclusive_; }
  // Whether this open keeps the write byte between commits (see above).
  bool write_parked() const { return parked_; }

  // Moves the locks to another descriptor of the same table (after a file
  // was replaced under an exclusive open). Only the open lock is held in the
  // kernel then; the caller has taken it on the new descriptor already.
  // REQUIRES: exclusive()
  void rebind(int fd) { fd_ = fd; }

 private:
  // Returns false on a conflict; throws on other errors.
  bool set(short type, std::int64_t start, std::int64_t len, bool wait);
  // Asks the kernel for the write byte, waiting; gives up first what other
  // opens of this file in this process have parked.
  void wait_for_write_byte(short type);
  // Gives up what other opens of this file in this process have parked.
  void unpark_others();
  // Ends the parked hold: given up in the kernel when `release`, else only
  // forgotten (the caller gives it up with a wider range).
  void unpark(bool release);
  // The file's identity, asked once.
  std::pair<std::uint64_t, std::uint64_t> file_id();

  int fd_;
  bool exclusive_;
  bool file_locked_ = false;
  // Record locks held by this open in the kernel (taken outside the file
  // lock). The file lock is released together with all of them, or around
  // them (unlock_file()), so no unlock can cut into it.
  std::set<std::uint32_t> records_;
  int write_depth_ = 0;
  int read_depth_ = 0;
  bool read_in_kernel_ = false;  // the shared hold on the write byte is the kernel's
  bool parked_ = false;          // the kernel's write hold kept between commits
  std::pair<std::uint64_t, std::uint64_t> id_{0, 0};  // device, inode; 0, 0 until asked
};

}  // namespace pelora::db
