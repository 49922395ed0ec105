#pragma once
// The headless station harness: a console over the headless back end with a
// virtual clock and a temporary program root, fed by a key script, plus a
// readable snapshot of the screen and assertions on it.
//
//   HeadlessStation st("001{Enter}{Down}{Enter}");
//   run_the_screen(st.console);            // throws ScriptExhausted if it
//                                          // waits for more keys than given
//   EXPECT_SCREEN_CONTAINS(st, "Buchung gespeichert");
//   EXPECT_EQ(st.screen().trimmed(23), "...");

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/headless_backend.h"
#include "platform/sys/clock.h"
#include "support/temp_dir.h"

namespace pelora::testing {

struct TextPos {
  int row = 0, col = 0;
  friend bool operator==(const TextPos&, const TextPos&) = default;
};

// The screen as 25 lines of UTF-8 text (80 characters each) and its colours.
class ScreenText {
 public:
  explicit ScreenText(const console::ScreenBuffer& screen);

  // REQUIRES: 0 <= row < 25.
  const std::string& line(int row) const { return lines_[static_cast<std::size_t>(row)]; }
  // The line without trailing blanks.
  std::string trimmed(int row) const;
  // `count` characters of a row from `col` (UTF-8).
  std::string text_at(int row, int col, int count) const;
  console::Attr attr(int row, int col) const { return screen_.at(row, col).attr; }

  bool contains(std::string_view utf8) const { return find(utf8).has_value(); }
  // Where the text first appears (within one line), by screen column.
  std::optional<TextPos> find(std::string_view utf8) const;
  // Every place it appears.
  std::vector<TextPos> find_all(std::string_view utf8) const;

  // The numbered screen for failure messages.
  std::string dump() const { return screen_.dump(); }

 private:
  console::ScreenBuffer screen_;
  std::vector<std::string> lines_;
};

// One workstation without a terminal.
struct HeadlessStation {
  explicit HeadlessStation(std::string_view script = {});
  HeadlessStation(const HeadlessStation&) = delete;
  HeadlessStation& operator=(const HeadlessStation&) = delete;

  // More keys at the end of the script.
  void type(std::string_view script) { backend.type(script); }
  // The console's screen now (drawn, whether or not flushed yet).
  ScreenText screen() const { return ScreenText(console.screen()); }

  TempDir root;  // the program root of this station
  sys::VirtualClock clock;
  console::HeadlessBackend backend;
  console::Console console;
};

inline ScreenText screen_text_of(const ScreenText& s) { return s; }
inline ScreenText screen_text_of(const console::ScreenBuffer& s) { return ScreenText(s); }
inline ScreenText screen_text_of(const console::Console& c) { return ScreenText(c.screen()); }
inline ScreenText screen_text_of(const HeadlessStation& st) { return st.screen(); }

::testing::AssertionResult screen_contains(const char* screen_expr, const char* text_expr,
                                           const ScreenText& screen, std::string_view text);
::testing::AssertionResult screen_lacks(const char* screen_expr, const char* text_expr,
                                        const ScreenText& screen, std::string_view text);

}  // namespace pelora::testing

// EXPECT_SCREEN_CONTAINS(station_or_console_or_screen, "text"): the text
// appears on some line; on failure the whole screen is printed.
#define EXPECT_SCREEN_CONTAINS(screen, text) \
  EXPECT_PRED_FORMAT2(::pelora::testing::screen_contains, ::pelora::testing::screen_text_of(screen), text)
#define ASSERT_SCREEN_CONTAINS(screen, text) \
  ASSERT_PRED_FORMAT2(::pelora::testing::screen_contains, ::pelora::testing::screen_text_of(screen), text)
#define EXPECT_SCREEN_LACKS(screen, text) \
  EXPECT_PRED_FORMAT2(::pelora::testing::screen_lacks, ::pelora::testing::screen_text_of(screen), text)
