#pragma once
// A program on a headless station, run in a thread of its own and handed
// keys step by step: the test types some keys, waits until the program has
// read them all and waits for the next, and looks at the screen in
// between. A walk whose next key depends on what the screen shows (a
// question here, a message there) is written as plain sequential code.
//
//   StationDriver d(cs.hs, [&] { office::PELORA(cs.st); });
//   d.type("geheim1{Enter}");
//   EXPECT_SCREEN_CONTAINS(d.screen(), "Buchungen mit Option listen");
//
// The program runs only while the test waits in type(): the screen, the
// tables and the station may be read between two calls.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/console/screen.h"
#include "support/headless_station.h"

namespace pelora::testing {

class StationDriver {
 public:
  // Starts `program` on the station and returns once it waits for its
  // first key (or has ended). REQUIRES: the station outlives the driver.
  StationDriver(HeadlessStation& hs, std::function<void()> program);
  // Ends the program: its next wait for a key finds no key (a wait for
  // ever throws ScriptExhausted, which ends it), then joins its thread.
  ~StationDriver();
  StationDriver(const StationDriver&) = delete;
  StationDriver& operator=(const StationDriver&) = delete;

  // Types `script` and returns once the program has read every key of it
  // and waits for another. False when the program has ended.
  bool type(std::string_view script);

  // While the program waits (or after it ended): the screen and the cursor.
  ScreenText screen() const { return hs_.screen(); }
  console::CursorState cursor() const { return hs_.console.cursor(); }

  bool ended() const;
  // The message of an exception that ended the program, other than the
  // end of the keys; empty when there was none.
  std::string error() const;

 private:
  // The back end's call when the script is used up (program thread).
  void out_of_keys();
  // Waits until the program waits for a key or has ended (test thread).
  void settle(std::unique_lock<std::mutex>& lock);

  HeadlessStation& hs_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool waiting_ = false;  // the program waits in out_of_keys()
  bool ended_ = false;
  bool quit_ = false;
  std::string pending_;   // keys handed over, not yet typed
  std::string error_;
  std::thread thread_;
};

}  // namespace pelora::testing
