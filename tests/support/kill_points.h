#pragma once
// A station killed at each of its writes in turn: the n-th crash point of
// its work areas (every record and index write of a commit, every sync of
// a durable commit, the journal's steps) raises SIGKILL in a child
// process, for n = 1, 2, ... until a run gets to its end without being
// killed. After each run the test looks at what the tables hold.
//
//   const int points = pelora::testing::kill_at_each_point(
//       [&](int n) { ...a fresh office for run n... },
//       [&](pelora::testing::KillSwitch& kill) {
//         ...a station in the child...;
//         kill.arm(st.areas);   // from here on its writes count
//         ...the posting...;
//         return 0;
//       },
//       [&](int n, bool killed) { ...the next login, then all or nothing... });

#include <functional>
#include <string>

#include "platform/db/work_areas.h"

namespace pelora::testing {

// Handed to the child: arms the countdown on a station's areas.
class KillSwitch {
 public:
  explicit KillSwitch(int n, bool stop = false) : n_(n), stop_(stop) {}
  // Counts the crash points of `areas` (areas with a hook of their own
  // excepted) from now on; the n-th kills the process (or, for
  // stop_at_each_point(), stops it there until the test kills it).
  void arm(db::WorkAreas& areas);

 private:
  int n_;
  bool stop_;
};

// Returns the number of crash points of a whole run (the runs killed).
// Fails the test (and stops) when a child ends any other way than by the
// kill or with exit code 0, or when the runs do not come to an end within
// `limit` points.
int kill_at_each_point(const std::function<void(int n)>& setup, const std::function<int(KillSwitch&)>& child,
                       const std::function<void(int n, bool killed)>& check, int limit = 400);

// The same, but the n-th crash point stops the station in its tracks (it
// holds what it holds, as a station does while the system writes for it)
// and `meanwhile` runs in the test: it sets another station waiting on the
// stopped one's locks and then calls `kill`, which kills the stopped
// station. A run that gets to its end without stopping ends the runs
// (meanwhile is not called for it).
int stop_at_each_point(const std::function<void(int n)>& setup, const std::function<int(KillSwitch&)>& child,
                       const std::function<void(int n, const std::function<void()>& kill)>& meanwhile,
                       const std::function<void(int n, bool killed)>& check, int limit = 400);

// For `meanwhile` of stop_at_each_point(): another station, in a child
// process, tries its posting again and again (a moment's real pause
// between tries, for up to a minute) while the stopped station holds what
// it holds. `station` sets it up in the child and gives its try, which
// returns Done, Refused (to try again), or Failed with `why` set. Once the
// other station has been refused, or has been held up inside its first
// try for a second (a lock the stopped one holds on a file it reads), the
// stopped station is killed (`kill`); the other station must then get its
// posting done. Returns whether it was refused before the kill.
enum class Attempt { Done, Refused, Failed };
using Try = std::function<Attempt(std::string& why)>;
bool another_station_waits(const std::function<Try()>& station, const std::function<void()>& kill);

}  // namespace pelora::testing
