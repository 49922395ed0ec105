/*
 * Both commit points end in the work areas' sync_written; the second first passes each extra file
 * to note_unsynced.
 */
#include "platform/db/durable.h"

namespace pelora::db {

void durable_commit(WorkAreas& areas) { areas.sync_written(); }

void durable_commit(WorkAreas& areas, std::span<const std::filesystem::path> files) {
  for (const auto& f : files) areas.note_unsynced(f, true);
  areas.sync_written();
}

}  // namespace pelora::db
