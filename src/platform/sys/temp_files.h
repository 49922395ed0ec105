#pragma once
// Files written under a temporary name beside the file they become, and
// renamed onto it when complete: a pack's copy, an index or a table being
// built, a text or a drop file being written. Every such file is named
// "<target name>.<pid>.XXXXXX" and carries a mark while it is written: an
// open-file-description write lock on one byte far beyond any data (and
// beyond the table and index locks, which live at 2^32 and 2^40), held by
// the writer until the file has taken its final name or is gone. The
// kernel drops the lock with the writer, whichever station it runs on, so
// a temporary file without the mark is what a stopped writer left behind,
// and only such a file is ever removed by another process. A process id in
// a name says nothing about a process on another machine.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace pelora::sys {

// The byte of the mark.
inline constexpr std::int64_t kWritingMark = std::int64_t{1} << 50;

// Takes the mark on `fd` (open for writing); it is held until the last
// descriptor of that open is closed. False when another open holds it.
bool mark_as_writing(int fd);

// A marked temporary file beside `target`, named "<target name>.<pid>.XXXXXX"
// (mkstemp, mode 0600). Returns its descriptor (open for reading and
// writing, the mark taken) and its path in *path; -1 with errno set on
// failure.
int create_marked_temp(const std::filesystem::path& target, std::filesystem::path* path);

// Whether a file name is one a file gets while it is written:
// "<name>.<digits>.XXXXXX", or "<name>.pack" (a pack's copy of earlier
// versions).
bool is_temporary_name(std::string_view name);

// Removes the temporary file `path` when no process holds its mark. True
// when it was removed.
bool remove_if_abandoned(const std::filesystem::path& path);

// Removes the abandoned temporary files of `target` ("<target
// name>.<digits>.XXXXXX", "<target name>.pack"): what a stopped writer of
// that file left, for a folder no start of a station clears. Returns how
// many were removed.
int remove_abandoned_temps_of(const std::filesystem::path& target);

// Removes every abandoned temporary file (is_temporary_name, no mark) of
// `dir`; for the start of a station. Returns how many were removed.
int remove_abandoned_files(const std::filesystem::path& dir);

// One file written under a marked temporary name beside `target`, with the
// mode and group of the file it replaces (see keep_mode_and_group). The
// mark is held for as long as the object lives; a file that never took its
// name is removed when it goes.
//
//   MarkedTemp t(target);
//   if (!t) return t.error();
//   ... write through t.fd() or to t.path() ...
//   return t.put_in_place();
class MarkedTemp {
 public:
  explicit MarkedTemp(std::filesystem::path target);
  ~MarkedTemp();
  MarkedTemp(MarkedTemp&& other) noexcept;
  MarkedTemp& operator=(MarkedTemp&&) = delete;
  MarkedTemp(const MarkedTemp&) = delete;
  MarkedTemp& operator=(const MarkedTemp&) = delete;

  // False when the file could not be made (error() says why).
  explicit operator bool() const { return fd_ >= 0; }
  std::error_code error() const { return error_; }
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& target() const { return target_; }

  // Writes `bytes` at the end of what was written through this object.
  std::error_code write(std::string_view bytes);

  // Flushes the file to disk (unless `sync` is false) and renames it onto
  // the target; with `replace` false a target that exists meanwhile is kept
  // (file_exists). On failure the file is removed and the target is as it
  // was. The mark is given up only after the rename.
  std::error_code put_in_place(bool replace = true, bool sync = true);

  // Removes the file now (it never takes its name).
  void discard();

 private:
  std::filesystem::path target_;
  std::filesystem::path path_;
  int fd_ = -1;
  bool placed_ = false;
  std::error_code error_;
};

}  // namespace pelora::sys
