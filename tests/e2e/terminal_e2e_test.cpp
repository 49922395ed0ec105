// Starts the program (in its key-test mode: the main frame and the name of
// the last key) in a detached tmux session of 80x25, types keys into it with
// tmux and reads the screen back: the frame glyphs arrive as UTF-8, function
// keys with modifiers reach the program, a small window gets a message, and
// the terminal is given back on Esc and on SIGTERM.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using pelora::testing::dump;
using pelora::testing::shows;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class TerminalE2E : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    setenv("LC_ALL", "C.UTF-8", 1);
    if (!pelora::testing::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed or cannot run here";
  }
  // Starts the program in its key-test mode on a root of its own; skips the
  // test where tmux cannot open a session.
  void start(int cols = 80, int rows = 25) {
    if (!tmux_.start({PELORA_BINARY, "--key-test", "--root", root_.path().string()}, cols, rows, GetParam()))
      GTEST_SKIP() << "tmux cannot start a session here (no pseudo-terminal?)";
  }
  pelora::testing::TempDir root_;
  pelora::testing::TmuxSession tmux_{"e2e"};
};

TEST_P(TerminalE2E, FrameModifiedKeysResizeAndExit) {
  start();
  if (IsSkipped()) return;
  auto s = tmux_.wait_for_text("PELORA", 1);
  ASSERT_GE(s.size(), 25u) << dump(s);
  const std::string rule = "╠" + repeat("═", 78) + "╣";
  EXPECT_EQ(s[0], "╔" + repeat("═", 78) + "╗") << dump(s);
  EXPECT_EQ(s[2], rule);
  EXPECT_EQ(s[4], rule);
  EXPECT_EQ(s[22], rule);
  EXPECT_EQ(s[24], "╚" + repeat("═", 78) + "╝");
  EXPECT_EQ(s[12], "║" + repeat(" ", 78) + "║");

  // Keys as tmux names them, and the name the program shows for them.
  const struct {
    const char* tmux;
    const char* shown;
  } keys[] = {
      {"S-F3", "Shift+F3"},   {"M-F10", "Alt+F10"},  {"C-F4", "Ctrl+F4"},     {"F1", "F1"},
      {"S-F9", "Shift+F9"},   {"C-F10", "Ctrl+F10"}, {"M-F2", "Alt+F2"},      {"F12", "F12"},
      {"C-NPage", "Ctrl+PgDn"}, {"C-PPage", "Ctrl+PgUp"}, {"C-Home", "Ctrl+Home"},
      {"Home", "Home"},       {"End", "End"},        {"IC", "Ins"},           {"DC", "Del"},
      {"BTab", "Shift+Tab"},  {"Tab", "Tab"},        {"Enter", "Enter"},      {"C-j", "Ctrl+Enter"},
      {"BSpace", "BackSpace"}, {"C-h", "Ctrl+BackSpace"}, {"M-f", "Alt+F"},   {"M-m", "Alt+M"},
      {"C-u", "Ctrl+U"},      {"Up", "Up"},          {"ä", "ä"},
  };
  for (const auto& k : keys) {
    tmux_.key(k.tmux);
    const std::string want = "Taste: " + std::string(k.shown) + " ";
    s = tmux_.wait_for_text(want, 3);
    ASSERT_TRUE(shows(s, want)) << k.tmux << " did not arrive as " << k.shown << ":\n" << dump(s);
  }

  // Too small a window gets a message; large enough again, the screen returns.
  tmux_.cmd({"resize-window", "-t", "t", "-x", "60", "-y", "20"});
  s = tmux_.wait_for_text("80 x 25");
  EXPECT_TRUE(shows(s, "zu klein")) << dump(s);
  tmux_.cmd({"resize-window", "-t", "t", "-x", "80", "-y", "25"});
  s = tmux_.wait_for_text("PELORA", 1);
  EXPECT_TRUE(shows(s, "Taste: ä ")) << dump(s);
  EXPECT_EQ(s[2], rule) << dump(s);

  // Esc ends the program and gives the terminal back (the frame is gone).
  tmux_.key("Escape");
  ASSERT_TRUE(tmux_.wait_dead()) << dump(tmux_.screen());
  EXPECT_EQ(tmux_.format("#{pane_dead_signal}"), "");
  EXPECT_FALSE(shows(tmux_.screen(), "PELORA")) << dump(tmux_.screen());
}

TEST_P(TerminalE2E, TerminationSignalRestoresTheTerminal) {
  start();
  if (IsSkipped()) return;
  auto s = tmux_.wait_for_text("PELORA", 1);
  ASSERT_TRUE(shows(s, "PELORA")) << dump(s);
  const int pid = std::atoi(tmux_.format("#{pane_pid}").c_str());
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  ASSERT_TRUE(tmux_.wait_dead());
  // tmux may mark the pane dead before it has collected how the process
  // ended, and under load it sometimes never reports it; when it does, the
  // program must have died of the signal it was sent.
  std::string signal;
  for (int i = 0; i < 40 && signal.empty(); ++i) {
    signal = tmux_.format("#{pane_dead_signal}");
    if (signal.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!signal.empty()) {
    EXPECT_EQ(signal, "15");
  }
  EXPECT_FALSE(shows(tmux_.screen(), "PELORA")) << dump(tmux_.screen());
}

TEST_P(TerminalE2E, StartsInASmallWindow) {
  start(60, 20);
  if (IsSkipped()) return;
  auto s = tmux_.wait_for_text("80 x 25");
  ASSERT_TRUE(shows(s, "60 x 20")) << dump(s);
  tmux_.cmd({"resize-window", "-t", "t", "-x", "80", "-y", "25"});
  s = tmux_.wait_for_text("PELORA", 1);
  EXPECT_EQ(s[0], "╔" + repeat("═", 78) + "╗") << dump(s);
  EXPECT_FALSE(shows(s, "80 x 25")) << dump(s);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalE2E, ::testing::Values("xterm-256color", "tmux-256color"),
                         [](const auto& param_info) {
                           std::string name = param_info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
