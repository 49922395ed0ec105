#include "core/table_maintenance.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "core/catalogue.h"
#include "core/tables.h"
#include "platform/db/dbf_file.h"
#include "platform/sys/files.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;

// Makes a file's bytes, or a directory's entries, reach the disk.
bool sync_path(const fs::path& p, bool directory) {
  const int fd = ::open(p.c_str(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

MaintenanceResult failed(std::string error) { return {MaintenanceOutcome::Failed, std::move(error)}; }

}  // namespace

MaintenanceResult sort_table(Station& st, std::string_view table, const std::vector<db::SortKey>& keys) {
  const TableDef* def = find_table(table);
  if (def == nullptr) return failed("no table " + std::string(table) + " in the catalogue");
  // Indexes would point at the old record numbers after the swap.
  if (!def->indexes.empty()) return failed(std::string(table) + ": a table with indexes is not sorted in place");
  const int n = def->work_area != 0 ? def->work_area : st.areas.free_area();
  st.areas.close(n);
  db::WorkArea* a = open_table(st, {table, n, db::OpenMode::Exclusive, false}, false);
  if (a == nullptr) return {MaintenanceOutcome::InUse, {}};

  const fs::path path = a->table_path();
  fs::path sorted = path;
  sorted += ".srt";
  MaintenanceResult result;
  try {
    a->set_order(0);
    a->clear_filter();
    const std::int64_t written = db::sort_to(*a, sorted, keys);
    const std::uint32_t count = a->lastrec();
    if (written != static_cast<std::int64_t>(count)) {
      result = failed(path.filename().string() + ": " + std::to_string(written) + " of " +
                      std::to_string(count) + " records sorted");
    } else if (!sync_path(sorted, false)) {
      result = failed(sorted.filename().string() + ": cannot write");
    } else if (std::error_code ec = sys::rename_file(sorted, path, true)) {
      result = failed(path.filename().string() + ": " + ec.message());
    } else {
      // The rename is the commit point; the directory entry makes it last.
      sync_path(path.parent_path(), true);
    }
  } catch (const std::exception& e) {
    result = failed(e.what());
  }
  if (!result.ok()) {
    std::error_code ignored;
    fs::remove(sorted, ignored);
  }
  st.areas.close(n);
  return result;
}

}  // namespace pelora::core
