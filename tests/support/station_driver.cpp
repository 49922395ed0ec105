/*
 * Runs a program on its own thread against a headless station and hands it keys in steps. When the
 * backend runs out of keys, out_of_keys() blocks the program thread until type() puts a script in
 * pending_, then types it. One mutex and condition variable guard waiting_, pending_, ended_ and
 * quit_. The constructor returns only once the program is waiting for keys or has ended, so each
 * type() starts from a settled state.
 */
#include "support/station_driver.h"

#include <exception>
#include <utility>

#include "platform/console/headless_backend.h"

namespace pelora::testing {

StationDriver::StationDriver(HeadlessStation& hs, std::function<void()> program) : hs_(hs) {
  hs_.backend.on_out_of_keys([this] { out_of_keys(); });
  thread_ = std::thread([this, program = std::move(program)] {
    std::string error;
    try {
      program();
    } catch (const console::ScriptExhausted&) {
      // the end of the keys: the way a walk ends a program that does not return
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown exception";
    }
    // ended_ is set under the lock and notified, so a settle() in type() or the constructor wakes
    // when the program returns or throws.
    const std::lock_guard lock(mutex_);
    error_ = std::move(error);
    ended_ = true;
    cv_.notify_all();
  });
  std::unique_lock lock(mutex_);
  settle(lock);
}

StationDriver::~StationDriver() {
  {
    const std::lock_guard lock(mutex_);
    // Wakes a program waiting for keys, which then returns from out_of_keys() with none typed.
    quit_ = true;
    cv_.notify_all();
  }
  thread_.join();
  // The callback captures this, so it is removed before the driver goes away.
  hs_.backend.on_out_of_keys({});
}

void StationDriver::out_of_keys() {
  std::unique_lock lock(mutex_);
  if (quit_) return;
  waiting_ = true;
  cv_.notify_all();
  // The program thread sleeps here, with waiting_ seen by settle(), until keys or quit arrive.
  cv_.wait(lock, [this] { return !pending_.empty() || quit_; });
  waiting_ = false;
  if (quit_) return;
  hs_.backend.type(pending_);
  pending_.clear();
}

void StationDriver::settle(std::unique_lock<std::mutex>& lock) {
  // Settled means the program waits with nothing pending, or has ended.
  cv_.wait(lock, [this] { return (waiting_ && pending_.empty()) || ended_; });
}

bool StationDriver::type(std::string_view script) {
  std::unique_lock lock(mutex_);
  settle(lock);
  if (ended_) return false;
  // An empty script returns without waking the program.
  if (script.empty()) return true;
  pending_ = std::string(script);
  cv_.notify_all();
  // The program takes the keys (pending_ goes empty) and comes back once it
  // has read them all.
  settle(lock);
  // False when the program ended while reading the keys.
  return !ended_;
}

bool StationDriver::ended() const {
  const std::lock_guard lock(mutex_);
  return ended_;
}

std::string StationDriver::error() const {
  const std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace pelora::testing
