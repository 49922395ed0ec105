#include "platform/text/amount_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelora::text {
namespace {

TEST(AmountText, ShowsTheValueWhereThePictureWouldShowStars) {
  struct Case {
    double x;
    const char* picture;
    const char* expected;
  } cases[] = {
      {1234.5, "9,999,999.99", "    1,234.50"},          // fits: the picture as it is
      {72345678.9, "9,999,999.99", " 72345678.90"},        // same width, no separators
      {-10000000, "9,999,999.99", "-10000000.00"},
      {123456789012.34, "9,999,999.99", "123456789012.34"},  // as wide as it needs
      {150000, "99999.99", "150000.00"},
      {-5000, "9,999.99", "-5000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(amount_text(c.x, c.picture), c.expected);
  }
}

TEST(AmountText, ColumnWidensWithinItsRoomThenDropsTheSeparators) {
  struct Case {
    const char* name;
    std::vector<double> values;
    const char* picture;
    int room;
    const char* expected;
  } cases[] = {
      {"all fit", {9999999.99, -999999.99}, "9,999,999.99", 20, "9,999,999.99"},
      {"one digit more", {72345678.90, 1.5}, "9,999,999.99", 20, "99,999,999.99"},
      {"a group more", {1234567890.12}, "9,999,999.99", 20, "9,999,999,999.99"},
      {"a sign needs its place", {-12345678.90}, "9,999,999.99", 20, "999,999,999.99"},
      {"no room: the picture's width", {72345678.90}, "9,999,999.99", 12, "999999999.99"},
      {"no room even so: wider", {123456789012.34}, "9,999,999.99", 12, "999999999999.99"},
      {"no separators to begin with", {12345678.5}, "9999999.99", 11, "99999999.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(amount_column(c.picture, c.values, c.room), c.expected);
  }
}

}  // namespace
}  // namespace pelora::text
