#include "platform/sys/checked_copy.h"
#include "platform/sys/fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pelora::sys {

namespace {

constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kP4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kP5 = 0x27D4EB2F165667C5ULL;

constexpr std::size_t kBuffer = std::size_t{1} << 20;
// A copy goes in pieces small enough to stay in the processor's cache
// between their write and their read-back, and is handed to the disk in
// runs of a few megabytes.
constexpr std::size_t kPiece = std::size_t{256} << 10;
constexpr off_t kHandOver = off_t{8} << 20;

std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

std::uint64_t load64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

std::uint64_t round(std::uint64_t acc, std::uint64_t input) {
  acc += input * kP2;
  acc = rotl(acc, 31);
  return acc * kP1;
}

std::uint64_t merge(std::uint64_t acc, std::uint64_t lane) {
  acc ^= round(0, lane);
  return acc * kP1 + kP4;
}

// Reads up to `size` bytes at the file position; -1 with errno on failure.
ssize_t read_some(int fd, unsigned char* buf, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buf, size);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

// Reads exactly `size` bytes at `at`; false with errno on failure (a file
// shorter than that sets EIO).
bool pread_all(int fd, unsigned char* buf, std::size_t size, off_t at) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = ::pread(fd, buf + done, size - done, at + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// Has the disk start writing a range of the file without waiting for it.
// Only a head start: whether it worked or not, the flush that the copy's
// user waits for (fdatasync) writes what is left and reports any failure.
void start_writing(int fd, off_t from, off_t size) {
  (void)::sync_file_range(fd, from, size, SYNC_FILE_RANGE_WRITE);
}

// Size and checksum of what is left to read from `fd`.
std::optional<FileSum> sum_of(int fd, std::vector<unsigned char>& buf, std::error_code& ec) {
  Checksum sum;
  FileSum out;
  for (;;) {
    const ssize_t got = read_some(fd, buf.data(), buf.size());
    if (got < 0) {
      ec = last_error();
      return std::nullopt;
    }
    if (got == 0) break;
    sum.update(buf.data(), static_cast<std::size_t>(got));
    out.size += static_cast<std::uintmax_t>(got);
  }
  out.sum = sum.value();
  return out;
}

}  // namespace

Checksum::Checksum() : lane_{kP1 + kP2, kP2, 0, 0 - kP1} {}

void Checksum::stripe(const unsigned char* p) {
  lane_[0] = round(lane_[0], load64(p));
  lane_[1] = round(lane_[1], load64(p + 8));
  lane_[2] = round(lane_[2], load64(p + 16));
  lane_[3] = round(lane_[3], load64(p + 24));
}

void Checksum::update(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  total_ += size;
  if (pending_size_ > 0) {
    const std::size_t take = std::min(size, 32 - pending_size_);
    std::memcpy(pending_ + pending_size_, p, take);
    pending_size_ += take;
    p += take;
    size -= take;
    if (pending_size_ < 32) return;
    stripe(pending_);
    pending_size_ = 0;
  }
  for (; size >= 32; p += 32, size -= 32) stripe(p);
  std::memcpy(pending_, p, size);
  pending_size_ = size;
}

std::uint64_t Checksum::value() const {
  std::uint64_t h = rotl(lane_[0], 1) + rotl(lane_[1], 7) + rotl(lane_[2], 12) + rotl(lane_[3], 18);
  for (const std::uint64_t lane : lane_) h = merge(h, lane);
  h += total_;
  const unsigned char* p = pending_;
  std::size_t n = pending_size_;
  for (; n >= 8; p += 8, n -= 8) h = rotl(h ^ round(0, load64(p)), 27) * kP1 + kP4;
  for (; n > 0; ++p, --n) h = rotl(h ^ (*p * kP5), 11) * kP1;
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  h ^= h >> 32;
  return h;
}

std::string sum_hex(std::uint64_t sum) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, sum >>= 4) s[static_cast<std::size_t>(i)] = kDigits[sum & 15];
  return s;
}

