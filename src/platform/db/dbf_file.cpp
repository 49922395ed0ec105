#include "platform/db/dbf_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "platform/db/file_mode.h"
#include "platform/db/write_behind.h"

namespace pelora::db {

namespace {

void today(int& y, int& m, int& d) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  y = tm.tm_year + 1900;
  m = tm.tm_mon + 1;
  d = tm.tm_mday;
}

std::string sys_message(const std::filesystem::path& p, const char* what) {
  return p.filename().string() + ": " + what + ": " + std::strerror(errno);
}

// Closes a descriptor on scope exit unless released.
struct FdGuard {
  int fd;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

bool pread_all(int fd, void* data, std::size_t n, std::uint64_t at, std::size_t* got) {
  auto* p = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, p + done, n - done, static_cast<off_t>(at + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      *got = done;
      return false;
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  *got = done;
  return true;
}

}  // namespace

DbfFile::DbfFile(std::filesystem::path path, int fd, OpenMode mode)
    : path_(std::move(path)), fd_(fd), locks_(fd, mode == OpenMode::Exclusive) {
  today(year_, month_, day_);
}

DbfFile::~DbfFile() {
  // A record still being written is not counted; its bytes must stay.
  if (started_ != 0) write_behind::wait();
  if (views_ != nullptr && view_ != nullptr && view_keepable_) {
    views_->keep({path_, dev_, ino_, view_, reserved_, mapped_});
    view_ = nullptr;
    reserved_ = mapped_ = 0;
  }
  unmap_records();
  unmap_header();
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// Address space reserved for a table's view at the least; a larger table
// reserves twice its size, so a year of appends reads at the same address.
constexpr std::uint64_t kMinReserve = std::uint64_t{64} << 20;

std::uint64_t page_size() {
  static const auto n = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return n;
}

std::uint64_t round_up(std::uint64_t n, std::uint64_t to) { return (n + to - 1) / to * to; }

}  // namespace

void DbfFile::map_records(std::uint32_t count) {
  const std::uint64_t need = header_.header_length + std::uint64_t(count) * header_.record_length;
  if (need <= mapped_) return;
  if (need > reserved_) {
    // Outgrown (or first use): a new range; pointers into the old view stay
    // valid until release_retired(). The range is a mapping of the file
    // itself, inaccessible past what the count allows: the kernel then fills
    // it as fast as any file mapping (a range reserved as anonymous memory
    // and mapped over takes many times longer to fault in).
    //
    // The view maps a description of its own, opened for reading: a mapping
    // keeps the description it maps alive, and with it that description's
    // locks, so a view mapping fd_ could not outlive this open (see
    // TableViews). Where that cannot be had, the view is simply not kept.
    const std::uint64_t want = round_up(std::max(kMinReserve, need * 2), page_size());
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const int vfd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    void* p = ::mmap(nullptr, want, PROT_NONE, MAP_SHARED, vfd >= 0 ? vfd : fd_, 0);
    if (vfd >= 0) ::close(vfd);
    if (p == MAP_FAILED) io_fail("cannot map");
    if (view_ != nullptr) retired_.emplace_back(view_, reserved_);
    view_keepable_ = vfd >= 0;
    view_ = static_cast<char*>(p);
    reserved_ = want;
    mapped_ = 0;
  }
  // Only the part not readable yet, from a page boundary, so the pages
  // already handed out stay as they are.
  const std::uint64_t from = round_up(mapped_, page_size());
  if (need > from && ::mprotect(view_ + from, need - from, PROT_READ) != 0) io_fail("cannot map");
  mapped_ = need;
}

void DbfFile::adopt_view() {
  std::optional<TableViews::View> v = views_->take(path_, dev_, ino_);
  if (!v) return;
  view_ = v->base;
  reserved_ = v->reserved;
  view_keepable_ = true;
  // Another station may have cut the file in place since (an exclusive
  // zap): nothing past what the count allows now stays readable.
  const std::uint64_t need = header_.header_length + std::uint64_t(count_) * header_.record_length;
  mapped_ = std::min(need, v->mapped);
  const std::uint64_t keep = round_up(mapped_, page_size());
  const std::uint64_t was = round_up(v->mapped, page_size());
  if (was > keep && ::mprotect(view_ + keep, was - keep, PROT_NONE) != 0) io_fail("cannot map");
}

void DbfFile::unmap_records() {
  release_retired();
  if (view_ != nullptr) ::munmap(view_, reserved_);
  view_ = nullptr;
  reserved_ = mapped_ = 0;
}

void DbfFile::release_retired() {
  for (auto& [p, n] : retired_) ::munmap(p, n);
  retired_.clear();
}

void DbfFile::map_header() {
  unmap_header();
  // Through a description of its own, as the record view: a mapping keeps
  // the description it maps alive, and the kernel may tear a dead
  // process's mappings down some time after the process is gone, so a
  // mapping of fd_ would keep this open's locks (an exclusive open, a file
  // lock) past the end of a station killed while holding them. Where that
  // cannot be had, fd_ itself.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  const int access = ::fcntl(fd_, F_GETFL);
  const int hfd = access < 0 ? -1 : ::open(self.c_str(), (access & O_ACCMODE) | O_CLOEXEC);
  void* p = ::mmap(nullptr, kTableHeaderSize, PROT_READ | PROT_WRITE, MAP_SHARED, hfd >= 0 ? hfd : fd_, 0);
  if (hfd >= 0) ::close(hfd);
  if (p == MAP_FAILED) io_fail("cannot map the header");
  head_ = static_cast<std::uint8_t*>(p);
}

void DbfFile::unmap_header() {
  if (head_ != nullptr) ::munmap(head_, kTableHeaderSize);
  head_ = nullptr;
}

std::uint32_t DbfFile::header_count() const {
  return __atomic_load_n(reinterpret_cast<const std::uint32_t*>(head_ + 4), __ATOMIC_ACQUIRE);
}

namespace {

void (*g_open_pause_hook)() = nullptr;

// Tries of an open whose table was replaced each time between finding it
// by name and locking it. Every replacement keeps the new file locked until
// it is done, so a second try mostly finds it in use already.
constexpr int kOpenTries = 8;

}  // namespace

void DbfFile::set_open_pause_hook(void (*hook)()) { g_open_pause_hook = hook; }

OpenResult DbfFile::open(const std::filesystem::path& path, OpenMode mode,
                         std::unique_ptr<DbfFile>* out, TableViews* views) {
  out->reset();
  const OpenResult in_use{OpenStatus::InUse, path.filename().string() + (mode == OpenMode::Exclusive
                                                                             ? ": table is in use"
                                                                             : ": table is in exclusive use")};
  std::unique_ptr<DbfFile> f;
  for (int attempt = 1;; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR)
        return {OpenStatus::NotFound, path.filename().string() + ": table not found"};
      return {OpenStatus::IoError, sys_message(path, "cannot open")};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return {OpenStatus::BadTable, path.filename().string() + ": not a valid table: not a file"};
    }
    f.reset(new DbfFile(path, fd, mode));
    if (g_open_pause_hook != nullptr) g_open_pause_hook();
    // The open lock first: a table being replaced or repaired by an
    // exclusive holder is not read at all.
    if (!f->locks_.acquire_open_lock()) return in_use;
    // A pack renames its copy over the table under the old file's
    // exclusive lock, so under this lock the name keeps meaning this file,
    // or no longer does: then the table was replaced since it was found
    // (see the top of dbf_file.h), and the file that has the name now is
    // the table.
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0) {
      if (errno == ENOENT || errno == ENOTDIR)
        return {OpenStatus::NotFound, path.filename().string() + ": table not found"};
      return {OpenStatus::IoError, sys_message(path, "cannot open")};
    }
    if (now.st_dev == st.st_dev && now.st_ino == st.st_ino) break;
    if (attempt >= kOpenTries) return in_use;
  }
  try {
    f->map_header();
  } catch (const DbError& e) {
    return {OpenStatus::IoError, e.what()};
  }
  try {
    f->load_header();
  } catch (const DbError& e) {
    return {OpenStatus::BadTable, e.what()};
  }
  if (views != nullptr) {
    f->views_ = views;
    try {
      f->adopt_view();
    } catch (const DbError& e) {
      return {OpenStatus::IoError, e.what()};
    }
  }
  OpenResult r;
  r.notice = std::move(f->repaired_);
  if (mode == OpenMode::Exclusive) remove_leftovers(path);
  *out = std::move(f);
  return r;
}

