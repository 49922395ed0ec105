#include "platform/db/table_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>

#include "platform/db/table_locks.h"
#include "platform/sys/fd.h"

namespace pelora::db {

namespace {

// A small table comes in with the first read, header and records together.
constexpr std::size_t kFirstRead = 64 * 1024;

// Reads from `at` until `buf` holds `want` bytes or the file ends; the bytes
// held then, or -1 on a read error.
std::int64_t read_into(int fd, std::vector<char>& buf, std::size_t at, std::size_t want) {
  buf.resize(want);
  std::size_t done = at;
  while (done < want) {
    const ssize_t r = ::pread(fd, buf.data() + done, want - done, static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  buf.resize(done);
  return static_cast<std::int64_t>(done);
}

}  // namespace

OpenResult read_table(const std::filesystem::path& path, TableRead& out) {
  out.header_ = {};
  out.bytes_.clear();
  const std::string name = path.filename().string();
  auto failed = [&](OpenStatus s, std::string message) {
    out.header_ = {};
    out.bytes_.clear();
    return OpenResult{s, std::move(message)};
  };
  auto sys_failed = [&](const char* what) {
    return failed(OpenStatus::IoError, name + ": " + what + ": " + std::strerror(errno));
  };
  sys::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return failed(OpenStatus::NotFound, name + ": table not found");
    return sys_failed("cannot open");
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return failed(OpenStatus::BadTable, name + ": not a valid table: not a file");
  try {
    TableLocks locks(fd.get(), false);
    if (!locks.acquire_open_lock()) return failed(OpenStatus::InUse, name + ": table is in exclusive use");
  } catch (const DbError& e) {
    return failed(OpenStatus::IoError, e.what());
  }
  // The lock lives as long as the descriptor: closing it ends the read.

  const auto size = static_cast<std::uint64_t>(st.st_size);
  std::int64_t got = read_into(fd.get(), out.bytes_, 0, static_cast<std::size_t>(std::min<std::uint64_t>(size, kFirstRead)));
  if (got < 0) return sys_failed("cannot read");
  if (static_cast<std::size_t>(got) < kTableHeaderSize)
    return failed(OpenStatus::BadTable, name + ": not a valid table: file too short");
  const auto* first = reinterpret_cast<const std::uint8_t*>(out.bytes_.data());
  const std::uint32_t hlen = header_length_of({first, kTableHeaderSize});
  if (static_cast<std::size_t>(got) < hlen) {
    got = read_into(fd.get(), out.bytes_, static_cast<std::size_t>(got), hlen);
    if (got < 0) return sys_failed("cannot read");
  }
  try {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.bytes_.data());
    out.header_ = parse_header({bytes, std::min<std::size_t>(static_cast<std::size_t>(got), hlen)}, size, name);
  } catch (const DbError& e) {
    return failed(OpenStatus::BadTable, e.what());
  }
  const std::uint64_t len = out.header_.record_length;
  // A count beyond what the file holds is a crash remnant: what is there.
  const std::uint64_t whole = size > hlen ? (size - hlen) / len : 0;
  std::uint64_t count = std::min<std::uint64_t>(out.header_.record_count, whole);
  const std::uint64_t want = hlen + count * len;
  if (static_cast<std::uint64_t>(got) < want) {
    got = read_into(fd.get(), out.bytes_, static_cast<std::size_t>(got), static_cast<std::size_t>(want));
    if (got < 0) return sys_failed("cannot read");
  }
  // Cut short meanwhile (zapped between the look at its size and the open
  // lock): only the whole records read.
  const auto held = static_cast<std::uint64_t>(got);
  count = std::min<std::uint64_t>(count, held > hlen ? (held - hlen) / len : 0);
  out.header_.record_count = static_cast<std::uint32_t>(count);
  return {};
}

}  // namespace pelora::db
