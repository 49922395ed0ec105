#pragma once
// A file descriptor closed when it goes out of scope (the sys layer's own
// helper; callers outside it use the layer's functions, not descriptors).

#include <unistd.h>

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

}  // namespace pelora::sys
