/*
 * Runs a station's work in a forked child that counts its crash points and is killed, or halted,
 * at the n-th one, for n = 1, 2, ... until a child gets to its end. arm() sets the countdown to n
 * and makes count_down the areas' crash hook; count_down either raises SIGKILL or, when the child
 * holds a pipe's write end, sends one byte there and pauses for good. station_ended() reads how
 * the child ended, calls the test's check and decides whether the walk goes on.
 * stop_at_each_point() waits for that byte so the test can set another station against the halted
 * one, which another_station_waits() does in a second child.
 */
#include "support/kill_points.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "support/files.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace pelora::testing {

namespace {

// The child's countdown (one per process: a child arms one station).
int g_countdown = 0;
// Where a stopped child says so (-1: it is killed instead).
int g_stopped_fd = -1;

void count_down(db::CrashPoint) {
  // Zero or less means not armed or already fired; otherwise only the n-th call brings the count
  // to zero. For n = 3, calls 1 and 2 leave 2 and 1, the third reaches 0 and fires, and later
  // calls see 0 and return.
  if (g_countdown <= 0 || --g_countdown != 0) return;
  if (g_stopped_fd < 0) ::raise(SIGKILL);
  const char c = 's';
  [[maybe_unused]] const ssize_t n = ::write(g_stopped_fd, &c, 1);
  // The halted process keeps its locks and open files until the test's SIGKILL ends it.
  for (;;) ::pause();
}

}  // namespace

void KillSwitch::arm(db::WorkAreas& areas) {
  g_countdown = n_;
  // A kill switch resets the fd so count_down raises SIGKILL; a stop switch keeps the fd the child
  // set before constructing it.
  if (!stop_) g_stopped_fd = -1;
  areas.set_crash_hook(&count_down);
}

namespace {

// The end of the station of crash point `n`, checked: the number the run
// ends with (the last point reached), or none to go on with the next.
std::optional<int> station_ended(pid_t pid, int n, const std::function<void(int n, bool killed)>& check) {
  const int code = exit_code(pid);
  // Any end other than exit 0 or SIGKILL fails the test and ends the walk at n.
  if (code != 0 && code != -SIGKILL) {
    ADD_FAILURE() << "the station ended with " << code;
    return n;
  }
  const bool killed = code == -SIGKILL;
  check(n, killed);
  if (::testing::Test::HasFatalFailure()) return n;
  // Exit 0 means the run made fewer than n crash points, so a whole run has n - 1: a clean exit at
  // n = 5 gives 4.
  if (!killed) return n - 1;
  return std::nullopt;
}

}  // namespace

int kill_at_each_point(const std::function<void(int n)>& setup, const std::function<int(KillSwitch&)>& child,
                       const std::function<void(int n, bool killed)>& check, int limit) {
  for (int n = 1; n <= limit; ++n) {
    SCOPED_TRACE("killed at crash point " + std::to_string(n));
    setup(n);
    const pid_t pid = spawn([&] {
      KillSwitch kill(n);
      return child(kill);
    });
    // The loop goes on only when the child was killed.
    if (const std::optional<int> last = station_ended(pid, n, check)) return *last;
  }
  ADD_FAILURE() << "the run never got to its end";
  return limit;
}

int stop_at_each_point(const std::function<void(int n)>& setup, const std::function<int(KillSwitch&)>& child,
                       const std::function<void(int n, const std::function<void()>& kill)>& meanwhile,
                       const std::function<void(int n, bool killed)>& check, int limit) {
  for (int n = 1; n <= limit; ++n) {
    SCOPED_TRACE("stopped at crash point " + std::to_string(n));
    setup(n);
    int fds[2];
    if (::pipe(fds) != 0) {
      ADD_FAILURE() << "no pipe";
      return n;
    }
    const pid_t pid = spawn([&] {
      ::close(fds[0]);
      // Set before the switch is armed, so count_down writes to the pipe instead of killing.
      g_stopped_fd = fds[1];
      KillSwitch kill(n, true);
      return child(kill);
    });
    ::close(fds[1]);
    // Stopped (a byte), or at its end (the pipe closes with the process).
    char c = 0;
    // The parent closed its write end, so read() returns 0 once the child ends without stopping
    // rather than blocking forever.
    const bool stopped = ::read(fds[0], &c, 1) == 1;
    ::close(fds[0]);
    if (stopped) meanwhile(n, [pid] { ::kill(pid, SIGKILL); });
    if (const std::optional<int> last = station_ended(pid, n, check)) return *last;
  }
  ADD_FAILURE() << "the run never got to its end";
  return limit;
}

bool another_station_waits(const std::function<Try()>& station, const std::function<void()>& kill) {
  const TempDir out;
  const std::filesystem::path said = out / "why.txt";
  Pipe refused;
  const pid_t other = spawn([&] {
    std::string why;
    try {
      // The child reports a failure only through the file and its exit code 4, since it shares
      // nothing else with the test.
      const Try attempt = station();
      const Patience patience;
      for (bool first = true;; first = false) {
        const Attempt a = attempt(why);
        if (a == Attempt::Done) return 0;
        if (a == Attempt::Failed) break;
        // The refused byte goes only once, after the first refusal.
        if (first) refused.send();
        if (!patience.again()) {
          why = "never got its locks";
          break;
        }
      }
    } catch (const std::exception& e) {
      why = e.what();
    }
    std::ofstream(said) << why;
    return 4;
  });
  // Waits at most a second; a first try held up inside a lock sends nothing, so the kill comes
  // anyway and false is returned.
  const bool waited = refused.ready(1000);
  kill();
  // Reaps the other child, whose posting must end with 0 now that the stopped station is gone.
  EXPECT_EQ(exit_code(other), 0) << "the other station: " << file_bytes(said);
  return waited;
}

}  // namespace pelora::testing
