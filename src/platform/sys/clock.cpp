/*
 * Implements the two clocks. SystemClock reads the steady clock for monotonic readings and the
 * local wall time through localtime_r, and it blocks the thread to sleep. VirtualClock adds its
 * millisecond offset to a start time and derives the calendar time from that sum.
 */
#include "platform/sys/clock.h"

#include <ctime>
#include <thread>

#include "platform/text/date.h"

namespace pelora::sys {

std::int64_t SystemClock::monotonic_ms() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LocalTime SystemClock::local_now() const {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                   tm.tm_sec};
}

void SystemClock::sleep_ms(std::int64_t ms) {
  // A zero or negative wait returns at once.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

LocalTime VirtualClock::local_now() const {
  constexpr std::int64_t kDayMs = 86'400'000;
  const auto start_date = text::Date::from_ymd(start_.year, start_.month, start_.day)
                              .value_or(*text::Date::from_ymd(1970, 1, 1));
  std::int64_t ms = ((std::int64_t{start_.hour} * 60 + start_.minute) * 60 + start_.second) * 1000 +
                    now_ms_;
  // Floor division, so a clock wound back before midnight lands on the day before.
  std::int64_t days = ms / kDayMs;
  ms %= kDayMs;
  // Worked example: with a start of 09:00:00 and now_ms_ = -36,000,000, ms is -3,600,000 and days
  // is 0. The remainder is negative, so ms becomes 82,800,000 and days becomes -1, which gives
  // 23:00:00 on the previous day.
  if (ms < 0) {
    ms += kDayMs;
    --days;
  }
  const text::Date d = start_date + static_cast<std::int32_t>(days);
  const auto secs = static_cast<int>(ms / 1000);
  return LocalTime{d.year(), d.month(), d.day(), secs / 3600, secs / 60 % 60, secs % 60};
}

}  // namespace pelora::sys
