#include "core/table_maintenance.h"

#include <exception>

#include "core/catalogue.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/db/durable.h"

namespace pelora::core {
namespace {

MaintenanceResult failed(std::string error) { return {MaintenanceOutcome::Failed, std::move(error)}; }

}  // namespace

MaintenanceResult sort_table(Station& st, std::string_view table, const std::vector<db::SortKey>& keys) {
  const TableDef* def = find_table(table);
  if (def == nullptr) return failed("no table " + std::string(table) + " in the catalogue");
  // Indexes would point at the old record numbers after the swap.
  if (!def->indexes.empty()) return failed(std::string(table) + ": a table with indexes is not sorted in place");
  const int n = def->work_area != 0 ? def->work_area : st.areas.free_area();
  st.areas.close(n);
  const db::OpenResult opened = try_open_table(st, {table, n, db::OpenMode::Exclusive, false});
  if (!opened) return {MaintenanceOutcome::InUse, {}, opened};
  db::WorkArea* a = &st.areas.area(n);
  MaintenanceResult result;
  try {
    db::sort_in_place(*a, keys);
    db::durable_commit(st.areas);  // the rename, before the table is used again
  } catch (const std::exception& e) {
    result = failed(e.what());
  }
  st.areas.close(n);
  return result;
}

PackResult pack_table(Station& st, std::string_view table, std::string_view not_done) {
  // An exclusive open needs this station's own opens of the table gone too.
  st.areas.close_all();
  const db::OpenResult opened = try_open_table(st, {.table = table, .mode = db::OpenMode::Exclusive});
  if (!opened) {
    NF(st, opened, not_done);
    return PackResult::InUse;
  }
  db::WorkArea* ex = &st.areas.current();
  const int n = ex->number();
  ex->pack();
  db::durable_commit(st.areas);
  st.areas.close(n);
  if (open_table(st, {.table = table, .area = n}) == nullptr) return PackResult::InUse;
  return PackResult::Packed;
}

bool reindex_locked(db::WorkArea& area, const db::WaitPolicy& policy) {
  db::FileLock lock(area, policy);
  if (!lock) return false;
  area.reindex();
  // The rebuilt files took their names by a rename: on disk before the
  // lock lets the other stations at them.
  db::durable_commit(area.owner());
  return true;
}

}  // namespace pelora::core
