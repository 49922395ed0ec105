#include "support/kill_points.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/processes.h"

namespace pelora::testing {

namespace {

// The child's countdown (one per process: a child arms one station).
int g_countdown = 0;

void count_down(db::CrashPoint) {
  if (g_countdown > 0 && --g_countdown == 0) ::raise(SIGKILL);
}

}  // namespace

void KillSwitch::arm(db::WorkAreas& areas) {
  g_countdown = n_;
  areas.set_crash_hook(&count_down);
}

int kill_at_each_point(const std::function<void(int n)>& setup, const std::function<int(KillSwitch&)>& child,
                       const std::function<void(int n, bool killed)>& check, int limit) {
  for (int n = 1; n <= limit; ++n) {
    SCOPED_TRACE("killed at crash point " + std::to_string(n));
    setup(n);
    const pid_t pid = spawn([&] {
      KillSwitch kill(n);
      return child(kill);
    });
    const int code = exit_code(pid);
    if (code != 0 && code != -SIGKILL) {
      ADD_FAILURE() << "the station ended with " << code;
      return n;
    }
    const bool killed = code == -SIGKILL;
    check(n, killed);
    if (::testing::Test::HasFatalFailure()) return n;
    if (!killed) return n - 1;
  }
  ADD_FAILURE() << "the run never got to its end";
  return limit;
}

}  // namespace pelora::testing
