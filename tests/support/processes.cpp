/*
 * Forks children that run a function and leave with _exit, and reaps them with waitpid to turn
 * their end into a number. run_in_processes() starts every child before waiting on any, so they
 * run at once.
 */
#include "support/processes.h"

#include <sys/wait.h>

#include <vector>

namespace pelora::testing {

pid_t spawn(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Stays 99 when body throws, since the catch takes every exception.
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  return pid;
}

int exit_code(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by SIGKILL gives -9.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

bool run_in_processes(int n, const std::function<int(int)>& work) {
  std::vector<pid_t> children;
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    const pid_t pid = spawn([&work, i] { return work(i); });
    // Children already started are still waited on below.
    if (pid < 0) {
      ok = false;
      break;
    }
    children.push_back(pid);
  }
  for (pid_t pid : children)
    if (exit_code(pid) != 0) ok = false;
  return ok;
}

}  // namespace pelora::testing
