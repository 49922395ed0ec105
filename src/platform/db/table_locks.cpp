#include "platform/db/table_locks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/db/dbf_header.h"

namespace pelora::db {

namespace {

constexpr std::int64_t kOpenByte = kLockBase;
constexpr std::int64_t kWriteByte = kLockBase + 2;
constexpr std::int64_t kRecordBase = kLockBase + 16;
constexpr std::int64_t kRecordSpan = std::int64_t{1} << 32;

// The opens of this process that keep the write byte parked (tables are
// used from one thread).
std::vector<TableLocks*>& parked_opens() {
  static std::vector<TableLocks*> opens;
  return opens;
}

}  // namespace

TableLocks::~TableLocks() {
  // The kernel drops the locks with the descriptor.
  if (parked_) unpark(false);
}

std::pair<std::uint64_t, std::uint64_t> TableLocks::file_id() {
  if (id_.first == 0 && id_.second == 0) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw DbError(std::string("lock failed: ") + std::strerror(errno));
    id_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }
  return id_;
}

void TableLocks::unpark(bool release) {
  if (!parked_) return;
  parked_ = false;
  auto& opens = parked_opens();
  opens.erase(std::remove(opens.begin(), opens.end(), this), opens.end());
  if (release) set(F_UNLCK, kWriteByte, 1, false);
}

void TableLocks::unpark_others() {
  auto& opens = parked_opens();
  if (opens.empty()) return;
  const auto id = file_id();
  // Copied: unpark() edits the list.
  for (TableLocks* other : std::vector<TableLocks*>(opens))
    if (other != this && other->file_id() == id) other->unpark(true);
}

void TableLocks::wait_for_write_byte(short type) {
  unpark_others();
  set(type, kWriteByte, 1, true);
}

bool TableLocks::set(short type, std::int64_t start, std::int64_t len, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  fl.l_pid = 0;  // required for open-file-description locks
  for (;;) {
    if (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINTR) continue;
    if (!wait && (errno == EAGAIN || errno == EACCES)) return false;
    throw DbError(std::string("lock failed: ") + std::strerror(errno));
  }
}

bool TableLocks::acquire_open_lock() {
  return set(exclusive_ ? F_WRLCK : F_RDLCK, kOpenByte, 1, false);
}

bool TableLocks::lock_file() {
  if (file_locked_) return true;
  if (!exclusive_ && !set(F_WRLCK, kRecordBase, kRecordSpan, false)) return false;
  file_locked_ = true;
  return true;
}

bool TableLocks::lock_record(std::uint32_t recno) {
  // Inside the file lock or an exclusive open every record is this open's
  // already, and all of them are given up together: nothing to keep (a set
  // growing by one per append of a long run under the file lock).
  if (exclusive_ || file_locked_) return true;
  if (records_.count(recno)) return true;
  if (!exclusive_ && !file_locked_ && !set(F_WRLCK, kRecordBase + recno, 1, false)) return false;
  records_.insert(recno);
  return true;
}

void TableLocks::unlock_record(std::uint32_t recno) {
  auto it = records_.find(recno);
  if (it == records_.end()) return;
  records_.erase(it);
  if (!exclusive_ && !file_locked_) set(F_UNLCK, kRecordBase + recno, 1, false);
}

bool TableLocks::file_locked_elsewhere() const {
  // A record lock this open holds in the kernel keeps every file lock out.
  if (exclusive_ || file_locked_ || !records_.empty()) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kRecordBase;
  fl.l_len = 1;
  if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0)
    throw DbError(std::string("lock failed: ") + std::strerror(errno));
  return fl.l_type != F_UNLCK;
}

bool TableLocks::record_locked(std::uint32_t recno) const {
  return file_locked_ || exclusive_ || records_.count(recno) != 0;
}

void TableLocks::unlock_all() {
  if (!file_locked_ && records_.empty()) return;
  if (parked_) {
    // The write byte and the record bytes in one range, as below.
    unpark(false);
    set(F_UNLCK, kWriteByte, kRecordBase + kRecordSpan - kWriteByte, false);
  } else if (!exclusive_) {
    if (file_locked_ || records_.size() > 8) {
      set(F_UNLCK, kRecordBase, kRecordSpan, false);
    } else {
      for (std::uint32_t r : records_) set(F_UNLCK, kRecordBase + r, 1, false);
    }
  }
  records_.clear();
  file_locked_ = false;
}

void TableLocks::unlock_file() {
  if (!file_locked_) return;
  unpark(true);
  file_locked_ = false;
  if (exclusive_) return;
  // The file lock's range, but for the record bytes held before it.
  std::int64_t from = kRecordBase;
  for (std::uint32_t r : records_) {
    const std::int64_t at = kRecordBase + r;
    if (at > from) set(F_UNLCK, from, at - from, false);
    from = at + 1;
  }
  set(F_UNLCK, from, kRecordBase + kRecordSpan - from, false);
}

void TableLocks::unlock_write_and_all() {
  if (write_depth_ != 1 || read_depth_ > 0 || exclusive_ || parked_) {
    unlock_write();
    unlock_all();
    return;
  }
  // The write byte and the record bytes (the file lock among them) lie in
  // one range from the write byte on; the open byte before it stays.
  set(F_UNLCK, kWriteByte, kRecordBase + kRecordSpan - kWriteByte, false);
  write_depth_ = 0;
  read_in_kernel_ = false;
  records_.clear();
  file_locked_ = false;
}

void TableLocks::lock_write() {
  if (write_depth_ == 0 && !exclusive_) {
    if (parked_)
      unpark(false);  // the kernel holds it still: this hold takes it over
    else
      wait_for_write_byte(F_WRLCK);
  }
  ++write_depth_;
}

bool TableLocks::lock_write_unless_file_locked() {
  if (write_depth_ > 0 || exclusive_ || parked_ || file_locked_) {
    lock_write();
    return true;
  }
  // As wait_for_write_byte(), asking first without waiting.
  unpark_others();
  if (!set(F_WRLCK, kWriteByte, 1, false)) {
    if (file_locked_elsewhere()) return false;
    set(F_WRLCK, kWriteByte, 1, true);
  }
  ++write_depth_;
  return true;
}

void TableLocks::unlock_write() {
  if (write_depth_ == 0) return;
  if (--write_depth_ > 0 || exclusive_) return;
  if (file_locked_ && read_depth_ == 0) {
    // Kept for the next commit; it goes with the file lock.
    parked_ = true;
    parked_opens().push_back(this);
    return;
  }
  // A shared hold taken inside stays (it is not taken that way: readers
  // inside a commit of this open use the commit's hold).
  set(read_depth_ > 0 ? F_RDLCK : F_UNLCK, kWriteByte, 1, false);
  read_in_kernel_ = read_depth_ > 0;
}

bool TableLocks::lock(bool exclusive) {
  try {
    if (exclusive) {
      lock_write();
      return true;
    }
    if (read_depth_ == 0 && write_depth_ == 0 && !exclusive_ && !parked_) {
      wait_for_write_byte(F_RDLCK);
      read_in_kernel_ = true;
    }
    ++read_depth_;
    return true;
  } catch (const DbError&) {
    return false;
  }
}

void TableLocks::unlock(bool exclusive) {
  if (exclusive) {
    unlock_write();
    return;
  }
  if (read_depth_ == 0) return;
  if (--read_depth_ == 0 && read_in_kernel_ && write_depth_ == 0) {
    set(F_UNLCK, kWriteByte, 1, false);
    read_in_kernel_ = false;
  }
}

}  // namespace pelora::db
