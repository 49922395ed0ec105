/*
 * Wraps POSIX and std::filesystem calls into the file operations the screens use, and reports
 * failures as error codes, nullopt, false or empty results instead of exceptions. Single-file
 * lookups and directory listings both turn a stat result into a FileInfo through info_from_stat,
 * with a code page 850 name and a local date and time. copy_file_to and write_file_replacing both
 * put their bytes into a MarkedTemp beside the target and finish with put_in_place. Pattern
 * matching uppercases both sides before glob_match, so listings ignore case.
 */
#include "platform/sys/files.h"
#include "platform/sys/fd.h"
#include "platform/sys/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/text/cp850.h"
#include "platform/text/strings.h"

namespace pelora::sys {
namespace {

FileInfo info_from_stat(const fs::path& p, const struct stat& st) {
  FileInfo info;
  info.path = p;
  info.name = text::utf8_to_cp850(p.filename().string());
  info.is_directory = S_ISDIR(st.st_mode);
  // A directory always reports size 0, whatever stat says.
  info.size = info.is_directory ? 0 : static_cast<std::uintmax_t>(st.st_size);
  std::tm tm{};
  const std::time_t t = st.st_mtime;
  ::localtime_r(&t, &tm);
  // A date that from_ymd rejects becomes a default Date instead of failing the lookup.
  info.date = text::Date::from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday).value_or(text::Date());
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  info.time = buf;
  return info;
}

// Worked example: the pattern "A*C" against "ABXC" first matches "A". The star then records star=1
// and mark=1, and the mismatches on "B" and "X" each restart after the star with one more name
// character absorbed. "C" then matches, and p ends at 3, the pattern's length.
bool glob_match(std::string_view pat, std::string_view name) {
  // Iterative "*"/"?" matching with one backtrack point.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || pat[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  // The stars skipped just above match an empty rest, so "AB*" matches "AB".
  return p == pat.size();
}

}  // namespace

bool file_exists(const fs::path& p) {
  std::error_code ec;
  // The error_code overload makes a permission or lookup failure read as false instead of
  // throwing.
  return fs::is_regular_file(p, ec);
}

bool directory_exists(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

std::optional<FileInfo> file_info(const fs::path& p) {
  struct stat st {};
  // stat follows links, so a link reports its target. A missing or unreadable path gives nullopt.
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  return info_from_stat(p, st);
}

std::error_code copy_file_to(const fs::path& from, const fs::path& to) {
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return last_error();
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return last_error();
  // A directory is refused before any temporary file is created.
  if (S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::is_a_directory);

  MarkedTemp out(to);
  if (!out) return out.error();
  char buf[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in.get(), buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (got == 0) break;
    if (!write_all(out.fd(), buf, static_cast<std::size_t>(got))) return last_error();
  }
  // The copy takes the source's permission bits, including set-id and sticky bits. They are set
  // while it still has its temporary name.
  if (::fchmod(out.fd(), st.st_mode & 07777) != 0) return last_error();
  return out.put_in_place();
}

std::error_code write_file_replacing(const fs::path& to, std::string_view bytes) {
  MarkedTemp out(to);
  if (!out) return out.error();
  // Returning here skips put_in_place, so this call leaves the target name untouched.
  if (const std::error_code ec = out.write(bytes)) return ec;
  return out.put_in_place();
}

mode_t current_umask() {
  // umask() itself would have to change the mask to read it, racing other
  // threads that create files.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // The field is octal. For example, "Umask:\t0022" parses with base 8, and stoul skips the tab,
    // giving 022.
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  // This fallback is used when the status file cannot be read or has no Umask line.
  return 022;
}

bool keep_mode_and_group(int fd, const fs::path& original) {
  struct stat old {};
  // When there is no file to copy from, a new file gets 0666 less the umask. For example, a umask
  // of 022 gives 0644.
  if (::stat(original.c_str(), &old) != 0) return ::fchmod(fd, 0666 & ~current_umask()) == 0;
  struct stat now {};
  // fchown is attempted only when the groups differ.
  if (::fstat(fd, &now) == 0 && now.st_gid != old.st_gid) {
    // Only a member of the group (or the superuser) may do this; otherwise
    // the file keeps the group it was created with.
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) { /* see above */ }
  }
  // After the group: changing it may clear the set-id bits.
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

std::error_code rename_file(const fs::path& from, const fs::path& to, bool replace) {
  // With replace set, a plain rename silently overwrites an existing `to`.
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : last_error();
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // Only EINVAL and ENOSYS mean the flag is unsupported. Any other failure, such as EEXIST, is
  // returned as it is.
  if (errno != EINVAL && errno != ENOSYS) return last_error();
  // File systems without RENAME_NOREPLACE: a hard link fails just as
  // atomically when the name is taken (two stations creating the same new
  // cash book), then the old name goes.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return {};
  }
  if (errno == EEXIST) return std::make_error_code(std::errc::file_exists);
  // Nor hard links: check first, which is not atomic.
  struct stat st {};
  // lstat is used, so even a dangling symlink at `to` counts as taken.
  if (::lstat(to.c_str(), &st) == 0) return std::make_error_code(std::errc::file_exists);
  return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : last_error();
}

