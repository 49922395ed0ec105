#pragma once
// Drives a program in a real terminal for end-to-end tests: a detached tmux
// session on a server of its own (a socket in a temporary folder of its
// own), keys typed from outside and the pane read back as text lines. The
// server is killed and its socket removed with the object.

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace pelora::testing {

struct RunResult {
  int status = -1;  // exit code, -1 when it could not run or did not exit
  std::string out;
};

// Runs a program with arguments (no shell), its standard error discarded,
// its standard output collected when `capture`. A command that may start
// the tmux server must not capture: the server would keep the pipe open and
// the read would never end.
RunResult run_program(const std::vector<std::string>& args, bool capture = true);

// The lines joined again, for failure messages.
std::string dump(const std::vector<std::string>& lines);
// Whether any line contains `text`.
bool shows(const std::vector<std::string>& lines, std::string_view text);

class TmuxSession {
 public:
  using Lines = std::vector<std::string>;
  static constexpr std::chrono::milliseconds kWait{10000};

  // `tag` names the socket for whoever has to look at a stray server.
  // tmux leaves its socket file behind, hence the folder of its own.
  explicit TmuxSession(std::string_view tag);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Whether tmux runs here at all; also leaves an enclosing tmux session
  // (TMUX) out, so a test run inside tmux gets a server of its own.
  static bool available();

  // Starts `command` in session "t" of cols x rows with TERM=`term` and a
  // UTF-8 locale; the pane stays after the program ends. False when tmux
  // cannot open a session here (no pseudo-terminal?).
  bool start(const std::vector<std::string>& command, int cols = 80, int rows = 25,
             const std::string& term = "xterm-256color") const;

  // Any tmux command on this server.
  RunResult cmd(std::vector<std::string> args, bool capture = true) const;
  // Named keys ("Enter", "C-NPage"), one tmux call each.
  void key(const std::string& name) const;
  void keys(std::initializer_list<std::string> names) const;
  // Literal text.
  void type(const std::string& text) const;

  Lines screen() const;
  // One line of the screen, empty when there is no such line.
  std::string line(int row) const;
  // A tmux format ("#{pane_dead}") for the pane, without its line end.
  std::string format(const std::string& fmt) const;

  // Polls the screen until `pred` holds or `timeout` has passed; the last screen.
  template <class Pred>
  Lines wait_for(Pred pred, std::chrono::milliseconds timeout = kWait) const {
    Lines s;
    for (auto i = timeout / kPoll; i >= 0; --i) {
      s = screen();
      if (pred(s) || i == 0) break;
      std::this_thread::sleep_for(kPoll);
    }
    return s;
  }
  // Until `text` shows (on line `row`, or on any line when row < 0).
  Lines wait_for_text(const std::string& text, int row = -1, std::chrono::milliseconds timeout = kWait) const;
  // Until the program in the pane has ended.
  bool wait_dead(std::chrono::milliseconds timeout = kWait) const;

 private:
  static constexpr std::chrono::milliseconds kPoll{50};
  TempDir dir_;
  std::string socket_;
};

}  // namespace pelora::testing
