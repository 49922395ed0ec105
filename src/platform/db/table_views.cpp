/*
 * Keeps the mappings that closed tables leave behind, up to kKept of them. A later open takes one
 * back by its device and inode. The destructor unmaps whatever is still kept.
 */
#include "platform/db/table_views.h"

#include <sys/mman.h>

namespace pelora::db {

TableViews::~TableViews() {
  for (const View& v : kept_) unmap(v);
}

void TableViews::unmap(const View& v) {
  if (v.base != nullptr) ::munmap(v.base, v.reserved);
}

std::optional<TableViews::View> TableViews::take(const std::filesystem::path& path,
                                                 std::uint64_t dev, std::uint64_t ino) {
  std::optional<View> found;
  std::vector<View> rest;
  for (View& v : kept_) {
    if (!found && v.dev == dev && v.ino == ino) {
      found = std::move(v);
    } else if (v.path == path && (v.dev != dev || v.ino != ino)) {
      unmap(v);
    } else {
      rest.push_back(std::move(v));
    }
  }
  kept_ = std::move(rest);
  return found;
}

void TableViews::keep(View v) {
  if (v.base == nullptr) return;
  kept_.push_back(std::move(v));
  // A ninth view pushes out the front one, the oldest.
  if (kept_.size() > kKept) {
    unmap(kept_.front());
    kept_.erase(kept_.begin());
  }
}

}  // namespace pelora::db