std::optional<std::uint64_t> parse_sum_hex(std::string_view text) {
  if (text.size() != 16) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return std::nullopt;
    v = (v << 4) | static_cast<std::uint64_t>(d);
  }
  return v;
}

std::optional<FileSum> file_sum(const fs::path& p, std::error_code& ec) {
  Fd in(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    ec = last_error();
    return std::nullopt;
  }
  std::vector<unsigned char> buf(kBuffer);
  return sum_of(in.get(), buf, ec);
}

CheckedCopy copy_checked(const fs::path& from, const fs::path& to, CopyFlush flush) {
  CheckedCopy r;
  r.at_source = true;
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    r.error = last_error();
    return r;
  }
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) {
    r.error = last_error();
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.error = std::make_error_code(std::errc::invalid_argument);
    return r;
  }
  r.at_source = false;
  // An existing file is written over, not emptied: emptying would free its
  // blocks only for the copy to allocate as many again.
  Fd out(::open(to.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (out.get() < 0 && errno == EACCES && ::unlink(to.c_str()) == 0)
    out.reset(::open(to.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));  // a read-only leftover
  if (out.get() < 0) {
    r.error = last_error();
    return r;
  }
  auto fail = [&](std::error_code ec) {
    out.close();
    ::unlink(to.c_str());
    r.error = ec;
    return r;
  };
  // Each piece is read back while it and the source's bytes are still in
  // the processor's cache, and compared with them, and every few megabytes
  // the disk is told to start writing what is done, so that the final
  // flush finds little left to write.
  std::vector<unsigned char> buf(2 * kPiece);
  unsigned char* const piece = buf.data();
  unsigned char* const back = buf.data() + kPiece;
  Checksum sum;
  off_t written = 0, handed = 0;
  for (;;) {
    const ssize_t got = read_some(in.get(), piece, kPiece);
    if (got < 0) {
      const std::error_code ec = last_error();
      r.at_source = true;
      return fail(ec);
    }
    if (got == 0) break;
    const auto n = static_cast<std::size_t>(got);
    sum.update(piece, n);
    if (!write_all(out.get(), piece, n)) return fail(last_error());
    if (!pread_all(out.get(), back, n, written)) return fail(last_error());
    if (std::memcmp(piece, back, n) != 0) return fail(std::make_error_code(std::errc::io_error));
    written += got;
    if (written - handed >= kHandOver) {
      start_writing(out.get(), handed, written - handed);
      handed = written;
    }
  }
  r.source.size = static_cast<std::uintmax_t>(written);
  r.source.sum = sum.value();
  // The read-back went by the bytes written; the file itself must hold
  // exactly those, without the tail of a longer file written over.
  struct stat copied {};
  if (::fstat(out.get(), &copied) != 0) return fail(last_error());
  if (copied.st_size > written) {
    if (::ftruncate(out.get(), written) != 0 || ::fstat(out.get(), &copied) != 0) return fail(last_error());
  }
  if (copied.st_size != written) return fail(std::make_error_code(std::errc::io_error));
  if (::fchmod(out.get(), st.st_mode & 07777) != 0) return fail(last_error());
  if (flush == CopyFlush::OnDisk) {
    if (::fdatasync(out.get()) != 0) return fail(last_error());
  } else if (written > handed) {
    start_writing(out.get(), handed, written - handed);
  }
  if (out.close() != 0) return fail(last_error());
  return r;
}

std::error_code put_in_place(const fs::path& copy, const fs::path& target) {
  if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) return {};
  // Nothing to swap with yet, or a file system that cannot swap.
  if (::rename(copy.c_str(), target.c_str()) == 0) return {};
  return last_error();
}

std::error_code sync_file(const fs::path& p) {
  Fd f(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.get() < 0) return last_error();
  if (::fdatasync(f.get()) != 0) return last_error();
  return {};
}

std::error_code sync_directory(const fs::path& dir) {
  Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.get() < 0) return last_error();
  if (::fsync(d.get()) != 0) return last_error();
  return {};
}

}  // namespace pelora::sys
