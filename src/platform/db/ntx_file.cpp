#include "platform/db/ntx_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/db/ntx_format.h"

namespace pelora::db {

static_assert(std::endian::native == std::endian::little,
              "the change counter is read in place as a little-endian word");

namespace {

constexpr std::uint64_t kMinCapacity = 256 * 1024;
constexpr std::uint64_t kMemoryPage = 4096;

std::uint64_t round_up_to_step(std::uint64_t n, std::uint64_t to) { return (n + to - 1) / to * to; }

}  // namespace

NtxStatus NtxFile::open(const std::filesystem::path& path, bool read_only, std::unique_ptr<NtxFile>* out) {
  std::unique_ptr<NtxFile> f(new NtxFile);
  f->name_ = path.string();
  f->read_only_ = read_only;
  f->fd_ = ::open(path.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (f->fd_ < 0) {
    if (errno == ENOENT) return f->error(NtxCode::NotFound, "no such file");
    return f->sys_error("cannot open");
  }
  struct stat st;
  if (::fstat(f->fd_, &st) != 0) return f->sys_error("cannot read its size");
  if (!S_ISREG(st.st_mode)) return f->error(NtxCode::Malformed, "not a regular file");
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size < ntx::kPageSize || size % ntx::kPageSize != 0)
    return f->error(NtxCode::Malformed, "not an index file: size " + std::to_string(size) + " is not a whole number of 1024-byte pages");
  if (size > (std::uint64_t{1} << 32))
    return f->error(NtxCode::Malformed, "larger than an index file can be");
  f->dev_ = st.st_dev;
  f->ino_ = st.st_ino;
  if (!f->map_to(std::max(kMinCapacity, round_up_to_step(size + size / 2, 64 * 1024))))
    return f->sys_error("cannot map");
  f->size_ = size;
  *out = std::move(f);
  return {};
}

NtxFile::~NtxFile() {
  if (map_ != nullptr) ::munmap(map_, capacity_);
  if (fd_ >= 0) ::close(fd_);
}

bool NtxFile::map_to(std::uint64_t capacity) {
  const int prot = read_only_ ? PROT_READ : (PROT_READ | PROT_WRITE);
  void* p;
  if (map_ == nullptr)
    p = ::mmap(nullptr, capacity, prot, MAP_SHARED, fd_, 0);
  else
    p = ::mremap(map_, capacity_, capacity, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) return false;
  map_ = static_cast<std::uint8_t*>(p);
  capacity_ = capacity;
  return true;
}

bool NtxFile::refresh() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return false;
  // Only whole pages count; a file cut short under us is not followed.
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size) / ntx::kPageSize * ntx::kPageSize;
  if (size <= size_) return true;
  if (size > capacity_ && !map_to(round_up_to_step(size + size / 2, 64 * 1024))) return false;
  size_ = size;
  return true;
}

NtxStatus NtxFile::grow(std::uint32_t pages, std::uint32_t chain_to) {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return sys_error("cannot read its size");
  const auto old_size = static_cast<std::uint64_t>(st.st_size);
  if (old_size % ntx::kPageSize != 0) return error(NtxCode::Malformed, "size is not a whole number of pages");
  const std::uint64_t new_size = old_size + std::uint64_t{pages} * ntx::kPageSize;
  if (new_size > (std::uint64_t{1} << 32) - ntx::kPageSize) return error(NtxCode::IoError, "index file full (4 GB)");
  // Written, not merely allocated: a store through the mapping into space
  // the file system set aside without writing (fallocate) costs a block
  // conversion and a fault per page, which made growth the larger part of
  // a run of appends. A full disk still fails here, before any page is used.
  constexpr std::uint32_t kChunk = 64;
  std::vector<std::uint8_t> buf(std::size_t{kChunk} * ntx::kPageSize, 0);
  for (std::uint32_t k = 0; k < pages; k += kChunk) {
    const std::uint32_t n = std::min(kChunk, pages - k);
    for (std::uint32_t j = 0; j < n; ++j) {
      const std::uint64_t here = old_size + std::uint64_t{k + j} * ntx::kPageSize;
      const std::uint32_t next = k + j + 1 < pages ? static_cast<std::uint32_t>(here + ntx::kPageSize) : chain_to;
      ntx::wr32(buf.data() + std::size_t{j} * ntx::kPageSize, next);
    }
    std::size_t done = 0;
    const std::size_t len = std::size_t{n} * ntx::kPageSize;
    const std::uint64_t at = old_size + std::uint64_t{k} * ntx::kPageSize;
    while (done < len) {
      const ssize_t w = ::pwrite(fd_, buf.data() + done, len - done, static_cast<off_t>(at + done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        const int err = w < 0 ? errno : ENOSPC;
        if (::ftruncate(fd_, static_cast<off_t>(old_size)) != 0) { /* nothing more to do */ }
        errno = err;
        return sys_error("cannot grow");
      }
      done += static_cast<std::size_t>(w);
    }
  }
  if (new_size > capacity_ && !map_to(round_up_to_step(new_size + new_size / 2, 64 * 1024))) return sys_error("cannot map");
  size_ = new_size;
  // The new pages are taken one by one and filled through the mapping; the
  // first store into each would cost a write fault of its own (dear on
  // virtual machines). They are dirty in the page cache already, so map
  // them writable now, all in one call. Only a speed-up: an older kernel
  // that does not know the request leaves the faults to the stores.
  // (Whole memory pages only: the page holding the old end may be clean.)
  const std::uint64_t from = round_up_to_step(old_size, kMemoryPage);
  if (from < new_size) ::madvise(map_ + from, new_size - from, MADV_POPULATE_WRITE);
  return {};
}

bool NtxFile::lock(bool exclusive) {
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = ntx::kLockOffset;
  fl.l_len = 1;
  while (::fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void NtxFile::unlock() {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = ntx::kLockOffset;
  fl.l_len = 1;
  ::fcntl(fd_, F_OFD_SETLK, &fl);
}

std::uint64_t NtxFile::counter_acquire() const {
  return __atomic_load_n(reinterpret_cast<const std::uint64_t*>(map_ + ntx::kOffCounter), __ATOMIC_ACQUIRE);
}

std::uint64_t NtxFile::counter_relaxed() const {
  return __atomic_load_n(reinterpret_cast<const std::uint64_t*>(map_ + ntx::kOffCounter), __ATOMIC_RELAXED);
}

void NtxFile::store_counter(std::uint64_t value) {
  // Release: an odd value is visible before any page changes that follow,
  // and every page change before the even value that ends the update.
  __atomic_store_n(reinterpret_cast<std::uint64_t*>(map_ + ntx::kOffCounter), value, __ATOMIC_RELEASE);
  __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

bool NtxFile::superseded() const {
  return __atomic_load_n(map_ + ntx::kOffSuperseded, __ATOMIC_RELAXED) != 0;
}

std::string NtxFile::message(const std::string& what) const { return "index file " + name_ + ": " + what; }

NtxStatus NtxFile::sys_error(const std::string& what) const {
  const int e = errno;
  return NtxStatus(NtxCode::IoError, message(what + ": " + std::strerror(e)));
}

bool NtxFile::sync() { return ::fdatasync(fd_) == 0; }

void NtxFile::start_sync() {
  // Only a head start: sync() reports any failure.
  (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

}  // namespace pelora::db
