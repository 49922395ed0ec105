/*
 * Cleans a table's folder after a stopped replacement. The marked temporaries are left to the
 * system layer; then the folder is scanned for "<name>.tmp<digits>" files whose process is gone.
 */
#include "platform/db/file_mode.h"

#include <signal.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/text/strings.h"

namespace pelora::db {

namespace {

// Whether `digits` is the id of a process that is gone from this machine.
bool dead_process(std::string_view digits) {
  // Nine digits at most, so stol's result fits a pid_t. Signal 0 only probes for the process;
  // EPERM means it exists, so only ESRCH counts as dead.
  if (!text::is_digits(digits) || digits.size() > 9) return false;
  const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
  return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

int remove_leftovers(const std::filesystem::path& file) {
  int removed = sys::remove_abandoned_temps_of(file);
  const std::string name = file.filename().string();
  std::error_code ec;
  // An empty parent means the current folder. A listing error ends the scan without throwing.
  std::filesystem::directory_iterator it(file.parent_path().empty() ? "." : file.parent_path(), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.size() <= name.size() + 1 || n.compare(0, name.size(), name) != 0 || n[name.size()] != '.') continue;
    const std::string_view rest = std::string_view(n).substr(name.size() + 1);
    if (rest.rfind("tmp", 0) == 0 && dead_process(rest.substr(3))) {
      std::error_code rm;
      // Only regular files are removed; a failed removal is skipped and not counted.
      if (it->is_regular_file(rm) && std::filesystem::remove(it->path(), rm)) ++removed;
    }
  }
  return removed;
}

}  // namespace pelora::db
