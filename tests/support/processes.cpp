#include "support/processes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace pelora::testing {

bool run_in_processes(int n, const std::function<int(int)>& work) {
  std::vector<pid_t> children;
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    const pid_t pid = fork();
    if (pid < 0) {
      ok = false;
      break;
    }
    if (pid == 0) {
      int code = 1;
      try {
        code = work(i);
      } catch (...) {
      }
      _exit(code);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      ok = false;
  }
  return ok;
}

}  // namespace pelora::testing
