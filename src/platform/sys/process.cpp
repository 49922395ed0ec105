/*
 * Runs an external program and collects its output. run_process opens the child's standard input
 * from a file or /dev/null and gives it close-on-exec pipes for stdout and stderr. It starts the
 * child with posix_spawnp, reads both pipes until they close, then waits for it and records its
 * exit status or signal. find_program checks whether a name leads to a runnable regular file,
 * searching PATH for names without a slash. Failures are reported as text in ProcessResult::error.
 */
#include "platform/sys/process.h"
#include "platform/sys/fd.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

// This is passed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace pelora::sys {

namespace {

// Both pipe ends are close-on-exec: the child gets only what dup2 gives it.
bool make_pipe(Fd& read_end, Fd& write_end) {
  int fds[2];
  // pipe2 sets close-on-exec at creation, so the ends are never without it.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end.reset(fds[0]);
  write_end.reset(fds[1]);
  return true;
}

// This also serves posix_spawnp, which returns its error number instead of setting errno.
std::string errno_text(int err) { return std::strerror(err); }

// Reads both streams until the child closes them, keeping up to `limit`
// bytes of each.
void drain(Fd& out, Fd& err, std::string& out_text, std::string& err_text, std::size_t limit) {
  // Both pipes are polled together. Reading one to its end while the child fills the other could
  // leave both sides waiting.
  pollfd fds[2] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};
  std::string* texts[2] = {&out_text, &err_text};
  int open_count = 2;
  char buf[4096];
  while (open_count > 0) {
    // A timeout of -1 waits with no limit.
    const int n = ::poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Any other poll error ends the drain, leaving the captured text partial.
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      // 0 means end of file. A read error also ends that stream.
      if (got <= 0) {
        fds[i].fd = -1;  // poll ignores negative descriptors
        --open_count;
        continue;
      }
      std::string& t = *texts[i];
      // Bytes past the limit are still read and dropped, so the child never stalls on a full pipe.
      // For example, with a limit of 10, a size of 8 and 4096 bytes read, 2 bytes are appended.
      if (t.size() < limit) t.append(buf, std::min(static_cast<std::size_t>(got), limit - t.size()));
    }
  }
}

}  // namespace

ProcessResult run_process(std::span<const std::string> argv, const ProcessOptions& options) {
  ProcessResult result;
  if (argv.empty() || argv[0].empty()) {
    result.error = "no program given";
    return result;
  }

  // Without a stdin_file, the child reads /dev/null.
  Fd in(::open(options.stdin_file ? options.stdin_file->c_str() : "/dev/null",
               O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    result.error = "cannot open " +
                   (options.stdin_file ? options.stdin_file->string() : std::string("/dev/null")) +
                   ": " + errno_text(errno);
    return result;
  }
  Fd out_r, out_w, err_r, err_w;
  // On failure, the Fd objects close whatever was already opened.
  if (!make_pipe(out_r, out_w) || !make_pipe(err_r, err_w)) {
    result.error = "cannot create a pipe: " + errno_text(errno);
    return result;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The descriptors made by dup2 lack close-on-exec, so standard input, output and error reach the
  // child.
  posix_spawn_file_actions_adddup2(&actions, in.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_w.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_w.get(), STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Descriptors opened elsewhere without close-on-exec (a table, its locks)
  // must not live on in the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawnp searches PATH for a name without a slash. rc carries the error number.
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // started stays false when spawning fails.
  if (rc != 0) {
    result.error = "cannot run " + argv[0] + ": " + errno_text(rc);
    return result;
  }
  result.started = true;

  // Our copies of the child's ends must go, or the pipes never report EOF.
  in.reset();
  out_w.reset();
  err_w.reset();
  drain(out_r, err_r, result.stdout_text, result.stderr_text, options.capture_limit);

  int status = 0;
  pid_t w;
  do {
    // The wait comes after the drain, so a child that closed its streams but keeps running still
    // blocks here.
    w = ::waitpid(pid, &status, 0);
  } while (w < 0 && errno == EINTR);
  if (w < 0) {
    result.error = "cannot wait for " + argv[0] + ": " + errno_text(errno);
    return result;
  }
  // When neither case applies, exit_status and signal keep their default values.
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::optional<std::filesystem::path> find_program(const std::string& program) {
  if (program.empty()) return std::nullopt;
  auto runnable = [](const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
  };
  // A name with a slash is tested as given, relative to the current directory, without any search.
  if (program.find('/') != std::string::npos) {
    if (runnable(program)) return std::filesystem::path(program);
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  // When PATH is unset, a fixed list of directories is searched.
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    const std::filesystem::path candidate =
        std::filesystem::path(dir.empty() ? "." : std::string(dir)) / program;
    if (runnable(candidate)) return candidate;
    // The last entry is tested before the loop ends.
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

}  // namespace pelora::sys