std::error_code delete_file(const fs::path& p) {
  struct stat st {};
  // lstat is used, so a symlink is removed itself and not its target. A link to a directory is
  // unlinked rather than refused.
  if (::lstat(p.c_str(), &st) != 0) return last_error();
  if (S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  return ::unlink(p.c_str()) == 0 ? std::error_code() : last_error();
}

std::error_code make_directories(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec) return ec;
  // When creation reports no error, p must still be a directory. Otherwise the result is
  // not_a_directory.
  return fs::is_directory(p, ec) ? std::error_code() : std::make_error_code(std::errc::not_a_directory);
}

bool pattern_match(std::string_view pattern, std::string_view name) {
  // "*.*" becomes "*" so that names without a dot match too.
  if (pattern == "*.*") pattern = "*";
  return glob_match(text::upper(pattern), text::upper(name));
}

std::vector<FileInfo> list_directory(const fs::path& dir, std::string_view pattern, bool include_directories) {
  std::vector<FileInfo> out;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  // A missing or unreadable directory gives an empty list.
  if (ec) return out;
  for (const fs::directory_entry& e : it) {
    // Names are converted to code page 850 before matching, so patterns are compared in code page
    // 850 as well.
    const std::string name = text::utf8_to_cp850(e.path().filename().string());
    if (!pattern_match(pattern, name)) continue;
    struct stat st {};
    if (::stat(e.path().c_str(), &st) != 0) continue;  // a dangling link or a file just deleted
    // stat follows links, so a link to a regular file is listed as a file. Other entries, such as
    // sockets and FIFOs, are skipped.
    if (S_ISDIR(st.st_mode) ? !include_directories : !S_ISREG(st.st_mode)) continue;
    out.push_back(info_from_stat(e.path(), st));
  }
  std::sort(out.begin(), out.end(), [](const FileInfo& a, const FileInfo& b) {
    const std::string ua = text::upper(a.name), ub = text::upper(b.name);
    // Names equal ignoring case are ordered by their exact bytes. For example, "A.TXT" sorts
    // before "a.txt", so the order is always the same.
    return ua != ub ? ua < ub : a.name < b.name;
  });
  return out;
}

std::vector<FileInfo> list_matching(const fs::path& pattern_path, bool include_directories) {
  // A bare pattern such as "*.DBF" lists the current directory.
  const fs::path dir = pattern_path.has_parent_path() ? pattern_path.parent_path() : fs::path(".");
  return list_directory(dir, text::utf8_to_cp850(pattern_path.filename().string()), include_directories);
}

std::optional<std::uintmax_t> free_disk_space(const fs::path& p) {
  std::error_code ec;
  const fs::space_info s = fs::space(p, ec);
  if (ec) return std::nullopt;
  // This returns the space available to an unprivileged user, not the total free space.
  return s.available;
}

std::string computer_name() {
  struct utsname u {};
  // If uname fails, the result is an empty string.
  if (::uname(&u) != 0) return std::string();
  return u.nodename;
}

std::string os_name() {
  struct utsname u {};
  if (::uname(&u) != 0) return std::string();
  return std::string(u.sysname) + " " + u.release;
}

std::optional<fs::path> program_path() {
  std::error_code ec;
  // The executable's path comes from reading the /proc/self/exe link. nullopt when the link cannot
  // be read.
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return p;
}

std::optional<FileInfo> program_file_info() {
  const auto p = program_path();
  if (!p) return std::nullopt;
  return file_info(*p);
}

}  // namespace pelora::sys
