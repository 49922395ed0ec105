// Light-bar menus driven by key scripts: moving, wrapping, separators,
// messages, presets, the stuffed Enter of the auto-run and hot keys.

#include "platform/ui/menu.h"

#include <gtest/gtest.h>

#include "support/headless_station.h"

namespace pelora::ui {
namespace {

using testing::HeadlessStation;
namespace key = console::key;

Menu main_bar(console::Console& con) {
  Menu m(con);
  m.item(1, 1, "KONTAKTE", "Adressen");
  m.item(1, 10, "KONTINGENTE", "Flugdaten");
  m.item(1, 22, "PREISE", "Preise");
  m.item(1, 29, "ENDE", "Programm-Ausgang");
  return m;
}

TEST(Menu, ArrowsMoveAndWrapEnterChoosesEscGivesZero) {
  const struct {
    const char* keys;
    int preset;
    int chosen;
  } cases[] = {
      {"{Enter}", 1, 1},
      {"{Right}{Right}{Enter}", 1, 3},
      {"{Left}{Enter}", 1, 4},           // wraps to the last
      {"{Right}{Enter}", 4, 1},          // wraps to the first
      {"{Down}{Up}{Up}{Enter}", 2, 1},   // vertical keys work on a bar too
      {"{End}{Enter}", 1, 4},
      {"{Home}{PgDn}", 3, 1},            // PgDn chooses like Enter
      {"{Ctrl+U}x{F7}{Enter}", 2, 2},    // other keys change nothing
      {"{Right}{Esc}", 1, 0},
      {"{Enter}", 9, 4},                 // a preset past the end is the last item
  };
  for (const auto& c : cases) {
    HeadlessStation st(c.keys);
    Menu m = main_bar(st.console);
    EXPECT_EQ(m.run(c.preset), c.chosen) << c.keys;
    EXPECT_EQ(st.backend.keys_left(), 0u) << c.keys;
  }
}

TEST(Menu, HighlightAndMessageFollowTheCurrentItem) {
  HeadlessStation st("{Right}");
  st.console.set_colour("W+/B,N/W");
  Menu m = main_bar(st.console);
  EXPECT_THROW(m.run(1), console::ScriptExhausted);
  const auto screen = st.screen();
  EXPECT_EQ(screen.text_at(1, 1, 36), "KONTAKTE KONTINGENTE PREISE ENDE    ");
  EXPECT_EQ(screen.attr(1, 10), st.console.colours().enhanced());
  EXPECT_EQ(screen.attr(1, 1), st.console.colours().standard());
  EXPECT_EQ(screen.trimmed(23), std::string(35, ' ') + "Flugdaten");
}

TEST(Menu, MessageRowIsLeftAloneWhenNoItemHasOne) {
  HeadlessStation st("{Enter}");
  st.console.write(23, 2, "[Esc]:Ende");
  Menu m = Menu::horizontal(st.console, 3, 2, {"Neu", "Laden", "Speichern"});
  EXPECT_EQ(m.run(), 1);
  const auto screen = st.screen();
  EXPECT_EQ(screen.trimmed(23), "  [Esc]:Ende");
  EXPECT_EQ(screen.trimmed(3), "  Neu  Laden  Speichern");
}

TEST(Menu, StuffedEnterChoosesThePresetWithoutAKeyTyped) {
  HeadlessStation st;  // no keys at all: the Enter must come from the buffer
  st.console.stuff_key(key::kEnter);
  Menu m = main_bar(st.console);
  EXPECT_EQ(m.run(3), 3);
}

TEST(Menu, BoxMenuSkipsSeparatorsAndNumbersOnlyItems) {
  const std::vector<std::pair<std::string, std::string>> items = {
      {"Buchung [Camping]", ""}, {"Buchung [Camping Erweitert]", ""}, {std::string(29, '-'), ""},
      {"Buchung [Pauschal]", ""}, {std::string(29, '-'), ""},         {"Buchung [AMS]", ""},
  };
  const MenuBox box{5, 29, 12, 59};
  {
    HeadlessStation st("{Down}{Down}{Enter}");
    Menu m = vertical_menu(st.console, box, items);
    EXPECT_EQ(m.size(), 4);
    EXPECT_EQ(m.run(), 3);  // two moves pass the dashes: "Buchung [Pauschal]"
    const auto screen = st.screen();
    EXPECT_EQ(screen.text_at(5, 29, 31), "┌" + [] { std::string s; for (int i = 0; i < 29; ++i) s += "─"; return s; }() + "┐");
    EXPECT_EQ(screen.text_at(6, 30, 29), "Buchung [Camping]            ");
    EXPECT_EQ(screen.text_at(8, 30, 29), std::string(29, '-'));
  }
  {
    HeadlessStation st("{Up}{Enter}");
    Menu m = vertical_menu(st.console, box, items);
    EXPECT_EQ(m.run(1), 4);  // wraps over the last separator to the last item
  }
  {
    HeadlessStation st("{Down}{Enter}");
    Menu m = vertical_menu(st.console, box, items);
    EXPECT_EQ(m.run(4), 1);  // and from the last item back to the first
  }
}

TEST(Menu, HotKeysFireInsideAndTheMenuGoesOn) {
  HeadlessStation st("{F2}{Right}{Enter}");
  int fired = 0;
  st.console.bind_hot_key(key::kF2, [&] { ++fired; });
  Menu m = main_bar(st.console);
  EXPECT_EQ(m.run(1), 2);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(st.console.last_key(), key::kEnter);
}

}  // namespace
}  // namespace pelora::ui