void DbfFile::load_header() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) io_fail("cannot read");
  auto size = static_cast<std::uint64_t>(st.st_size);
  dev_ = static_cast<std::uint64_t>(st.st_dev);
  ino_ = static_cast<std::uint64_t>(st.st_ino);
  std::uint8_t first[kTableHeaderSize];
  std::size_t got = 0;
  if (!pread_all(fd_, first, sizeof first, 0, &got)) io_fail("cannot read");
  if (got < kTableHeaderSize) throw DbError(name() + ": not a valid table: file too short");
  std::uint32_t hlen = header_length_of(first);
  std::vector<std::uint8_t> bytes(std::max<std::size_t>(hlen, kTableHeaderSize));
  if (!pread_all(fd_, bytes.data(), bytes.size(), 0, &got)) io_fail("cannot read");
  bytes.resize(got);
  header_ = parse_header(bytes, size, name());
  by_name_.clear();
  by_name_.reserve(header_.fields.size());
  for (std::size_t i = 0; i < header_.fields.size(); ++i)
    by_name_.emplace_back(header_.fields[i].name, static_cast<int>(i));
  std::sort(by_name_.begin(), by_name_.end());
  blank_.assign(header_.record_length, ' ');
  count_ = header_.record_count;
  std::uint32_t whole = whole_records();
  if (whole < count_) {
    // A crash remnant: open what is really there. Repair only when nobody
    // else can be reading the count.
    if (locks_.exclusive()) {
      write_count(whole);
      unsynced_ = true;
      repaired_ = name() + ": the header counted " + std::to_string(count_) +
                  " records, the file holds " + std::to_string(whole) + "; count repaired";
    }
    count_ = whole;
  }
}

