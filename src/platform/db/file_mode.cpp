#include "platform/db/file_mode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <fstream>
#include <string_view>
#include <string>

namespace pelora::db {

namespace {

// Whether `digits` is the id of a process that is gone.
bool dead_process(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
  return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

int remove_leftovers(const std::filesystem::path& file, bool with_pack) {
  const std::string name = file.filename().string();
  std::error_code ec;
  int removed = 0;
  std::filesystem::directory_iterator it(file.parent_path().empty() ? "." : file.parent_path(), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.size() <= name.size() + 1 || n.compare(0, name.size(), name) != 0 || n[name.size()] != '.') continue;
    const std::string_view rest = std::string_view(n).substr(name.size() + 1);
    bool stale = false;
    if (rest == "pack") {
      stale = with_pack;
    } else if (rest.rfind("tmp", 0) == 0) {
      stale = dead_process(rest.substr(3));
    } else if (const auto dot = rest.find('.'); dot != std::string_view::npos && rest.size() - dot - 1 == 6) {
      stale = dead_process(rest.substr(0, dot));
    }
    std::error_code rm;
    if (stale && it->is_regular_file(rm) && std::filesystem::remove(it->path(), rm)) ++removed;
  }
  return removed;
}

}  // namespace pelora::db
