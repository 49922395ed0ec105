/*
 * Checks the Date type and its text helpers. It walks every day across two century boundaries,
 * round-tripping the calendar fields and stepping the weekday. It also covers which days from_ymd
 * accepts and how an empty date behaves. The rest covers the eight-character dtos key, the dotted
 * dtoc form with its two-digit-year window, and month names, day names and two-letter weekday
 * codes.
 */
#include "platform/text/date.h"

#include <string>

#include <gtest/gtest.h>

namespace pelora::text {
namespace {

// Unwraps from_ymd's result with value(), so only valid dates may be passed here; the tests that
// expect a refusal call from_ymd directly instead.
Date ymd(int y, int m, int d) { return Date::from_ymd(y, m, d).value(); }

TEST(Date, CalendarRoundTripsOverCenturies) {
  // Every day from 1899 to 2101 survives day number -> y/m/d -> day number.
  Date d = ymd(1899, 12, 25);
  // The end date is exclusive, and the range spans 1900 (no leap day), 2000 (leap day) and 2100
  // (no leap day), so every leap rule is crossed by the walk.
  const Date end = ymd(2101, 1, 5);
  int prev_dow = d.dow();
  for (; d < end; d = d + 1) {
    const Date back = ymd(d.year(), d.month(), d.day());
    ASSERT_EQ(back, d) << to_dtos(d);
    const Date next = d + 1;
    // Weekdays run 1 to 7, so prev_dow % 7 + 1 wraps 7 back to 1: a Saturday (7) must be followed
    // by a Sunday (1).
    ASSERT_EQ(next.dow(), prev_dow % 7 + 1);
    prev_dow = next.dow();
  }
}

TEST(Date, InvalidDaysAreRefused) {
  // February 29 exists only in leap years: 2024 divides by 4 and 2000 by 400, while 1900 divides
  // by 100 but not by 400 and is refused.
  EXPECT_FALSE(Date::from_ymd(2026, 2, 29));
  EXPECT_TRUE(Date::from_ymd(2024, 2, 29));
  EXPECT_TRUE(Date::from_ymd(2000, 2, 29));
  EXPECT_FALSE(Date::from_ymd(1900, 2, 29));
  EXPECT_FALSE(Date::from_ymd(2026, 4, 31));
  EXPECT_FALSE(Date::from_ymd(2026, 13, 1));
  EXPECT_FALSE(Date::from_ymd(2026, 0, 1));
  // Year 0 is refused, so year 1 is the earliest valid year.
  EXPECT_FALSE(Date::from_ymd(0, 1, 1));
}

TEST(Date, EmptyDateSortsFirstAndStaysEmpty) {
  const Date empty;
  EXPECT_TRUE(empty.empty());
  // An empty date compares below the earliest valid date, so it sorts first. Adding days keeps it
  // empty, and its dow is 0, outside the 1 to 7 range.
  EXPECT_LT(empty, ymd(1, 1, 1));
  EXPECT_TRUE((empty + 5).empty());
  EXPECT_EQ(empty.dow(), 0);
  // The text forms of an empty date keep their full widths: eight blanks for the key, and dots
  // with blanks for dtoc, which is ten characters when the four-digit year flag is set.
  EXPECT_EQ(to_dtos(empty), "        ");
  EXPECT_EQ(to_dtoc(empty), "  .  .  ");
  EXPECT_EQ(to_dtoc(empty, true), "  .  .    ");
  EXPECT_EQ(weekday_code(empty), "  ");
}

TEST(Date, KnownWeekdays) {
  // Sunday is day 1 and Saturday day 7.
  EXPECT_EQ(ymd(2026, 3, 1).dow(), 1);  // a Sunday
  EXPECT_EQ(ymd(2000, 1, 1).dow(), 7);  // a Saturday
  EXPECT_EQ(ymd(1960, 1, 1).dow(), 6);  // a Friday
  EXPECT_EQ(weekday_code(ymd(2026, 3, 1)), "SO");
  // 2026-03-04 is three days after the Sunday above, so its dow is 4 and its code is MI.
  EXPECT_EQ(weekday_code(ymd(2026, 3, 4)), "MI");
  EXPECT_EQ(day_name(ymd(2026, 3, 5).dow()), "Donnerstag");
}

TEST(Date, DtosKeys) {
  EXPECT_EQ(to_dtos(ymd(2026, 1, 5)), "20260105");
  EXPECT_EQ(from_dtos("20260105"), ymd(2026, 1, 5));
  // from_dtos returns an empty date rather than failing for a blank key, an impossible day, a
  // short key or an embedded blank.
  EXPECT_TRUE(from_dtos("        ").empty());
  EXPECT_TRUE(from_dtos("20260230").empty());
  EXPECT_TRUE(from_dtos("2026010").empty());
  EXPECT_TRUE(from_dtos("2026 105").empty());
  // Key order is date order.
  EXPECT_LT(to_dtos(ymd(2025, 12, 31)), to_dtos(ymd(2026, 1, 1)));
  // Years below 1000 are zero-padded to four digits, so every key has eight characters and text
  // order stays date order.
  EXPECT_EQ(to_dtos(ymd(987, 6, 5)), "09870605");
  // The writers reuse one buffer whatever it held before.
  std::string buf = "a much longer text than a date";
  // The writers replace the whole buffer, shrinking it to the date's length.
  write_dtos(ymd(2026, 1, 5), buf);
  EXPECT_EQ(buf, "20260105");
  write_dtoc(ymd(2026, 1, 5), buf, true);
  EXPECT_EQ(buf, "05.01.2026");
  write_dtoc(Date(), buf);
  EXPECT_EQ(buf, "  .  .  ");
}

TEST(Date, DtocAndCtodWithTheEpoch) {
  struct Case {
    const char* text;
    int y, m, d;  // y == 0: empty date
  };
  // Two-digit years 00 to 59 become 20xx and 60 to 99 become 19xx. Slashes, single-digit parts and
  // four-digit years are read too. A wrong number of parts, day 0, a five-digit year or an
  // impossible day gives an empty date.
  const Case cases[] = {
      {"05.01.26", 2026, 1, 5},   {"31.12.59", 2059, 12, 31}, {"01.01.60", 1960, 1, 1},
      {"15.08.99", 1999, 8, 15},  {"1.2.03", 2003, 2, 1},     {"29.02.2024", 2024, 2, 29},
      {"01/07/26", 2026, 7, 1},   {"  .  .  ", 0, 0, 0},      {"", 0, 0, 0},
      {"30.02.26", 0, 0, 0},      {"12.26", 0, 0, 0},         {"1.2.3.4", 0, 0, 0},
      {"00.01.26", 0, 0, 0},      {"01.01.12345", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const Date d = from_ctod(c.text);
    if (c.y == 0) {
      EXPECT_TRUE(d.empty()) << c.text;
    } else {
      EXPECT_EQ(d, ymd(c.y, c.m, c.d)) << c.text;
    }
  }
  EXPECT_EQ(to_dtoc(ymd(2026, 1, 5)), "05.01.26");
  EXPECT_EQ(to_dtoc(ymd(1999, 12, 31)), "31.12.99");
  EXPECT_EQ(to_dtoc(ymd(2026, 1, 5), true), "05.01.2026");
  EXPECT_EQ(apply_epoch(59), 2059);
  EXPECT_EQ(apply_epoch(60), 1960);
  // The second argument moves the window: starting at 1990, 5 falls before 90 and lands in the
  // next century, 2005.
  EXPECT_EQ(apply_epoch(5, 1990), 2005);
}

TEST(Date, NamesAndCodes) {
  EXPECT_EQ(month_name(3), "Maerz");
  EXPECT_EQ(month_name(7), "July");
  // A month index outside 1 to 12 gives an empty name, as does a day index of 8 below.
  EXPECT_EQ(month_name(0), "");
  EXPECT_EQ(day_name(1), "Sonntag");
  EXPECT_EQ(day_name(8), "");
  EXPECT_EQ(weekday_from_code("SO"), 1);
  EXPECT_EQ(weekday_from_code("SA"), 7);
  // A code must be exactly two uppercase letters: a trailing blank or lowercase letters give 0.
  EXPECT_EQ(weekday_from_code("MO "), 0);
  EXPECT_EQ(weekday_from_code("mo"), 0);
  // 2100 divides by 100 but not by 400, so its February has 28 days.
  EXPECT_EQ(days_in_month(2100, 2), 28);
  EXPECT_EQ(days_in_month(2000, 2), 29);
}

}  // namespace
}  // namespace pelora::text
