#pragma once
// Another station as a child process: a forked body whose return value is
// its exit code, and a one-byte channel to step parent and child in turn.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelora::testing {

// A one-byte message channel between parent and child.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void send(char c = 'x') { EXPECT_EQ(::write(fd[1], &c, 1), 1); }
  // Whether a byte is waiting (or the other side is gone), without reading it.
  bool ready(int timeout_ms = 0) {
    pollfd p{fd[0], POLLIN, 0};
    return ::poll(&p, 1, timeout_ms) > 0;
  }
  // The next byte; 0 when the other side is gone.
  char wait() {
    char c = 0;
    if (::read(fd[0], &c, 1) != 1) return 0;
    return c;
  }
  int fd[2];
};

// Runs `body` in a child process; its return value is the exit code (99
// when it throws).
template <class F>
pid_t spawn(F body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 1;
    try {
      rc = body();
    } catch (...) {
      rc = 99;
    }
    ::_exit(rc);
  }
  return pid;
}

// Waits for the child: its exit code, or minus the signal that ended it.
inline int exit_code(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace pelora::testing