std::uint32_t DbfFile::whole_records() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) io_fail("cannot read");
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (size <= header_.header_length) return 0;
  std::uint64_t n = (size - header_.header_length) / header_.record_length;
  return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
}

int DbfFile::field_position(std::string_view key) const {
  const auto it = std::lower_bound(by_name_.begin(), by_name_.end(), key,
                                   [](const std::pair<std::string, int>& e, std::string_view k) { return e.first < k; });
  return it != by_name_.end() && it->first == key ? it->second : -1;
}

std::uint32_t DbfFile::refresh_count() {
  std::uint32_t n = header_count();
  if (n != count_) {
    if (n > count_) n = std::min(n, whole_records());
    count_ = n;
  }
  return count_;
}

void DbfFile::read_record(std::uint32_t recno, char* buf) {
  const char* rec = record_at(recno);
  std::memcpy(buf, rec != nullptr ? rec : blank_.data(), blank_.size());
}

std::uint32_t DbfFile::read_records(std::uint32_t first, std::uint32_t n, char* buf) const {
  if (first == 0 || first > count_) return 0;
  n = std::min(n, count_ - first + 1);
  std::uint64_t at = header_.header_length + std::uint64_t(first - 1) * header_.record_length;
  std::size_t got = 0;
  if (!pread_all(fd_, buf, std::size_t(n) * header_.record_length, at, &got)) io_fail("cannot read");
  return static_cast<std::uint32_t>(got / header_.record_length);
}

void DbfFile::pwrite_all(const void* data, std::size_t n, std::uint64_t at) {
  const auto* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(at + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      io_fail("cannot write");
    }
    done += static_cast<std::size_t>(r);
  }
}

void DbfFile::io_fail(const char* what) const { throw DbError(sys_message(path_, what)); }

void DbfFile::write_record(std::uint32_t recno, const char* buf) {
  if (recno == 0 || recno > count_)
    throw DbError(name() + ": write to record " + std::to_string(recno) + " beyond the table");
  std::uint64_t at = header_.header_length + std::uint64_t(recno - 1) * header_.record_length;
  pwrite_all(buf, header_.record_length, at);
  unsynced_ = true;
}

void DbfFile::write_records(std::uint32_t first, std::uint32_t n, const char* buf) {
  if (n == 0) return;
  if (first == 0 || first > count_ || n > count_ - first + 1)
    throw DbError(name() + ": write to records " + std::to_string(first) + ".." + std::to_string(first + n - 1) +
                  " beyond the table");
  std::uint64_t at = header_.header_length + std::uint64_t(first - 1) * header_.record_length;
  pwrite_all(buf, std::size_t(n) * header_.record_length, at);
  unsynced_ = true;
}

