#include "core/table_maintenance.h"

#include <filesystem>
#include <system_error>

#include "core/catalogue.h"
#include "core/tables.h"
#include "platform/db/dbf_file.h"
#include "platform/db/durable.h"
#include "platform/sys/files.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;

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
    } else {
      // The sorted file reaches the disk before it takes the table's name,
      // and the rename (the commit point) before the table is reopened.
      const fs::path written_file[] = {sorted};
      db::durable_commit(st.areas, written_file);
      if (std::error_code ec = sys::rename_file(sorted, path, true)) {
        result = failed(path.filename().string() + ": " + ec.message());
      } else {
        const fs::path renamed[] = {path};
        db::durable_commit(st.areas, renamed);
      }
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
