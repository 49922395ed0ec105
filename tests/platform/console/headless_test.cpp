// The headless back end's key scripts and the screen harness on top of it.
#include <gtest/gtest.h>

#include "platform/console/frame.h"
#include "platform/console/headless_backend.h"
#include "support/headless_station.h"

namespace pelora::console {
namespace {

using pelora::testing::HeadlessStation;
using pelora::testing::TextPos;

// Each timeout item becomes -1000, which no case uses as a key code, so timeouts fit in the same
// int list as the keys.
std::vector<int> codes(std::string_view script) {
  std::vector<int> out;
  for (const auto& item : parse_key_script(script))
    out.push_back(item.kind == ScriptItem::Kind::timeout ? -1000 : item.code);
  return out;
}

// "{{" types a literal brace, and the '}' outside braces is literal too. Names ignore case and the
// spaces around the name and the count. Non-ASCII text is typed as code page 850 bytes.
TEST(KeyScript, TextNamedKeysRepeatsAndBraces) {
  const struct {
    const char* script;
    std::vector<int> keys;
  } cases[] = {
      {"001{Enter}{Down}{Enter}", {'0', '0', '1', key::kEnter, key::kDown, key::kEnter}},
      {"{F3}{Alt+F10}{Esc}{Ctrl+PgDn}{Shift+F3}", {key::kF3, key::kAltF10, key::kEsc, key::kCtrlPgDn, key::kShiftF3}},
      {"{ctrl+u}{Alt+F}{Ctrl+Enter}", {21, 289, 10}},
      {"{Down*3}{ Up * 2 }", {key::kDown, key::kDown, key::kDown, key::kUp, key::kUp}},
      {"{{x}", {'{', 'x', '}'}},
      {"Mü{Timeout}ß", {'M', 0x81, -1000, 0xE1}},  // typed as code page 850
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(codes(c.script), c.keys) << c.script;
  // Each of these throws: an unknown name, an unclosed brace, a zero or non-numeric count, empty
  // braces and a count without a name.
  for (const char* bad : {"{Nope}", "{Enter", "{Down*0}", "{Down*x}", "{}", "{*3}"})
    EXPECT_THROW(parse_key_script(bad), ScriptError) << bad;
}

TEST(KeyScript, MoreKeysCanBeTypedLater) {
  HeadlessStation st("a");
  EXPECT_EQ(st.console.wait_key(), 'a');
  // type appends to what is left of the script. keys_left counts keys not yet taken, so it is 1
  // because 'a' has already been read.
  st.type("{F10}");
  EXPECT_EQ(st.backend.keys_left(), 1u);
  EXPECT_EQ(st.console.wait_key(), key::kF10);
  EXPECT_THROW(st.type("{Bad}"), ScriptError);
}

// find counts each glyph as one screen column. The Müller bytes written in code page 850 are
// therefore found at column 2 by their UTF-8 spelling, and the three ╠ come from the rules on rows
// 2, 4 and 22.
TEST(ScreenHarness, FindsTextByScreenColumn) {
  HeadlessStation st;
  draw_main_frame(st.console, Attr::of(15, 1));
  st.console.write(1, 37, "PELORA");
  st.console.write(23, 2, "M\x81ller");  // Müller in code page 850
  const auto s = st.screen();
  EXPECT_EQ(s.find("PELORA"), (TextPos{1, 37}));
  EXPECT_EQ(s.find("Müller"), (TextPos{23, 2}));
  EXPECT_EQ(s.find("╣"), (TextPos{2, 79}));
  EXPECT_EQ(s.find_all("╠").size(), 3u);
  EXPECT_FALSE(s.find("fehlt"));
  EXPECT_EQ(s.trimmed(1), "║" + std::string(36, ' ') + "PELORA" + std::string(36, ' ') + "║");
  EXPECT_EQ(s.text_at(23, 2, 6), "Müller");
  EXPECT_SCREEN_CONTAINS(st, "PELORA");
  EXPECT_SCREEN_CONTAINS(st.console, "Müller");
  EXPECT_SCREEN_LACKS(s, "fehlt");
}

// screen_contains returns a gtest assertion result whose failure message prints each screen row
// prefixed by its two-digit number and '|'.
TEST(ScreenHarness, FailureShowsTheScreen) {
  HeadlessStation st;
  st.console.write(7, 0, "Zeile sieben");
  const auto result = pelora::testing::screen_contains("st", "\"x\"", st.screen(), "nicht da");
  ASSERT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("07|Zeile sieben"), std::string::npos) << result.message();
}

}  // namespace
}  // namespace pelora::console
