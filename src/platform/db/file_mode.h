#pragma once
// Files that replace a table or an index (pack, re-creation, rebuild) are
// written under a temporary name and renamed over the old one. The new
// file must keep the old one's permissions and group: a data folder shared
// through a group (tables at 0660) would otherwise end up with files the
// other stations cannot write.

#include <sys/types.h>

#include <filesystem>

namespace pelora::db {

// Gives the file open as `fd` the mode and group of the file at
// `original`; when there is none, the mode a new file gets (0666 less the
// umask). False when the system refuses the mode. A group the process may
// not give away is left as it is (the folder's set-group-id bit, where a
// shared folder uses it, gives new files the folder's group anyway).
bool keep_mode_and_group(int fd, const std::filesystem::path& original);

// Removes what a stopped replacement of `file` left in its folder: the
// packed copy "<name>.pack" (REQUIRES: the caller holds the table
// exclusively, so no pack of it runs) and temporary files
// "<name>.tmp<pid>" and "<name>.<pid>.XXXXXX" of processes that no longer
// exist. Returns how many were removed.
int remove_leftovers(const std::filesystem::path& file, bool with_pack);

// The process's file-creation mask, read without changing it.
mode_t current_umask();

}  // namespace pelora::db
