#include "core/screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelora::core {
namespace {

// The rows of a fitted box as they would stand on the screen, from its
// top row, cut after its right frame: "|" for the side lines, texts over
// the blanks inside.
std::vector<std::string> drawn(const BoxLayout& b) {
  std::vector<std::string> rows;
  for (int r = b.top; r <= b.bottom; ++r) {
    std::string line(static_cast<std::size_t>(b.right + 1), ' ');
    const char edge = r == b.top || r == b.bottom ? '+' : '|';
    line[static_cast<std::size_t>(b.left)] = line[static_cast<std::size_t>(b.right)] = edge;
    for (const BoxText& t : b.texts)
      if (t.row == r) line.replace(static_cast<std::size_t>(t.col), t.text.size(), t.text);
    rows.push_back(line);
  }
  return rows;
}

// Two columns of labels and amounts as the settlement totals box has them
// (labels end before 26 and 55, pictures at 27 and 56, frame at 7 and 69),
// and a rule across under the first row.
BoxLayout two_columns(double left_value, double right_value, int left = 7) {
  const int d = left - 7;
  BoxLayout b{.top = 5, .left = left, .bottom = 8, .right = 69 + d};
  b.add(6, 17 + d, "LST-PRS :");
  b.amount(6, 27 + d, left_value, "9,999,999.99");
  b.add(6, 42 + d, "=(DI) SUMME :");
  b.amount(6, 56 + d, right_value, "9,999,999.99");
  b.add(7, 9 + d, std::string(59, '-'));
  return b;
}

TEST(BoxLayout, LargeAmountsDropSeparatorsThenTakeTheRoomBesideThem) {
  struct Case {
    const char* name;
    double left, right;
    int left_edge;
    std::vector<std::string> rows;  // from column 0 to the right frame
  } cases[] = {
      {"fits: as the picture shows it", 1234.5, -12.0, 7,
       {"       +                                                             +",
        "       |         LST-PRS :     1,234.50   =(DI) SUMME :       -12.00 |",
        "       | ----------------------------------------------------------- |",
        "       +                                                             +"}},
      {"too large for the separators: the same width without them", 23234212.3, 999999999.99, 7,
       {"       +                                                             +",
        "       |         LST-PRS :  23234212.30   =(DI) SUMME : 999999999.99 |",
        "       | ----------------------------------------------------------- |",
        "       +                                                             +"}},
      // Wider than its picture: one blank stays after the label, the left
      // amount reaches into the blanks before the next label, which keeps
      // its place; the right one reaches past the blank before the frame,
      // and the box and its rule widen by as much.
      {"wider: the blanks beside it, then a wider box", 1234567890.12, 12345678901.5, 7,
       {"       +                                                               +",
        "       |         LST-PRS : 1234567890.12  =(DI) SUMME : 12345678901.50 |",
        "       | ------------------------------------------------------------- |",
        "       +                                                               +"}},
      // Past the blanks the rest of the row moves right, one blank after it.
      {"wider still: the row moves on", 123456789012.5, 1, 7,
       {"       +                                                              +",
        "       |         LST-PRS : 123456789012.50 =(DI) SUMME :         1.00 |",
        "       | ------------------------------------------------------------ |",
        "       +                                                              +"}},
      // At the screen's edge the box moves left rather than off the screen.
      {"at the screen's edge the box moves left", 1, 123456789012.5, 16,
       {"              +                                                                +",
        "              |         LST-PRS :         1.00   =(DI) SUMME : 123456789012.50 |",
        "              | -------------------------------------------------------------- |",
        "              +                                                                +"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxLayout b = two_columns(c.left, c.right, c.left_edge);
    fit_box(b);
    EXPECT_EQ(drawn(b), c.rows);
    EXPECT_LE(b.right, 79);
    EXPECT_EQ(b.top, 5);
    EXPECT_EQ(b.bottom, 8);
  }
}

}  // namespace
}  // namespace pelora::core
