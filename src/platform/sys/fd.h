#pragma once
// A file descriptor closed when it goes out of scope (the sys layer's own
// helper; callers outside it use the layer's functions, not descriptors).

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <system_error>

namespace pelora::sys {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now; the result of close(2) (0 when nothing was open).
  int close() {
    const int r = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return r;
  }
  // Closes what is held and takes `fd`.
  void reset(int fd = -1) {
    close();
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// The error of the last failed system call.
inline std::error_code last_error() { return {errno, std::generic_category()}; }

// Writes all of `data` to `fd`, again after an interrupted write; false with
// errno set when it cannot.
inline bool write_all(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t put = ::write(fd, bytes + done, size - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace pelora::sys
