/*
 * Checks three helpers. amount_text formats a number in a numeric picture, and shows the value at
 * the width it needs, instead of the stars the picture would give, when it does not fit.
 * amount_column widens a picture so a column of values fits within a room. amount_start places an
 * amount on a row.
 */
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
  // A fitting value is right-aligned in the picture's width, as 1,234.50 padded to 12 characters.
  // A value too wide keeps two decimals and drops the commas: 72345678.90 still fits 12 characters
  // with one leading blank, while 123456789012.34 grows to 15.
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
  // Widening first adds digit places or whole comma groups within the room, with a sign counting
  // as a place. For 72345678.90 in room 12, the 13-character comma form is too wide, so the two
  // comma places become digits: 999999999.99. Values wider still grow beyond the room.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(amount_column(c.picture, c.values, c.room), c.expected);
  }
}

// Where an amount stands on a row: right-aligned in its picture; a wider
// one into the blanks before it, one blank after what the row shows.
TEST(AmountText, StartTakesTheBlanksBeforeTheColumn) {
  struct Case {
    const char* name;
    int col, picture, width, used;
    bool after_moved;
    int expected;
  } cases[] = {
      {"fits, nothing before", 10, 12, 12, 0, false, 10},
      {"fits right after a label", 10, 12, 12, 10, false, 10},
      {"fits, shorter text right-aligned", 10, 12, 9, 0, false, 13},
      {"wider, blanks before", 10, 12, 14, 5, false, 8},
      {"wider, one blank stays after the label", 10, 12, 14, 9, false, 10},
      {"wider, right after the label", 10, 12, 13, 9, false, 10},
      {"fits, after an amount that moved into it", 10, 12, 12, 10, true, 11},
      {"nothing before: a wider one starts left of the column", 0, 7, 9, 0, false, -2},
  };
  // A shorter text is right-aligned: 10 + 12 - 9 = 13. A wider one moves left into free blanks (14
  // wide starts at 8 with 5 used) but keeps one blank after used text, so with 9 used it stays at
  // 10. after_moved puts a fitting amount at 11, and with nothing used the start may be negative,
  // -2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(amount_start(c.col, c.picture, c.width, c.used, c.after_moved), c.expected);
  }
}

}  // namespace
}  // namespace pelora::text
