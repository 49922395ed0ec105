/*
 * Runs a body in a forked child that sees one folder replaced by a nearly full tmpfs copy. The
 * child enters new user and mount namespaces and maps its own uid and gid to root there. It makes
 * its mounts private, reads the folder, mounts the tmpfs over it, writes the copies back, and
 * fills the rest until the disk refuses. Any setup failure exits with kNoNamespace, which the
 * parent turns into nullopt, as it does a failed fork.
 */
#include "support/full_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/processes.h"

namespace pelora::testing {
namespace {

// The exit code of a child that could not set the disk up.
constexpr int kNoNamespace = 97;

bool write_proc(const char* file, const std::string& text) {
  const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// The files of `dir` (no folders), read whole.
std::map<std::string, std::string> read_folder(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    files[e.path().filename().string()] = file_bytes(e.path());
  }
  return files;
}

// Makes `dir` a tmpfs holding `files`, full but for about `room` bytes.
bool full_copy(const std::filesystem::path& dir, const std::map<std::string, std::string>& files,
               std::size_t room) {
  // Allows one MiB of slack plus a page per file: files of 1000 and 5000 bytes give 1048576 + 5096
  // + 9096 = 1062768.
  std::size_t size = 1 << 20;
  for (const auto& [name, bytes] : files) size += bytes.size() + 4096;
  const std::string options = "size=" + std::to_string(size) + ",mode=0777";
  if (::mount("pelora-full", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
  for (const auto& [name, bytes] : files) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  // Filled to the last page, then the room given back.
  const std::filesystem::path filler = dir / "FILLER";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::vector<char> block(4096, 0);
  off_t written = 0;
  for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) written += n;
  // The loop stops on the first write that fails or writes nothing; only ENOSPC means the disk is
  // full, and any other stop fails the setup.
  const bool full = errno == ENOSPC;
  // Shortening the filler by room frees that much again; when room exceeds what was written, the
  // filler is emptied.
  const bool ok = full && ::ftruncate(fd, written > static_cast<off_t>(room) ? written - static_cast<off_t>(room) : 0) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::optional<int> on_full_disk(const std::filesystem::path& dir, std::size_t room,
                                const std::function<int()>& body) {
  const pid_t pid = spawn([&] {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return kNoNamespace;
    // An unprivileged process must deny setgroups before it may write its gid_map.
    if (!write_proc("/proc/self/setgroups", "deny") ||
        !write_proc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !write_proc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return kNoNamespace;
    // Private propagation keeps the tmpfs mount from reaching the parent's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kNoNamespace;
    // read_folder runs before full_copy mounts, so the copy holds the contents the tmpfs then
    // hides.
    if (!full_copy(dir, read_folder(dir), room)) return kNoNamespace;
    return body();
  });
  if (pid < 0) return std::nullopt;
  const int code = exit_code(pid);
  if (code == kNoNamespace) return std::nullopt;
  return code;
}

}  // namespace pelora::testing
