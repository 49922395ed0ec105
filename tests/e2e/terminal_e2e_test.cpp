// Starts the program (in its key-test mode: the main frame and the name of
// the last key) in a detached tmux session of 80x25, types keys into it with
// tmux and reads the screen back: the frame glyphs arrive as UTF-8, function
// keys with modifiers reach the program, a small window gets a message, and
// the terminal is given back on Esc and on SIGTERM.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Result {
  int status = -1;  // exit code, -1 when it could not run
  std::string out;
};

// Runs a program with arguments (no shell) and collects its output. A
// command that may start the tmux server must not capture: the server
// would keep the pipe open and the read would never end.
Result run(const std::vector<std::string>& args, bool capture = true) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  Result result;
  if (rc == 0) {
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) result.out.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(fds[0]);
  return result;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A tmux server of our own (unique socket), killed when done.
class Tmux {
 public:
  Tmux() : socket_("pelora-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++count_)) {
    std::string pattern = "/tmp/pelora-e2e-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  ~Tmux() {
    run({"tmux", "-L", socket_, "kill-server"}, false);
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  Result cmd(std::vector<std::string> args, bool capture = true) const {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return run(args, capture);
  }

  // Starts the program in session "t"; false when tmux cannot run here.
  bool start(const std::string& term, int cols = 80, int rows = 25) const {
    const Result r = cmd({"new-session", "-d", "-s", "t", "-x", std::to_string(cols), "-y",
                          std::to_string(rows), "--", "env",
                          "TERM=" + term, "LANG=C.UTF-8", "LC_ALL=C.UTF-8", PELORA_BINARY, "--key-test",
                          "--root", root_},
                       /*capture=*/false);
    if (r.status != 0) return false;
    cmd({"set-option", "-t", "t", "remain-on-exit", "on"});
    return true;
  }

  std::vector<std::string> screen() const { return split_lines(cmd({"capture-pane", "-p", "-t", "t"}).out); }
  std::string format(const std::string& fmt) const {
    std::string s = cmd({"display-message", "-p", "-t", "t", fmt}).out;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }
  void keys(const std::string& key) const { cmd({"send-keys", "-t", "t", key}); }

  // Polls the screen until `pred` holds (up to 10 s); the last screen.
  template <class Pred>
  std::vector<std::string> wait_for(Pred pred) const {
    std::vector<std::string> s;
    for (int i = 0; i < 200; ++i) {
      s = screen();
      if (pred(s)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return s;
  }
  std::vector<std::string> wait_for_text(const std::string& text, int row = -1) const {
    return wait_for([&](const std::vector<std::string>& s) {
      for (int r = 0; r < static_cast<int>(s.size()); ++r)
        if ((row < 0 || r == row) && s[static_cast<std::size_t>(r)].find(text) != std::string::npos) return true;
      return false;
    });
  }
  bool wait_dead() const {
    for (int i = 0; i < 200; ++i) {
      if (format("#{pane_dead}") == "1") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  static inline int count_ = 0;
  std::string socket_;
  std::string root_;  // program root of the run, empty in the end
};

std::string dump(const std::vector<std::string>& s) {
  std::string out;
  for (const auto& l : s) out += l + "\n";
  return out;
}

bool shows(const std::vector<std::string>& s, const std::string& text) {
  for (const auto& l : s)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

class TerminalE2E : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    unsetenv("TMUX");  // a test run inside tmux starts a server of its own
    setenv("LC_ALL", "C.UTF-8", 1);
    if (run({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed or cannot run here";
  }
  // Starts the program; skips the test where tmux cannot open a session.
  void start(int cols = 80, int rows = 25) {
    if (!tmux_.start(GetParam(), cols, rows))
      GTEST_SKIP() << "tmux cannot start a session here (no pseudo-terminal?)";
  }
  Tmux tmux_;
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
    tmux_.keys(k.tmux);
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
  tmux_.keys("Escape");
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
