#pragma once
// Files that replace a table or an index (pack, re-creation, rebuild) are
// written under a temporary name and renamed over the old one. The new
// file must keep the old one's permissions and group: a data folder shared
// through a group (tables at 0660) would otherwise end up with files the
// other stations cannot write.
//
// While such a file is written it carries the writer's mark (see
// sys/temp_files.h), so that only what a stopped writer left behind is
// ever removed by another process.

#include <sys/types.h>

#include <filesystem>

#include "platform/sys/files.h"
#include "platform/sys/temp_files.h"

namespace pelora::db {

// The mode and group rule itself is the file system layer's (sys/files.h);
// the table store's callers use it under these names.
using sys::current_umask;
using sys::keep_mode_and_group;

// The marked temporary files are the file system layer's (sys/temp_files.h);
// the table store's callers use them under these names.
using sys::create_marked_temp;
using sys::is_temporary_name;
using sys::kWritingMark;
using sys::mark_as_writing;
using sys::remove_abandoned_files;
using sys::remove_if_abandoned;

// Removes what a stopped replacement of `file` left in its folder: the
// packed copy "<name>.pack" and "<name>.<pid>.XXXXXX" when nobody holds
// their mark, and "<name>.tmp<pid>" of processes that no longer exist on
// this machine (earlier versions wrote those, unmarked). Returns how many
// were removed.
int remove_leftovers(const std::filesystem::path& file);

}  // namespace pelora::db
