/*
 * Checks VirtualClock, whose local time and monotonic count move only through sleep_ms, advance_ms
 * or set_local, and gives SystemClock a sanity check against the real clock.
 */
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

namespace pelora::sys {
namespace {

void expect_time(const LocalTime& t, int y, int mo, int d, int h, int mi, int s) {
  EXPECT_EQ(t.year, y);
  EXPECT_EQ(t.month, mo);
  EXPECT_EQ(t.day, d);
  EXPECT_EQ(t.hour, h);
  EXPECT_EQ(t.minute, mi);
  EXPECT_EQ(t.second, s);
}

TEST(VirtualClock, AdvancesAcrossDaysMonthsAndYears) {
  VirtualClock clock({2025, 12, 31, 23, 59, 30});
  expect_time(clock.local_now(), 2025, 12, 31, 23, 59, 30);
  // sleep_ms moves the virtual clock at once. 30 s plus 29.999 s shows as second 59 because only
  // whole seconds appear, and one more millisecond rolls over into the new year.
  clock.sleep_ms(29'999);
  expect_time(clock.local_now(), 2025, 12, 31, 23, 59, 59);
  clock.advance_ms(1);
  expect_time(clock.local_now(), 2026, 1, 1, 0, 0, 0);
  // The monotonic count is 29,999 plus 1 ms since construction.
  EXPECT_EQ(clock.monotonic_ms(), 30'000);
  clock.advance_ms(59LL * 86'400'000);  // to 1 March 2026 (not a leap year)
  expect_time(clock.local_now(), 2026, 3, 1, 0, 0, 0);
  // A negative step goes back across the month boundary.
  clock.advance_ms(-1000);
  expect_time(clock.local_now(), 2026, 2, 28, 23, 59, 59);
}

TEST(VirtualClock, SetLocalRestartsFromTheNewTime) {
  VirtualClock clock;
  clock.advance_ms(180'000);
  // A default-constructed clock starts at a fixed instant, and 180,000 ms is three minutes on from
  // it.
  expect_time(clock.local_now(), 2026, 1, 15, 9, 3, 0);
  clock.set_local({2024, 2, 28, 12, 0, 0});
  // One day after set_local lands on a leap day, so month lengths follow the year that was set.
  clock.advance_ms(86'400'000);
  expect_time(clock.local_now(), 2024, 2, 29, 12, 0, 0);
}

TEST(SystemClock, GivesAPlausibleTimeAndMovesForward) {
  SystemClock clock;
  const LocalTime t = clock.local_now();
  EXPECT_GE(t.year, 2024);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  const auto a = clock.monotonic_ms();
  clock.sleep_ms(5);
  // Only lower bounds are checked, since a real sleep can take longer.
  EXPECT_GE(clock.monotonic_ms() - a, 5);
}

}  // namespace
}  // namespace pelora::sys
