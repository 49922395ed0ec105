// The widgets in a real terminal: a demo program runs in a detached tmux
// session of 80x25; keys typed through tmux drive its menu, form and browse
// grid, and the screen is read back.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Result {
  int status = -1;
  std::string out;
};

// Runs a program (no shell) and collects its standard output.
Result run(const std::vector<std::string>& args) {
  // Close-on-exec, so the tmux server a client starts does not inherit the
  // pipe and keep the read below from ever seeing its end.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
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

class Tmux {
 public:
  Tmux() : socket_("pelora-ui-" + std::to_string(getpid())) {}
  ~Tmux() { run({"tmux", "-L", socket_, "kill-server"}); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  Result cmd(std::vector<std::string> args) const {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return run(args);
  }
  bool start() const {
    if (cmd({"new-session", "-d", "-s", "t", "-x", "80", "-y", "25", "--", "env", "TERM=xterm-256color",
             "LANG=C.UTF-8", "LC_ALL=C.UTF-8", PELORA_UI_DEMO})
            .status != 0)
      return false;
    cmd({"set-option", "-t", "t", "remain-on-exit", "on"});
    return true;
  }
  void keys(const std::vector<std::string>& ks) const {
    for (const auto& k : ks) cmd({"send-keys", "-t", "t", k});
  }
  std::string screen() const { return cmd({"capture-pane", "-p", "-t", "t"}).out; }
  // Waits up to 10 s for `text` to show; the last screen.
  std::string wait_for(const std::string& text) const {
    std::string s;
    for (int i = 0; i < 200; ++i) {
      s = screen();
      if (s.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return s;
  }
  bool wait_dead() const {
    for (int i = 0; i < 200; ++i) {
      std::string d = cmd({"display-message", "-p", "-t", "t", "#{pane_dead}"}).out;
      if (d.rfind("1", 0) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
};

TEST(UiTerminal, MenuFormAndBrowseInARealTerminal) {
  unsetenv("TMUX");
  if (run({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed or cannot run here";
  Tmux tmux;
  if (!tmux.start()) GTEST_SKIP() << "tmux cannot start a session here";

  std::string s = tmux.wait_for("Eingabe mit Bildern");
  ASSERT_NE(s.find("FORMULAR  LISTE  ENDE"), std::string::npos) << s;

  // The form: a name upper-cased by "@!", an amount and a date.
  tmux.keys({"Enter"});
  s = tmux.wait_for("Name ......:");
  ASSERT_NE(s.find("Betrag ....:"), std::string::npos) << s;
  tmux.keys({"meier", "Enter", "12.5", "Enter", "241224", "Enter"});
  s = tmux.wait_for("Gespeichert:");
  EXPECT_NE(s.find("Gespeichert: MEIER                   12.50 24.12.24"), std::string::npos) << s;

  // The grid: Ctrl+PgDn to the last row, two up, Enter chooses.
  tmux.keys({"Right", "Enter"});
  s = tmux.wait_for("Zeile  1");
  EXPECT_NE(s.find("NR |TEXT"), std::string::npos) << s;
  tmux.keys({"C-NPage"});
  s = tmux.wait_for(" 50|Zeile 50");
  EXPECT_NE(s.find(" 50|Zeile 50"), std::string::npos) << s;
  tmux.keys({"Up", "Up", "Enter"});
  s = tmux.wait_for("Gewaehlt:");
  EXPECT_NE(s.find("Gewaehlt: Zeile 48"), std::string::npos) << s;

  // "Ende" leaves the program.
  tmux.keys({"End", "Enter"});
  EXPECT_TRUE(tmux.wait_dead()) << tmux.screen();
}

}  // namespace
