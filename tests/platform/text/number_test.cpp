/*
 * Tests the numeric text helpers. round_half_away rounds halves away from zero using the decimal
 * digits as written. str right-aligns a rounded number into a fixed width and fills the field with
 * stars when it does not fit. str_trimmed formats without padding, and val reads only the leading
 * number of a text.
 */
#include "platform/text/number.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace pelora::text {
namespace {

TEST(TextRound, HalfAwayFromZeroAsWritten) {
  struct Case {
    double x;
    int decimals;
    double expected;
  };
  // 2.675 and 1.005 sit just below their written value as doubles, yet round up, so rounding
  // follows the decimal text. Negative decimals round to tens or hundreds, for example 1235 at -1
  // gives 1240.
  const Case cases[] = {
      {2.675, 2, 2.68},   {1.005, 2, 1.01},    {0.285, 2, 0.29},   {1.255, 2, 1.26},
      {8.345, 2, 8.35},   {-2.675, 2, -2.68},  {2.5, 0, 3},        {-2.5, 0, -3},
      {0.125, 2, 0.13},   {0.0049, 2, 0},      {-0.005, 2, -0.01}, {999.995, 2, 1000},
      {1234.5, -1, 1230}, {1235, -1, 1240},    {49, -2, 0},        {50, -2, 100},
      {1e-7, 2, 0},       {123456789.125, 2, 123456789.13},         {0.1 + 0.2, 1, 0.3},
      {1.0 / 3, 4, 0.3333},
  };
  for (const auto& c : cases)
    EXPECT_EQ(round_half_away(c.x, c.decimals), c.expected) << c.x << " @" << c.decimals;
  // A small negative value that rounds to zero gives positive zero, not -0.
  EXPECT_FALSE(std::signbit(round_half_away(-0.001, 2)));
  EXPECT_TRUE(std::isnan(round_half_away(std::nan(""), 2)));
}

TEST(TextStr, RightAlignedRoundedOrStars) {
  struct Case {
    double x;
    int width, decimals;
    const char* expected;
  };
  // The width counts the sign and the point: -0.5 at two decimals is "-0.50", five characters, so
  // width 4 gives stars. 99.995 rounds to 100.00 before the width is checked, so it needs six.
  const Case cases[] = {
      {1234.5, 10, 2, "   1234.50"}, {123, 10, 0, "       123"}, {-1.5, 5, 0, "   -2"},
      {2.5, 3, 0, "  3"},            {1.005, 6, 2, "  1.01"},    {12345, 4, 0, "****"},
      {1234, 4, 0, "1234"},          {0.4, 3, 0, "  0"},         {-0.4, 3, 0, "  0"},
      {0.5, 4, 2, "0.50"},           {-0.5, 4, 2, "****"},       {-0.5, 5, 2, "-0.50"},
      {1e20, 10, 0, "**********"},   {99.995, 6, 2, "100.00"},   {99.995, 5, 2, "*****"},
      {7, 1, 0, "7"},                {0, 0, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(str(c.x, c.width, c.decimals), c.expected) << c.x;
  EXPECT_EQ(str(std::numeric_limits<double>::infinity(), 4, 0), "****");
  EXPECT_EQ(str(std::nan(""), 3, 0), "***");
  EXPECT_EQ(str_trimmed(-1234.567, 2), "-1234.57");
  EXPECT_EQ(str_trimmed(42, 0), "42");
}

TEST(TextVal, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double expected;
  };
  // val stops at the first character that cannot continue the number, so a comma, a second point
  // or a blank ends it. A text with no leading number gives 0.
  const Case cases[] = {
      {"  12.50", 12.5}, {"-3", -3},    {"+7", 7},     {"1,234", 1},  {"abc", 0},
      {"", 0},           {".5", 0.5},   {"-.5", -0.5}, {"12.3.4", 12.3}, {"5.", 5},
      {"   ", 0},        {"-", 0},      {"007", 7},    {"12 34", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(val(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace pelora::text
