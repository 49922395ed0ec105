// The widgets in a real terminal: a demo program runs in a detached tmux
// session of 80x25; keys typed through tmux drive its menu, form and browse
// grid, and the screen is read back.

#include <gtest/gtest.h>

#include <string>

#include "support/tmux_session.h"

namespace {

using pelora::testing::dump;
using pelora::testing::shows;
using pelora::testing::TmuxSession;

TEST(UiTerminal, MenuFormAndBrowseInARealTerminal) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed or cannot run here";
  TmuxSession tmux("ui");
  if (!tmux.start({PELORA_UI_DEMO})) GTEST_SKIP() << "tmux cannot start a session here";

  auto s = tmux.wait_for_text("Eingabe mit Bildern");
  ASSERT_TRUE(shows(s, "FORMULAR  LISTE  ENDE")) << dump(s);

  // The form: a name upper-cased by "@!", an amount and a date.
  tmux.key("Enter");
  s = tmux.wait_for_text("Name ......:");
  ASSERT_TRUE(shows(s, "Betrag ....:")) << dump(s);
  tmux.keys({"meier", "Enter", "12.5", "Enter", "241224", "Enter"});
  s = tmux.wait_for_text("Gespeichert:");
  EXPECT_TRUE(shows(s, "Gespeichert: MEIER                   12.50 24.12.24")) << dump(s);

  // The grid: Ctrl+PgDn to the last row, two up, Enter chooses.
  tmux.keys({"Right", "Enter"});
  s = tmux.wait_for_text("Zeile  1");
  EXPECT_TRUE(shows(s, "NR |TEXT")) << dump(s);
  tmux.key("C-NPage");
  s = tmux.wait_for_text(" 50|Zeile 50");
  EXPECT_TRUE(shows(s, " 50|Zeile 50")) << dump(s);
  tmux.keys({"Up", "Up", "Enter"});
  s = tmux.wait_for_text("Gewaehlt:");
  EXPECT_TRUE(shows(s, "Gewaehlt: Zeile 48")) << dump(s);

  // "Ende" leaves the program.
  tmux.keys({"End", "Enter"});
  EXPECT_TRUE(tmux.wait_dead()) << dump(tmux.screen());
}

}  // namespace
