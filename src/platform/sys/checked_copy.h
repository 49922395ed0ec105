#pragma once
// Copies that are proven before anyone relies on them: a 64-bit checksum of
// file contents, and a copy that is read back, compared byte for byte with
// what was read from the source, and flushed to disk. Backup, restore and
// archive delete or replace files only on the strength of such a copy.
//
// The checksum guards against truncated, torn or changed copies, not
// against a deliberate forgery; it is taken of the source while copying
// (about the speed of memory), so a checked copy costs little more than a
// plain one. The disk is the slow part: the copy is handed to it
// piece by piece while the rest is still being copied, and a caller with
// many files waits for the disk once, after the last copy (CopyFlush). A
// caller that makes the same copies again and again (a backup) keeps the
// files it replaces and writes the next copies over them (put_in_place):
// a file system frees and allocates the blocks of a large file slowly.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace pelora::sys {

namespace fs = std::filesystem;

// Streaming 64-bit checksum: the same bytes give the same value however
// they are split into update() calls.
class Checksum {
 public:
  Checksum();
  void update(const void* data, std::size_t size);
  // The checksum of everything given so far (the object stays usable).
  std::uint64_t value() const;

 private:
  void stripe(const unsigned char* p);

  std::uint64_t lane_[4];
  unsigned char pending_[32];
  std::size_t pending_size_ = 0;
  std::uint64_t total_ = 0;
};

// Size and checksum of a file's contents.
struct FileSum {
  std::uintmax_t size = 0;
  std::uint64_t sum = 0;
  bool operator==(const FileSum&) const = default;
};

// The checksum as 16 lower-case hex digits, and back (nullopt for anything
// else).
std::string sum_hex(std::uint64_t sum);
std::optional<std::uint64_t> parse_sum_hex(std::string_view text);

// Reads the whole file; nullopt (with `ec` set) when it cannot be read.
std::optional<FileSum> file_sum(const fs::path& p, std::error_code& ec);

struct CheckedCopy {
  FileSum source;         // what was read from the source
  std::error_code error;  // empty when the copy is on disk and reads back equal
  bool at_source = false;  // the error is the source's (opening or reading it), not the copy's
  bool ok() const { return !error; }
};

// What copy_checked leaves to the caller: nothing (the copy is on disk when
// it returns), or the wait for the disk (its writing is under way; the
// caller calls sync_file on the copy before relying on it, so that the
// disk writes one copy while the next is made).
enum class CopyFlush { OnDisk, Started };

// Copies `from` into `to` (with the source's permission bits), reading
// each piece back as it is written, and flushes it to disk as `flush` says.
// An existing `to` is written over in place and cut to the copy's size:
// its blocks are reused, so the file system neither allocates new ones nor
// frees the old (see put_in_place). When the copy does not read back
// byte for byte the error is std::errc::io_error; on any error `to` is
// removed. `to` is never renamed: the caller puts it in place once every
// copy it needs is proven and on disk, and syncs its folder
// (sync_directory).
CheckedCopy copy_checked(const fs::path& from, const fs::path& to, CopyFlush flush = CopyFlush::OnDisk);

// Gives the proven copy `copy` the name `target` by rename. An existing
// `target` is swapped with it in one step and so stays, under the name
// `copy`, for the next copy_checked to write over; where the file system
// cannot swap two names, `target` is replaced (and freed). REQUIRES:
// `copy` and `target` on one file system.
std::error_code put_in_place(const fs::path& copy, const fs::path& target);

// Waits until a file's contents are on disk (fdatasync).
std::error_code sync_file(const fs::path& p);

// Flushes a folder's entries (renames, new and deleted names) to disk.
std::error_code sync_directory(const fs::path& dir);

}  // namespace pelora::sys