void DbfFile::start_sync() {
  // Only a head start: sync() reports any failure.
  if (unsynced_) (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void DbfFile::sync() {
  if (!unsynced_ && !folder_unsynced_) return;
  // The count is written through the shared mapping; on Linux the mapping
  // and the file share their pages, so this flushes the count as well.
  if (::fdatasync(fd_) != 0) io_fail("cannot write to disk");
  unsynced_ = false;
  folder_unsynced_ = false;
}

void DbfFile::write_count(std::uint32_t count) {
  // Through the shared mapping: the same page every other open reads, and
  // ordered after the record written before it.
  std::uint8_t b[kDateAndCountSize];
  encode_date_and_count(b, count, year_, month_, day_);
  std::memcpy(head_ + kDateAndCountOffset, b, 3);
  __atomic_store_n(reinterpret_cast<std::uint32_t*>(head_ + 4), count, __ATOMIC_RELEASE);
}

std::uint32_t DbfFile::append(const char* buf, bool lock) {
  // Appends are serialized by the table's write byte, which a commit holds
  // already (then this costs nothing). Under this open's file lock no
  // other open can append (it cannot lock the new record), so it is not
  // needed then.
  bool serialize = !locks_.file_locked();
  if (serialize) locks_.lock_write();
  struct Release {
    TableLocks& l;
    bool held;
    ~Release() {
      if (held) l.unlock_write();
    }
  } release{locks_, serialize};
  const std::uint32_t recno = prepare_append(buf, lock);
  if (recno == 0) return 0;
  try {
    pwrite_all(append_buf_.data(), append_buf_.size(), record_offset(recno));
  } catch (...) {
    cut_back(recno - 1);
    throw;
  }
  if (append_pause_hook_) append_pause_hook_();
  write_count(recno);
  count_ = recno;
  return recno;
}

std::uint32_t DbfFile::prepare_append(const char* buf, bool lock) {
  // Another open may have appended since we last looked; a count larger than
  // the file holds is a crash remnant and is repaired by this very write.
  std::uint32_t n = header_count();
  // The size is asked only when the count is not the one this open left:
  // a count larger than the file holds is a crash remnant of some writer.
  if (n != count_) n = std::min(n, whole_records());
  if (n == 0xFFFFFFFFu) throw DbError(name() + ": table is full");
  const std::uint32_t recno = n + 1;
  if (lock && !locks_.lock_record(recno)) {
    count_ = n;
    return 0;
  }
  append_buf_.resize(header_.record_length + 1);
  std::memcpy(append_buf_.data(), buf, header_.record_length);
  append_buf_[header_.record_length] = static_cast<char>(kEndOfFile);
  unsynced_ = true;
  return recno;
}

std::uint64_t DbfFile::record_offset(std::uint32_t recno) const {
  return header_.header_length + std::uint64_t(recno - 1) * header_.record_length;
}

void DbfFile::cut_back(std::uint32_t count) noexcept {
  // A write refused part way (no room left) may have put the first part of
  // a record past the end: nothing that is no record stays in the file.
  // Cutting frees room and the end marker goes where a byte was already,
  // so neither needs room of its own.
  const std::uint64_t end = record_offset(count + 1);
  const int saved = errno;
  if (::ftruncate(fd_, static_cast<off_t>(end + 1)) == 0) {
    const char eof = static_cast<char>(kEndOfFile);
    (void)::pwrite(fd_, &eof, 1, static_cast<off_t>(end));
  }
  errno = saved;
}

std::uint32_t DbfFile::start_append(const char* buf) {
  if (!appends_alone()) throw DbError(name() + ": an append handed over needs the file lock or an exclusive open");
  if (started_ != 0) throw DbError(name() + ": an append is still being written");
  const std::uint32_t recno = prepare_append(buf, true);
  write_behind::start(fd_, append_buf_.data(), append_buf_.size(), record_offset(recno));
  started_ = recno;
  return recno;
}

void DbfFile::finish_append() {
  if (started_ == 0) return;
  const std::uint32_t recno = std::exchange(started_, 0);
  if (const int err = write_behind::wait(); err != 0) {
    cut_back(recno - 1);
    errno = err;
    io_fail("cannot write");
  }
  if (append_pause_hook_) append_pause_hook_();
  write_count(recno);
  count_ = recno;
}

std::uint32_t DbfFile::stage_append(const char* buf) {
  if (!locks_.exclusive() && !locks_.file_locked())
    throw DbError(name() + ": bulk appends need the file lock or an exclusive open");
  if (staged_ == 0) {
    // Nobody else appends while the lock is held; a count larger than the
    // file holds is a crash remnant, repaired by the flush.
    std::uint32_t n = header_count();
    if (n != count_) n = std::min(n, whole_records());
    count_ = n;
  }
  if (count_ + std::uint64_t(staged_) >= 0xFFFFFFFFu) throw DbError(name() + ": table is full");
  stage_.insert(stage_.end(), buf, buf + header_.record_length);
  return count_ + ++staged_;
}

void DbfFile::flush_appends() {
  if (staged_ == 0) return;
  stage_.push_back(static_cast<char>(kEndOfFile));
  const std::uint64_t at = header_.header_length + std::uint64_t(count_) * header_.record_length;
  unsynced_ = true;
  try {
    pwrite_all(stage_.data(), stage_.size(), at);
  } catch (...) {
    // The old count stays; the records stay staged for the caller.
    stage_.pop_back();
    cut_back(count_);
    throw;
  }
  if (append_pause_hook_) append_pause_hook_();
  write_count(count_ + staged_);
  count_ += staged_;
  discard_staged();
}

void DbfFile::zap() {
  if (!exclusive()) throw DbError(name() + ": zap needs an exclusive open");
  write_count(0);
  // No view may reach past the cut.
  unmap_records();
  std::uint8_t eof = kEndOfFile;
  pwrite_all(&eof, 1, header_.header_length);
  unsynced_ = true;
  if (::ftruncate(fd_, static_cast<off_t>(header_.header_length + 1)) != 0) io_fail("cannot cut");
  count_ = 0;
}

void DbfFile::replace_with(const std::filesystem::path& replacement) {
  if (!exclusive()) throw DbError(name() + ": replacing needs an exclusive open");
  FdGuard nfd{::open(replacement.c_str(), O_RDWR | O_CLOEXEC)};
  if (nfd.fd < 0) throw DbError(sys_message(replacement, "cannot open"));
  // Lock the new file before it takes the name, so no other open slips in.
  TableLocks probe(nfd.fd, true);
  if (!probe.acquire_open_lock()) throw DbError(name() + ": replacement is in use");
  if (::rename(replacement.c_str(), path_.c_str()) != 0) io_fail("cannot replace");
  unsynced_ = true;
  folder_unsynced_ = true;
  unmap_records();
  unmap_header();
  ::close(fd_);
  fd_ = nfd.release();
  locks_.rebind(fd_);
  map_header();
  load_header();
}

void DbfFile::ensure_not_open(const std::filesystem::path& path) {
  int old = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (old < 0) return;
  FdGuard g{old};
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase;
  fl.l_len = 1;
  if (::fcntl(old, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK)
    throw TableInUse(path.filename().string() + ": cannot replace a table that is open");
}

void DbfFile::create_in(sys::MarkedTemp& temp, const std::vector<FieldSpec>& fields) {
  const std::filesystem::path& path = temp.target();
  int y, m, d;
  today(y, m, d);
  std::vector<std::uint8_t> header = build_header(fields, y, m, d, path.filename().string());
  header.push_back(kEndOfFile);
  if (!temp) {
    errno = temp.error().value();
    throw DbError(sys_message(path, "cannot create"));
  }
  std::size_t done = 0;
  while (done < header.size()) {
    const ssize_t r = ::pwrite(temp.fd(), header.data() + done, header.size() - done, static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw DbError(sys_message(path, "cannot write"));
    }
    done += static_cast<std::size_t>(r);
  }
}

void DbfFile::create(const std::filesystem::path& path, const std::vector<FieldSpec>& fields) {
  // Refuse to replace a table another open is using: its holder would keep
  // working on a file that no longer has a name.
  ensure_not_open(path);
  sys::MarkedTemp temp(path);
  create_in(temp, fields);
  if (const std::error_code ec = temp.put_in_place(true, false)) {
    errno = ec.value();
    throw DbError(sys_message(path, "cannot create"));
  }
}

}  // namespace pelora::db
