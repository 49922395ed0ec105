#pragma once
// Other workstations as forked processes. run_in_processes() runs the same
// work in several processes at once and tells whether every one of them
// finished with exit code 0; spawn() starts one child that runs beside the
// test's own station, and a Pipe steps the two in turn. The work returns
// the exit code; an exception in it counts as a failure. Children end with
// _exit, so nothing of the parent's test state runs twice.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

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
// when it throws). Returns the child's id (< 0 when the fork failed).
pid_t spawn(const std::function<int()>& body);

// Waits for the child: its exit code, or minus the signal that ended it.
int exit_code(pid_t pid);

// `work` gets the process number 0..n-1 and returns its exit code.
// False when a fork failed or any process did not exit with 0.
bool run_in_processes(int n, const std::function<int(int)>& work);

// How long a station refused by another goes on trying, as a clerk would:
// a moment's pause between tries, for up to `limit` of real time. The test
// stations' clocks are virtual, so their own lock waits pass at once; a
// count of tries alone is used up in a blink on a busy machine while the
// other station is not even scheduled.
//
//   Patience patience;
//   do { if (try_it()) return 0; } while (patience.again());
class Patience {
 public:
  explicit Patience(std::chrono::milliseconds limit = std::chrono::minutes(1),
                    std::chrono::milliseconds pause = std::chrono::milliseconds(2))
      : until_(std::chrono::steady_clock::now() + limit), pause_(pause) {}
  // Pauses; false (without pausing) once the limit has passed.
  bool again() const {
    if (std::chrono::steady_clock::now() >= until_) return false;
    std::this_thread::sleep_for(pause_);
    return true;
  }

 private:
  std::chrono::steady_clock::time_point until_;
  std::chrono::milliseconds pause_;
};

}  // namespace pelora::testing
