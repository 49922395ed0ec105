/*
 * Turns a screen snapshot into UTF-8 lines that can be searched by screen column, and formats
 * screen assertions for gtest. Each row's text is taken once, at construction. Columns are found
 * by counting bytes that start a character, so a multibyte character takes one column. The station
 * builds its back end on its clock and script, then its console on both.
 */
#include "support/headless_station.h"

namespace pelora::testing {
namespace {

// Every byte except a UTF-8 continuation byte (10xxxxxx) starts a character, so a two-byte
// character counts once.
bool is_lead_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Screen column of a byte offset into a UTF-8 line.
int column_of(const std::string& line, std::size_t byte) {
  int col = 0;
  for (std::size_t i = 0; i < byte; ++i) col += is_lead_byte(line[i]);
  return col;
}

// Byte offset of a screen column (the line's size past the end).
std::size_t byte_of(const std::string& line, int col) {
  // A column past the end gives the line's size, so text_at clamps: on an 80-column line,
  // text_at(r, 78, 5) gives the last two characters.
  std::size_t i = 0;
  for (int c = 0; i < line.size(); ++i) {
    if (is_lead_byte(line[i])) {
      if (c == col) return i;
      ++c;
    }
  }
  return line.size();
}

}  // namespace

ScreenText::ScreenText(const console::ScreenBuffer& screen) : screen_(screen) {
  for (int r = 0; r < console::kRows; ++r) lines_.push_back(screen.row_text(r));
}

std::string ScreenText::trimmed(int row) const {
  std::string s = line(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string ScreenText::text_at(int row, int col, int count) const {
  const std::string& l = line(row);
  const auto from = byte_of(l, col);
  return l.substr(from, byte_of(l, col + count) - from);
}

std::vector<TextPos> ScreenText::find_all(std::string_view utf8) const {
  std::vector<TextPos> out;
  // Empty text is never found, so EXPECT_SCREEN_CONTAINS with "" fails.
  if (utf8.empty()) return out;
  for (int r = 0; r < console::kRows; ++r) {
    const std::string& l = line(r);
    // Searching again from at + 1 keeps overlapping matches: "aa" in "aaa" is found at columns 0
    // and 1.
    for (auto at = l.find(utf8); at != std::string::npos; at = l.find(utf8, at + 1))
      out.push_back({r, column_of(l, at)});
  }
  return out;
}

std::optional<TextPos> ScreenText::find(std::string_view utf8) const {
  const auto all = find_all(utf8);
  if (all.empty()) return std::nullopt;
  return all.front();
}

// backend takes clock, which is declared before it and is therefore built first.
HeadlessStation::HeadlessStation(std::string_view script)
    : backend(clock, script), console(backend, clock) {}

::testing::AssertionResult screen_contains(const char* screen_expr, const char*,
                                           const ScreenText& screen, std::string_view text) {
  if (screen.contains(text)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" is not on the screen of " << screen_expr
                                       << ":\n" << screen.dump();
}

::testing::AssertionResult screen_lacks(const char* screen_expr, const char*,
                                        const ScreenText& screen, std::string_view text) {
  const auto at = screen.find(text);
  if (!at) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" is on the screen of " << screen_expr
                                       << " at row " << at->row << ", column " << at->col << ":\n"
                                       << screen.dump();
}

}  // namespace pelora::testing
