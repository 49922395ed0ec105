#pragma once
// The file system as the screens see it: existence, date, time and size of
// files, copy, rename, delete, directories and their listings with DOS-style
// patterns, free space, and the few facts about the machine the system
// information shows. Paths here are Linux paths; translating the original's
// "\PELORA\..." texts is PathMapper's job (paths.h).

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/text/date.h"

namespace pelora::sys {

namespace fs = std::filesystem;

// One directory entry as a listing shows it.
struct FileInfo {
  std::string name;        // file name only, in code page 850
  fs::path path;           // the full Linux path
  std::uintmax_t size = 0; // bytes; 0 for directories
  text::Date date;         // local modification date
  std::string time;        // local modification time "hh:mm:ss"
  bool is_directory = false;
};

bool file_exists(const fs::path& p);  // a regular file (or a link to one)
bool directory_exists(const fs::path& p);

// Facts about one file; nullopt when it does not exist.
std::optional<FileInfo> file_info(const fs::path& p);

// Copies `from` to `to`, replacing `to`. The copy is written beside the target
// under a marked temporary name (sys/temp_files.h), flushed to disk and then
// renamed into place, so a failed copy (full disk) never leaves a truncated
// file under the target name.
std::error_code copy_file_to(const fs::path& from, const fs::path& to);

// Writes `bytes` as the whole content of `to`: under a marked temporary
// name beside it (sys/temp_files.h: what a killed writer left there is
// removed once its mark is gone), flushed to disk, then renamed into place.
// A failure or a killed process never leaves part of the content under the
// name; the old file stays. The new file keeps the mode and group of the
// file it replaces.
std::error_code write_file_replacing(const fs::path& to, std::string_view bytes);

// Gives the file open as `fd` the mode and group of the file at `original`;
// when there is none, the mode a new file gets (0666 less the umask). False
// when the system refuses the mode. A group the process may not give away is
// left as it is (the folder's set-group-id bit, where a shared folder uses
// it, gives new files the folder's group anyway). A data folder shared
// through a group (files at 0660) would otherwise end up with files the
// other stations cannot write.
bool keep_mode_and_group(int fd, const fs::path& original);

// The process's file-creation mask, read without changing it.
mode_t current_umask();

// Renames; fails with file_exists when `to` exists and `replace` is false
// (as the original's rename did), so nothing is overwritten by accident.
std::error_code rename_file(const fs::path& from, const fs::path& to, bool replace = false);

// Deletes one file (not a directory); no_such_file_or_directory when missing.
std::error_code delete_file(const fs::path& p);

// Creates a directory and its missing parents; success when it exists.
std::error_code make_directories(const fs::path& p);

// True when `name` matches a DOS pattern with "*" and "?", ignoring case
// ("*.DBF", "PL_20??.DBF", "*.*" matches names without a dot too).
bool pattern_match(std::string_view pattern, std::string_view name);

// The entries of `dir` whose names match `pattern`, sorted by name (ignoring
// case). Directories are listed only when asked for; "." and ".." never.
// A missing directory gives an empty list.
std::vector<FileInfo> list_directory(const fs::path& dir, std::string_view pattern = "*",
                                     bool include_directories = false);
// The same for a path whose last part is a pattern ("/data/PLRDAT/*.DBF").
std::vector<FileInfo> list_matching(const fs::path& pattern_path, bool include_directories = false);

// Bytes available to this user on the file system holding `p`.
std::optional<std::uintmax_t> free_disk_space(const fs::path& p);

// The computer's network name, and the operating system's name and release
// ("Linux 6.1.0-18-amd64").
std::string computer_name();
std::string os_name();

// The running program's file (/proc/self/exe) and its facts.
std::optional<fs::path> program_path();
std::optional<FileInfo> program_file_info();

}  // namespace pelora::sys
