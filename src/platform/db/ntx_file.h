#pragma once
// The operating-system side of one open index file: the descriptor, a
// shared mapping of the whole file, the open-file-description locks and
// growth. Pages are read and written in place through the mapping, so a
// reader checks the header's change counter with one memory read and a
// writer changes a page without a system call; the kernel keeps all
// stations' mappings of the file coherent.
//
// The file only ever grows while open (a rebuild replaces it by rename),
// so anything below size() stays readable.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/ntx.h"

namespace pelora::db {

class NtxFile {
 public:
  // Opens and maps the file. The size must be a whole number of pages,
  // at least one.
  static NtxStatus open(const std::filesystem::path& path, bool read_only, std::unique_ptr<NtxFile>* out);
  ~NtxFile();
  NtxFile(const NtxFile&) = delete;
  NtxFile& operator=(const NtxFile&) = delete;

  // The mapping; bytes [0, size()) are the file. Pointers are invalidated
  // by refresh() and grow().
  const std::uint8_t* data() const { return map_; }
  // REQUIRES: opened read-write.
  std::uint8_t* wdata() { return map_; }
  std::uint64_t size() const { return size_; }

  // Picks up growth by other stations (stat, remap if needed). Returns
  // false when the system refuses.
  bool refresh();
  // Appends `pages` pages chained as a free list: each page's first four
  // bytes (little-endian) hold the offset of the next, the last one
  // `chain_to`. They are written with ordinary writes, so their blocks are
  // reserved (writing them through the mapping cannot fail later) and no
  // page is touched through the mapping before it is used.
  // REQUIRES: exclusive lock held. On failure the file keeps its size.
  NtxStatus grow(std::uint32_t pages, std::uint32_t chain_to);

  // fdatasync of the file; false when the system refuses.
  bool sync();
  // Starts writing the file's changed pages to the disk, without waiting.
  void start_sync();

  // Blocks until granted. Returns false when the system refuses.
  bool lock(bool exclusive);
  void unlock();

  // The change counter (odd while an update is in progress).
  std::uint64_t counter_acquire() const;
  std::uint64_t counter_relaxed() const;
  // REQUIRES: exclusive lock held; opened read-write.
  void store_counter(std::uint64_t value);
  bool superseded() const;

  dev_t device() const { return dev_; }
  ino_t inode() const { return ino_; }
  const std::string& name() const { return name_; }
  // "index file NAME: what" for status messages.
  std::string message(const std::string& what) const;
  NtxStatus error(NtxCode code, const std::string& what) const { return NtxStatus(code, message(what)); }
  NtxStatus sys_error(const std::string& what) const;  // appends strerror(errno)

 private:
  NtxFile() = default;
  bool map_to(std::uint64_t capacity);

  int fd_ = -1;
  bool read_only_ = false;
  std::uint8_t* map_ = nullptr;
  std::uint64_t capacity_ = 0;  // bytes mapped (may run past the end of the file)
  std::uint64_t size_ = 0;      // file size last seen
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::string name_;
};

}  // namespace pelora::db
