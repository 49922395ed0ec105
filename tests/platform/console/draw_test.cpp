// Drawing on the console: the main frame, boxes and their joins, clipping,
// saved regions.
#include <gtest/gtest.h>

#include <string>

#include "platform/console/frame.h"
#include "support/headless_station.h"

namespace pelora::console {
namespace {

using pelora::testing::HeadlessStation;

// The box glyphs are multi-byte UTF-8, and std::string(n, ch) can only repeat a single byte, hence
// this loop.
std::string repeat(const std::string& glyph, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += glyph;
  return out;
}

const Attr kFrame = Attr::of(colour::W | colour::kBright, colour::B);

// The frame fills the 80 by 25 screen: 78 fill glyphs sit between the corners, the rules on rows
// 2, 4 and 22 join the side lines with ╠ and ╣, and the loop at 108 checks that every cell, blanks
// included, carries the frame attribute.
TEST(MainFrame, DoubleFrameWithJoinedRules) {
  HeadlessStation st;
  draw_main_frame(st.console, kFrame);
  const auto s = st.screen();
  const std::string rule = "╠" + repeat("═", 78) + "╣";
  EXPECT_EQ(s.line(0), "╔" + repeat("═", 78) + "╗");
  EXPECT_EQ(s.line(2), rule);
  EXPECT_EQ(s.line(4), rule);
  EXPECT_EQ(s.line(22), rule);
  EXPECT_EQ(s.line(24), "╚" + repeat("═", 78) + "╝");
  for (int row : {1, 3, 5, 12, 21, 23}) EXPECT_EQ(s.line(row), "║" + repeat(" ", 78) + "║") << row;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) ASSERT_EQ(s.attr(row, col), kFrame) << row << "," << col;
}

TEST(Box, SingleAndDoubleBoxesReplaceWhatIsUnderTheirEdge) {
  HeadlessStation st;
  draw_main_frame(st.console, kFrame);
  const Attr a = Attr::of(colour::N, colour::W);
  st.console.box(21, 10, 23, 30, Line::single, a, true);  // over the rule of row 22
  st.console.box(5, 40, 8, 45, Line::doubled, a);
  const auto s = st.screen();
  EXPECT_EQ(s.text_at(21, 10, 21), "┌" + repeat("─", 19) + "┐");
  EXPECT_EQ(s.text_at(22, 9, 23), "═│" + repeat(" ", 19) + "│═");
  EXPECT_EQ(s.text_at(23, 10, 21), "└" + repeat("─", 19) + "┘");
  EXPECT_EQ(s.text_at(5, 40, 6), "╔════╗");
  EXPECT_EQ(s.text_at(6, 40, 6), "║    ║");
  EXPECT_EQ(s.text_at(8, 40, 6), "╚════╝");
  EXPECT_EQ(s.attr(22, 20), a);   // filled inside
  // The doubled box at 117 was drawn without the fill flag, so its inside keeps the frame's
  // attribute.
  EXPECT_EQ(s.attr(6, 42), kFrame);  // not filled
}

TEST(Box, RulesJoinWhatTheyMeet) {
  HeadlessStation st;
  const Attr a{};
  auto& c = st.console;
  c.box(0, 0, 6, 20, Line::single, a);
  // Columns are inclusive: the rule spans 0 to 20, exactly onto both box edges, which turn into
  // tee joins.
  c.hline(3, 0, 20, Line::single, a);   // ends on the box edges: ├ ┤
  // The vertical line runs through rows 0 to 6, giving ┬ on the top edge, ┼ where it crosses row 3
  // and ┴ on the bottom edge.
  c.vline(10, 0, 6, Line::single, a);   // ends on the box edges and crosses the rule
  c.box(10, 0, 14, 20, Line::doubled, a);
  c.hline(12, 0, 20, Line::single, a);  // single into double: drawn double
  // Columns 5 to 8 are drawn, so text_at from column 4 shows a blank on each side.
  c.hline(16, 5, 8, Line::single, a);   // on blank cells: a plain rule
  c.vline(18, 2, 2, Line::doubled, a);  // one cell: a plain rule
  const auto s = st.screen();
  EXPECT_EQ(s.text_at(0, 0, 21), "┌" + repeat("─", 9) + "┬" + repeat("─", 9) + "┐");
  EXPECT_EQ(s.text_at(3, 0, 21), "├" + repeat("─", 9) + "┼" + repeat("─", 9) + "┤");
  EXPECT_EQ(s.text_at(6, 0, 21), "└" + repeat("─", 9) + "┴" + repeat("─", 9) + "┘");
  EXPECT_EQ(s.text_at(12, 0, 21), "╠" + repeat("─", 19) + "╣");
  EXPECT_EQ(s.text_at(16, 4, 6), " ──── ");
  EXPECT_EQ(s.text_at(2, 18, 1), "║");
}

// A box with equal top and bottom draws only a horizontal rule of its five cells, and one with
// equal left and right draws only a vertical rule.
TEST(Box, OneRowOrColumnHighIsARule) {
  HeadlessStation st;
  st.console.box(3, 2, 3, 6, Line::doubled, Attr{});
  st.console.box(5, 2, 7, 2, Line::single, Attr{});
  const auto s = st.screen();
  EXPECT_EQ(s.text_at(3, 2, 5), "═════");
  for (int r = 5; r <= 7; ++r) EXPECT_EQ(s.text_at(r, 2, 1), "│");
}

TEST(Clipping, NothingLandsOutsideTheScreen) {
  HeadlessStation st;
  auto& c = st.console;
  const Attr a = Attr::of(colour::R, colour::W);
  // Only columns 75 to 79 take letters, and the cursor stops on column 79 rather than moving past
  // the edge.
  c.write(0, 75, "ABCDEFGH", a);
  EXPECT_EQ(c.row(), 0);
  EXPECT_EQ(c.col(), 79);
  c.write(1, -3, "XYZabc", a);
  c.write(-1, 0, "never", a);
  c.write(25, 0, "never", a);
  c.box(20, 70, 30, 90, Line::single, a, true);
  c.write(24, 78, "end", a);
  c.box(-5, -5, 2, 3, Line::doubled, a);
  c.fill(-10, -10, 100, 2, '.', a);
  // Only columns 78 and 79 of rows 23 and 24 change, so (24,79) turns green and (24,77) keeps the
  // write's attribute.
  c.set_attr(23, 78, 40, 200, Attr::of(colour::G, colour::N));
  c.hline(10, -5, 200, Line::single, a);
  // Column 100 is wholly off screen, so nothing is drawn and row 10 stays a plain rule.
  c.vline(100, 0, 24, Line::single, a);
  const auto s = st.screen();
  EXPECT_EQ(s.text_at(0, 74, 6), " ABCDE");
  EXPECT_EQ(s.text_at(1, 0, 4), "...║");  // "abc" landed at cols 0-2, the fill covered it
  EXPECT_EQ(s.text_at(24, 78, 2), "en");
  EXPECT_EQ(s.text_at(20, 70, 10), "┌─────────");
  EXPECT_EQ(s.text_at(21, 70, 10), "│         ");
  EXPECT_EQ(s.text_at(2, 3, 1), "╝");
  EXPECT_EQ(s.line(10), repeat("─", 80));
  EXPECT_EQ(s.attr(24, 79), Attr::of(colour::G, colour::N));
  EXPECT_EQ(s.attr(24, 77), a);
  EXPECT_SCREEN_LACKS(st, "never");
}

TEST(SavedRegion, RestoresRectanglesAndTheWholeScreen) {
  HeadlessStation st;
  auto& c = st.console;
  draw_main_frame(c, kFrame);
  c.write(10, 5, "unter dem Fenster", kFrame);
  const auto before = c.screen();

  const SavedRegion whole = c.save();
  // save() with no arguments keeps the whole screen, while this overload keeps only the rectangle
  // from row 9 column 4 to row 11 column 30.
  const SavedRegion part = c.save(9, 4, 11, 30);
  c.box(9, 4, 11, 30, Line::single, Attr{}, true);
  c.write(10, 6, "Meldung");
  ASSERT_NE(c.screen(), before);
  c.restore(part);
  EXPECT_EQ(c.screen(), before);

  c.clear();
  c.restore(whole);
  EXPECT_EQ(c.screen(), before);

  // A region reaching past the edge keeps only what is on the screen.
  const SavedRegion edge = c.save(20, 70, 30, 90);
  EXPECT_EQ(edge.top, 20);
  EXPECT_EQ(edge.bottom, 24);
  EXPECT_EQ(edge.right, 79);
  EXPECT_EQ(edge.cells.size(), 5u * 10u);
  c.clear();
  c.restore(edge);
  EXPECT_EQ(c.screen().at(24, 79), before.at(24, 79));
  // Row 19 lies outside the saved cells, so after the clear it stays blank.
  EXPECT_EQ(c.screen().at(19, 79).ch, ' ');
}

TEST(Console, ColourStringsSetTheWritingColour) {
  HeadlessStation st;
  auto& c = st.console;
  c.set_colour("W+/B,N/W,W/N,,N/W");
  c.write(1, 1, "a");
  // Only the standard slot is named here, so enhanced keeps N/W from the first string.
  c.set_colour("GR+/R");  // only the standard slot changes
  c.write(1, 2, "b");
  c.write(1, 3, "c", c.colours().enhanced());
  // The cleared cells take the current standard colour, which is why (2,40) reads GR+/R.
  c.clear(2, 0, 2, 79);
  const auto s = st.screen();
  EXPECT_EQ(attr_to_string(s.attr(1, 1)), "W+/B");
  EXPECT_EQ(attr_to_string(s.attr(1, 2)), "GR+/R");
  EXPECT_EQ(attr_to_string(s.attr(1, 3)), "N/W");
  EXPECT_EQ(attr_to_string(s.attr(2, 40)), "GR+/R");
  EXPECT_THROW(c.set_colour("Q/N"), std::invalid_argument);
}

TEST(Console, ControlBytesShowTheirGlyphs) {
  HeadlessStation st;
  // These bytes are shown as code page glyphs, as the expected string lists, rather than acting as
  // control characters.
  st.console.write(0, 0, std::string("\x10\x11\x18\x19\xdb\xdd\x8e", 7));
  EXPECT_EQ(st.screen().text_at(0, 0, 7), "►◄↑↓█¦Ä");
}

}  // namespace
}  // namespace pelora::console
