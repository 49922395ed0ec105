#pragma once
// Drives a program in a real terminal for end-to-end tests: a detached tmux
// session on a server of its own (a socket in a temporary folder of its
// own), keys typed from outside and the pane read back as text lines. The
// server is killed and its socket removed with the object.
//
// The program is started with PELORA_KEY_WAIT_FILE pointing into that
// folder: the terminal back end writes there when it begins to wait for a
// key with nothing typed. A wait for the screen here also waits until the
// program has read the keys sent last and waits for the next, so a key
// sent after it is neither lost with the type-ahead nor read as Alt+key.

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <optional>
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

  // Polls the screen until `pred` holds or `timeout` has passed, then
  // waits until the program waits for its next key (see above); the
  // screen then if `pred` still holds, else the one where it held (a text
  // the program showed on its way), or the last one after a time-out.
  template <class Pred>
  Lines wait_for(Pred pred, std::chrono::milliseconds timeout = kWait) const {
    const auto end = Clock::now() + timeout;
    Lines s;
    for (;;) {
      const std::optional<Clock::time_point> before = key_wait_began();
      s = screen();
      if (pred(s)) break;
      if (Clock::now() >= end) return s;
      wait_next_key_wait(before, std::min(end, Clock::now() + kPoll));
    }
    Lines settled;
    if (settle(Clock::now() + kWait, settled) && pred(settled)) return settled;
    return s;
  }
  // Until `text` shows (on line `row`, or on any line when row < 0).
  Lines wait_for_text(const std::string& text, int row = -1, std::chrono::milliseconds timeout = kWait) const;
  // Until the program in the pane has ended.
  bool wait_dead(std::chrono::milliseconds timeout = kWait) const;

  // Until the program waits for a key again after the keys sent last (or
  // has ended), with its screen drawn; false when `timeout` passed first.
  bool wait_idle(std::chrono::milliseconds timeout = kWait) const;

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kPoll{50};
  static constexpr std::chrono::milliseconds kIdlePoll{2};
  // After a screen of a program that does not tell its key waits.
  static constexpr std::chrono::milliseconds kUntoldPause{300};

  // When the program began the key wait it is in; the clock's epoch while
  // it works on a key, empty when it has not told (yet).
  std::optional<Clock::time_point> key_wait_began() const;
  // Until the program has begun a key wait after the last key sent or has
  // ended (a pause for one that does not tell); false when the deadline
  // came first.
  bool wait_key_wait(Clock::time_point deadline) const;
  // Until a key wait other than `before` has begun after the last key sent,
  // or the deadline.
  void wait_next_key_wait(std::optional<Clock::time_point> before, Clock::time_point deadline) const;
  // Until the program waits for a key after the last key sent with a screen
  // that no longer changes (tmux may not have read all the program wrote
  // yet); that screen in `s`. False when the deadline came first.
  bool settle(Clock::time_point deadline, Lines& s) const;
  // Taken before the keys go: the program may read them and wait again
  // before tmux has answered. A key wait begun meanwhile for an earlier key
  // ends when these keys come, which the second look (settle) sees.
  void sending() const { last_sent_ = Clock::now(); }

  TempDir dir_;
  std::string socket_;
  std::string key_wait_file_;
  mutable Clock::time_point last_sent_{};  // when the last keys were sent
};

}  // namespace pelora::testing
