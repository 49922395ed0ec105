#pragma once
// Files that replace a table or an index (pack, re-creation, rebuild) are
// written under a temporary name and renamed over the old one. The new
// file must keep the old one's permissions and group: a data folder shared
// through a group (tables at 0660) would otherwise end up with files the
// other stations cannot write.
//
// While such a file is written it carries a mark: an open-file-description
// write lock on one byte far beyond any data (and beyond the table and
// index locks, which live at 2^32 and 2^40), held by the writer until the
// file has taken its final name or is gone. The kernel drops the lock with
// the writer, whichever station it runs on, so a temporary file without
// the mark is what a stopped writer left behind, and only such a file is
// ever removed by another process. A process id in a name says nothing
// about a process on another machine.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/sys/files.h"

namespace pelora::db {

// The mode and group rule itself is the file system layer's (sys/files.h);
// the table store's callers use it under these names.
using sys::current_umask;
using sys::keep_mode_and_group;

// The byte of the mark.
inline constexpr std::int64_t kWritingMark = std::int64_t{1} << 50;

// Takes the mark on `fd` (open for writing); it is held until the last
// descriptor of that open is closed. False when another open holds it.
bool mark_as_writing(int fd);

// A marked temporary file beside `target`, named "<target name>.<pid>.XXXXXX"
// (mkstemp). Returns its descriptor (open for reading and writing, the mark
// taken) and its path in *path; -1 with errno set on failure.
int create_marked_temp(const std::filesystem::path& target, std::filesystem::path* path);

// Whether a file name is one the table store gives a file while writing it:
// "<name>.pack" (a pack's copy) or "<name>.<digits>.XXXXXX" (an index being
// built).
bool is_temporary_name(std::string_view name);

// Removes the temporary file `path` when no process holds its mark. True
// when it was removed.
bool remove_if_abandoned(const std::filesystem::path& path);

// Removes what a stopped replacement of `file` left in its folder: the
// packed copy "<name>.pack" and "<name>.<pid>.XXXXXX" when nobody holds
// their mark, and "<name>.tmp<pid>" of processes that no longer exist on
// this machine (those are written unmarked). Returns how many were
// removed.
int remove_leftovers(const std::filesystem::path& file);

// Removes every abandoned temporary file (is_temporary_name, no mark) of
// `dir`; for the start of a station. Returns how many were removed.
int remove_abandoned_files(const std::filesystem::path& dir);

}  // namespace pelora::db
