// A new office in a real terminal: the program starts on an empty program
// root in tmux, the set-up screen is filled in as a user would, the first
// user logs in with the code chosen there, leaves the main frame with Esc,
// is back at the login prompt and ends the program there.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Runs a program (no shell); its output when `capture`. A command that may
// start the tmux server must not capture, or the read would never end.
std::string run(const std::vector<std::string>& args, bool capture, int* status = nullptr) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture) posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  int st = -1;
  if (rc == 0) {
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    waitpid(pid, &st, 0);
    st = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  close(fds[0]);
  if (status != nullptr) *status = st;
  return out;
}

// Whether a process has ended: gone, or a zombie its parent has not
// collected yet.
bool ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

class Office {
 public:
  Office() : socket_("pelora-login-e2e-" + std::to_string(getpid())) {
    std::string pattern = "/tmp/pelora-office-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  ~Office() {
    run({"tmux", "-L", socket_, "kill-server"}, false);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  Office(const Office&) = delete;
  Office& operator=(const Office&) = delete;

  std::filesystem::path root() const { return std::filesystem::path(dir_) / "PELORA"; }

  bool start() {
    int status = -1;
    run({"tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", "80", "-y", "25",
         "--", "env", "TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", PELORA_BINARY, "--root",
         root().string()},
        false, &status);
    if (status != 0) return false;
    tmux({"set-option", "-t", "t", "remain-on-exit", "on"});
    return true;
  }

  std::string tmux(std::vector<std::string> args) const {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return run(args, true);
  }
  // Literal text, then named keys.
  void type(const std::string& text) const { tmux({"send-keys", "-t", "t", "-l", text}); }
  void key(const std::string& name) const { tmux({"send-keys", "-t", "t", name}); }

  std::string screen() const { return tmux({"capture-pane", "-p", "-t", "t"}); }
  std::string line(int row) const {
    const std::string s = screen();
    std::size_t at = 0;
    for (int r = 0; r < row && at != std::string::npos; ++r) {
      at = s.find('\n', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return {};
    return s.substr(at, s.find('\n', at) - at);
  }
  std::string format(const std::string& fmt) const {
    std::string s = tmux({"display-message", "-p", "-t", "t", fmt});
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }

  // Polls until the text shows (up to 15 s).
  bool wait_for(const std::string& text) const {
    for (int i = 0; i < 300; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool wait_dead() const {
    for (int i = 0; i < 200; ++i) {
      if (format("#{pane_dead}") == "1") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
  std::string dir_;
};

TEST(NewOfficeE2E, SetupScreenToALoggedInFrameAndBackToTheLoginPrompt) {
  unsetenv("TMUX");
  int status = -1;
  run({"tmux", "-V"}, true, &status);
  if (status != 0) GTEST_SKIP() << "tmux is not installed";
  Office office;
  if (!office.start()) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(office.wait_for("Ersteinrichtung")) << office.screen();
  const std::vector<std::string> fields = {
      "Reisebuero Sonne GmbH", "", "Hauptstr. 1", "40210", "Duesseldorf", "0211 123456", "", "",
      "info@sonne.de", "V1", "anna", "geheim1", "geheim1", "chef2024", "chef2024"};
  for (const std::string& f : fields) {
    if (!f.empty()) office.type(f);
    office.key("Enter");
  }
  ASSERT_TRUE(office.wait_for("Angaben speichern und Datenbestand anlegen (J/N) ? J")) << office.screen();
  office.key("Enter");
  ASSERT_TRUE(office.wait_for("Einrichtung abgeschlossen !")) << office.screen();
  EXPECT_TRUE(std::filesystem::exists(office.root() / "PLRDAT" / "EINSTELL.DBF"));
  office.key("Space");

  // The start screen with the company name, then the login prompt.
  ASSERT_TRUE(office.wait_for("R e i s e b u e r o   S o n n e")) << office.screen();
  ASSERT_TRUE(office.wait_for("Benutzer-Code ? ........")) << office.screen();
  office.type("geheim1");
  EXPECT_TRUE(office.wait_for("Benutzer-Code ? ¦¦¦¦¦¦¦.")) << office.screen();
  EXPECT_EQ(office.screen().find("geheim1"), std::string::npos);  // never shown
  office.key("Enter");

  ASSERT_TRUE(office.wait_for("KONTAKTE KONTINGENTE PREISE")) << office.screen();
  EXPECT_EQ(office.line(24).find("╚ANNA═"), 0u) << office.screen();
  // The working year (the calendar year of the installation) at column 75.
  const std::string status_line = office.line(24);
  const std::size_t corner = status_line.find("╝");
  ASSERT_NE(corner, std::string::npos);
  ASSERT_GE(corner, 4u);
  EXPECT_EQ(status_line.substr(corner - 4, 4).find_first_not_of("0123456789"), std::string::npos)
      << status_line;

  // The option question of the first pass ("N"); then through the menus
  // with arrows and a function key, and out with ENDE.
  ASSERT_TRUE(office.wait_for("Buchungen mit Option listen (J/N) ?")) << office.screen();
  office.key("Enter");
  ASSERT_TRUE(office.wait_for("Passagierlisten, Rechnungen, Abrechnungen etc.")) << office.screen();
  office.key("Home");
  office.key("Enter");
  ASSERT_TRUE(office.wait_for("Agenturen Veranstalter Flugges.")) << office.screen();
  office.key("Right");
  office.key("Enter");
  ASSERT_TRUE(office.wait_for("Diese Funktion ist noch nicht verfuegbar !")) << office.screen();
  office.key("Enter");
  office.key("Escape");
  // Back on the main bar (a key right behind Esc could be read as Alt+key).
  ASSERT_TRUE(office.wait_for("Adressen von Agenturen, Veranstalter, Kunden etc.")) << office.screen();
  office.key("F3");
  ASSERT_TRUE(office.wait_for("Diese Funktion ist noch nicht verfuegbar !")) << office.screen();
  office.key("Enter");
  ASSERT_TRUE(office.wait_for("Adressen von Agenturen, Veranstalter, Kunden etc.")) << office.screen();
  office.key("Escape");
  ASSERT_TRUE(office.wait_for("Programm-Ausgang")) << office.screen();
  office.key("Enter");
  ASSERT_TRUE(office.wait_for("Benutzer-Code ? ........")) << office.screen();
  office.key("Escape");
  ASSERT_TRUE(office.wait_for("Datensicherung nicht vergessen !")) << office.screen();
  const int pid = std::atoi(office.format("#{pane_pid}").c_str());
  ASSERT_GT(pid, 0);
  office.key("Space");
  ASSERT_TRUE(office.wait_dead()) << office.screen();
  // tmux may mark the pane dead before it has collected the exit status;
  // then at least the program must be gone.
  std::string exit_status;
  for (int i = 0; i < 40 && exit_status.empty(); ++i) {
    exit_status = office.format("#{pane_dead_status}");
    if (exit_status.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (exit_status.empty()) {
    EXPECT_TRUE(ended(pid));
  } else {
    EXPECT_EQ(exit_status, "0");
  }
}

}  // namespace
