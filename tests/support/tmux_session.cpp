/*
 * Runs tmux as child processes through posix_spawnp, and gives each TmuxSession a server of its
 * own by prefixing every command with its private socket and an empty config. Keys go out with
 * send-keys after last_sent_ is stamped, and screens come back through capture-pane, split into
 * lines. Waiting combines screen polls with the nanosecond stamp the program writes to the
 * key-wait file. key_wait_began reads that stamp, and wait_key_wait and wait_next_key_wait compare
 * it with last_sent_. settle adds a second look, so both the screen and the stamp must hold still
 * for 5 ms.
 */
#include "support/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace pelora::testing {

RunResult run_program(const std::vector<std::string>& args, bool capture) {
  // Close-on-exec, so nothing the child starts inherits the read end, and
  // the write end lives on only where it was put onto standard output.
  int fds[2];
  // On pipe failure it returns the default RunResult: status -1 and no output.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture) {
    // dup2 clears close-on-exec on the new descriptor, so the child's standard output survives the
    // exec while its copy of fds[1] does not.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // posix_spawnp takes non-const pointers but does not write through them; the strings in args
  // outlive the call.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  // The parent's write end is closed next, so the read loop below sees end of file once every
  // remaining holder of the child's output has closed it.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  RunResult result;
  if (rc == 0) {
    char buf[4096];
    // Without capture, no write end is left open and the first read returns 0 at once.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) result.out.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal reports -1, the same as one that never started.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ::close(fds[0]);
  return result;
}

std::string dump(const std::vector<std::string>& lines) {
  std::string out;
  // Every line gets a newline, the last one included.
  for (const auto& l : lines) out += l + "\n";
  return out;
}

bool shows(const std::vector<std::string>& lines, std::string_view text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // A trailing newline adds no empty last line: "a\nb\n" gives {"a","b"}, while "a\n\nb" keeps the
  // empty middle line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// Members initialise in declaration order, and dir_ comes first, so both paths are built inside a
// directory that already exists.
TmuxSession::TmuxSession(std::string_view tag)
    : socket_((dir_ / ("tmux-" + std::string(tag))).string()), key_wait_file_((dir_ / "key-wait").string()) {}

// The body runs before dir_ is destroyed, so the socket is still there when kill-server connects.
TmuxSession::~TmuxSession() { cmd({"kill-server"}, false); }

// run_program passes environ on, so unsetting TMUX here also removes it from every later child.
bool TmuxSession::available() {
  ::unsetenv("TMUX");
  return run_program({"tmux", "-V"}).status == 0;
}

bool TmuxSession::start(const std::vector<std::string>& command, int cols, int rows,
                        const std::string& term) const {
  // env sets the terminal, the locale and the key-wait path for the program; the command itself
  // follows the "env" arguments.
  std::vector<std::string> args = {"new-session", "-d", "-s", "t", "-x", std::to_string(cols), "-y",
                                   std::to_string(rows), "--", "env", "TERM=" + term, "LANG=C.UTF-8",
                                   "LC_ALL=C.UTF-8", "PELORA_KEY_WAIT_FILE=" + key_wait_file_};
  args.insert(args.end(), command.begin(), command.end());
  // new-session may start the server, so its output is not captured.
  if (cmd(std::move(args), /*capture=*/false).status != 0) return false;
  // remain-on-exit keeps the pane after the program ends, so its last screen and #{pane_dead} stay
  // readable; a failure here is ignored.
  cmd({"set-option", "-t", "t", "remain-on-exit", "on"});
  return true;
}

RunResult TmuxSession::cmd(std::vector<std::string> args, bool capture) const {
  args.insert(args.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
  return run_program(args, capture);
}

void TmuxSession::key(const std::string& name) const {
  sending();
  cmd({"send-keys", "-t", "t", name});
}

void TmuxSession::keys(std::initializer_list<std::string> names) const {
  for (const auto& k : names) key(k);
}

void TmuxSession::type(const std::string& text) const {
  sending();
  // With -l a word such as "Enter" is typed as letters, not as the named key.
  cmd({"send-keys", "-t", "t", "-l", text});
}

TmuxSession::Lines TmuxSession::screen() const { return split_lines(cmd({"capture-pane", "-p", "-t", "t"}).out); }

std::string TmuxSession::line(int row) const {
  const Lines s = screen();
  // A row out of range, negative included, gives an empty string.
  return row >= 0 && row < static_cast<int>(s.size()) ? s[static_cast<std::size_t>(row)] : std::string();
}

std::string TmuxSession::format(const std::string& fmt) const {
  std::string s = cmd({"display-message", "-p", "-t", "t", fmt}).out;
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

TmuxSession::Lines TmuxSession::wait_for_text(const std::string& text, int row,
                                              std::chrono::milliseconds timeout) const {
  return wait_for(
      [&](const Lines& s) {
        if (row < 0) return shows(s, text);
        return row < static_cast<int>(s.size()) &&
               s[static_cast<std::size_t>(row)].find(text) != std::string::npos;
      },
      timeout);
}

std::optional<TmuxSession::Clock::time_point> TmuxSession::key_wait_began() const {
  // Read twice: a number caught while the program rewrites it is not taken.
  const auto read = [&]() -> std::optional<unsigned long long> {
    std::ifstream in(key_wait_file_);
    unsigned long long ns = 0;
    if (!(in >> ns)) return std::nullopt;
    return ns;
  };
  // A stamp counts only when two successive reads agree: reads of 5, 7 and 7 give 7. A missing or
  // unparsable file gives two empty reads, which agree but are rejected below.
  std::optional<unsigned long long> a = read(), b = read();
  for (int i = 0; i < 3 && a != b; ++i) {
    a = b;
    b = read();
  }
  if (!a || a != b) return std::nullopt;
  // steady_clock is the system's monotonic clock, which the program reads.
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(*a)));
}

bool TmuxSession::wait_key_wait(Clock::time_point deadline) const {
  // The back end makes the file when it starts. Without it the program
  // reads its keys some other way (a line prompt): a pause as before.
  std::error_code ec;
  // With the error_code overload, a path that cannot be checked counts as missing.
  if (!std::filesystem::exists(key_wait_file_, ec)) {
    std::this_thread::sleep_for(kUntoldPause);
    return true;
  }
  for (int polls = 1;; ++polls) {
    const auto began = key_wait_began();
    // The epoch means a key is being worked on. Only a wait that began at or after the last send
    // counts.
    if (began && *began != Clock::time_point() && *began >= last_sent_) return true;
    if (Clock::now() >= deadline) return false;
    // Now and then whether the program is still there to wait for: the
    // screen of one that ended stays as it is.
    if (polls % 50 == 0 && format("#{pane_dead}") == "1") return true;
    std::this_thread::sleep_for(kIdlePoll);
  }
}

void TmuxSession::wait_next_key_wait(std::optional<Clock::time_point> before, Clock::time_point deadline) const {
  while (Clock::now() < deadline) {
    const auto began = key_wait_began();
    // began != before demands a new key wait, not the one seen when the screen was read.
    if (began && began != before && *began != Clock::time_point() && *began >= last_sent_) return;
    std::this_thread::sleep_for(kIdlePoll);
  }
}

bool TmuxSession::settle(Clock::time_point deadline, Lines& s) const {
  while (wait_key_wait(deadline)) {
    const auto began = key_wait_began();
    s = screen();
    // If the screen or the stamp changed during these 5 ms, the loop waits for a key wait again.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (screen() == s && key_wait_began() == began) return true;
    if (Clock::now() >= deadline) break;
  }
  return false;
}

bool TmuxSession::wait_idle(std::chrono::milliseconds timeout) const {
  Lines s;
  return settle(Clock::now() + timeout, s);
}

bool TmuxSession::wait_dead(std::chrono::milliseconds timeout) const {
  // Integer division of durations: 10000 ms / 50 ms gives 201 checks. A timeout of zero still
  // gives one check.
  for (auto i = timeout / kPoll; i >= 0; --i) {
    if (format("#{pane_dead}") == "1") return true;
    // No sleep follows the last check.
    if (i > 0) std::this_thread::sleep_for(kPoll);
  }
  return false;
}

}  // namespace pelora::testing
