#include "platform/sys/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/sys/byte_locks.h"
#include "platform/sys/fd.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"

namespace pelora::sys {

namespace {

// The part of a temporary name after the file's own name and its dot:
// "<digits>.XXXXXX", or "pack".
bool is_temporary_suffix(std::string_view rest) {
  if (rest == "pack") return true;
  const std::size_t dot = rest.find('.');
  return dot != std::string_view::npos && text::is_digits(rest.substr(0, dot)) && rest.size() - dot - 1 == 6;
}

bool lock_writing_mark(int fd, short type) { return ofd_lock(fd, type, kWritingMark, 1); }

}  // namespace

bool mark_as_writing(int fd) { return lock_writing_mark(fd, F_WRLCK); }

int create_marked_temp(const std::filesystem::path& target, std::filesystem::path* path) {
  // Between mkstemp and the lock the file stands unmarked; a sweep that
  // removed it in that moment is noticed (the name no longer leads to the
  // file) and a new one is made.
  for (int tries = 0; tries < 8; ++tries) {
    std::string tmp = target.string() + "." + std::to_string(::getpid()) + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat own {}, named {};
    if (mark_as_writing(fd) && ::fstat(fd, &own) == 0 && ::stat(tmp.c_str(), &named) == 0 &&
        own.st_ino == named.st_ino && own.st_dev == named.st_dev) {
      *path = tmp;
      return fd;
    }
    const int e = errno;
    ::close(fd);
    errno = e;
  }
  errno = EAGAIN;
  return -1;
}

bool is_temporary_name(std::string_view name) {
  // "<name>.pack" or "<name>.<digits>.XXXXXX", with a name before it.
  if (name.size() > 5 && name.substr(name.size() - 5) == ".pack") return true;
  const std::size_t last = name.rfind('.');
  if (last == std::string_view::npos || last == 0) return false;
  const std::size_t before = name.rfind('.', last - 1);
  if (before == std::string_view::npos || before == 0) return false;
  return is_temporary_suffix(name.substr(before + 1));
}

bool remove_if_abandoned(const std::filesystem::path& path) {
  // Read-only is enough to test a write lock, and a leftover of another
  // user's station may not be writable by this one; removing it needs only
  // the folder.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool removed = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lock_writing_mark(fd, F_RDLCK)) {
    // Nobody writes it. A writer that finished renamed it to its final name
    // while it still held the mark, so the name is gone or is still this file.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && named.st_ino == st.st_ino && named.st_dev == st.st_dev)
      removed = ::unlink(path.c_str()) == 0;
  }
  ::close(fd);
  return removed;
}

int remove_abandoned_temps_of(const std::filesystem::path& target) {
  const std::string name = target.filename().string();
  std::error_code ec;
  int removed = 0;
  std::filesystem::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.size() <= name.size() + 1 || n.compare(0, name.size(), name) != 0 || n[name.size()] != '.') continue;
    if (is_temporary_suffix(std::string_view(n).substr(name.size() + 1)) && remove_if_abandoned(it->path()))
      ++removed;
  }
  return removed;
}

int remove_abandoned_files(const std::filesystem::path& dir) {
  std::error_code ec;
  int removed = 0;
  std::filesystem::directory_iterator it(dir, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    if (is_temporary_name(it->path().filename().string()) && remove_if_abandoned(it->path())) ++removed;
  return removed;
}

// ---- MarkedTemp -------------------------------------------------------------------

MarkedTemp::MarkedTemp(std::filesystem::path target) : target_(std::move(target)) {
  fd_ = create_marked_temp(target_, &path_);
  if (fd_ < 0) {
    error_ = last_error();
    return;
  }
  if (!keep_mode_and_group(fd_, target_)) {
    error_ = last_error();
    discard();
  }
}

MarkedTemp::MarkedTemp(MarkedTemp&& other) noexcept
    : target_(std::move(other.target_)),
      path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      placed_(other.placed_),
      error_(other.error_) {}

MarkedTemp::~MarkedTemp() { discard(); }

void MarkedTemp::discard() {
  if (fd_ < 0) return;
  // Unlinked while the mark is held: a sweep never removes a file of the
  // same name that another writer made since.
  if (!placed_) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

std::error_code MarkedTemp::write(std::string_view bytes) {
  if (fd_ < 0) return error_ ? error_ : std::make_error_code(std::errc::bad_file_descriptor);
  return write_all(fd_, bytes.data(), bytes.size()) ? std::error_code() : last_error();
}

std::error_code MarkedTemp::put_in_place(bool replace, bool sync) {
  if (fd_ < 0) return error_ ? error_ : std::make_error_code(std::errc::bad_file_descriptor);
  std::error_code ec;
  if (sync && ::fsync(fd_) != 0) ec = last_error();
  if (!ec) ec = rename_file(path_, target_, replace);
  if (ec) {
    error_ = ec;
  } else {
    placed_ = true;
  }
  discard();
  return ec;
}

}  // namespace pelora::sys
