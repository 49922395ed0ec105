#pragma once
// The station's sense of time. Everything that waits (the login pause, the
// stop-file countdown, key waits with a time-out) asks a Clock, so tests can
// use a VirtualClock and step past minutes without waiting.

#include <chrono>
#include <cstdint>

namespace pelora::sys {

// Wall-clock time as local calendar values, as the screens show it.
struct LocalTime {
  int year = 1970, month = 1, day = 1;  // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;

  // A monotonic reading in milliseconds; only differences mean anything.
  virtual std::int64_t monotonic_ms() const = 0;

  // The local date and time now.
  virtual LocalTime local_now() const = 0;

  // Sleeps (or, for a virtual clock, advances) by `ms` milliseconds.
  virtual void sleep_ms(std::int64_t ms) = 0;
};

// The real clock of the machine.
class SystemClock final : public Clock {
 public:
  std::int64_t monotonic_ms() const override;
  LocalTime local_now() const override;
  void sleep_ms(std::int64_t ms) override;
};

// A clock that only moves when told to. Sleeping advances it at once.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(LocalTime start = {2026, 1, 15, 9, 0, 0}) : start_(start) {}

  std::int64_t monotonic_ms() const override { return now_ms_; }
  LocalTime local_now() const override;
  void sleep_ms(std::int64_t ms) override { advance_ms(ms); }

  void advance_ms(std::int64_t ms) { now_ms_ += ms; }
  void set_local(LocalTime t) { start_ = t; now_ms_ = 0; }

 private:
  LocalTime start_;
  std::int64_t now_ms_ = 0;
};

}  // namespace pelora::sys
