#pragma once
// Files that replace a table or an index (pack, re-creation, rebuild) are
// written under a temporary name and renamed over the old one. The new
// file must keep the old one's permissions and group: a data folder shared
// through a group (tables at 0660) would otherwise end up with files the
// other stations cannot write.

#include <sys/types.h>

#include <filesystem>

#include "platform/sys/files.h"

namespace pelora::db {

// The mode and group rule itself is the file system layer's (sys/files.h);
// the table store's callers use it under these names.
using sys::current_umask;
using sys::keep_mode_and_group;

// Removes what a stopped replacement of `file` left in its folder: the
// packed copy "<name>.pack" (REQUIRES: the caller holds the table
// exclusively, so no pack of it runs) and temporary files
// "<name>.tmp<pid>" and "<name>.<pid>.XXXXXX" of processes that no longer
// exist. Returns how many were removed.
int remove_leftovers(const std::filesystem::path& file, bool with_pack);

}  // namespace pelora::db
