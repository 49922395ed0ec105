/*
 * Compiles a condition once against its work area, with the sorted set of record offsets it reads,
 * and tests it by pointing the area at a raw record and making it current.
 */
#include "platform/db/condition.h"

#include <algorithm>

#include "platform/db/work_area.h"
#include "platform/db/work_areas.h"

namespace pelora::db {

Condition::Condition(WorkArea& area, std::string_view source)
    : area_(area), expr_(area.owner().compile_for(area, source, &reads_)) {
  // The deletion byte: DELETED() reads it.
  reads_.push_back(0);
  std::sort(reads_.begin(), reads_.end());
  reads_.erase(std::unique(reads_.begin(), reads_.end()), reads_.end());
}

bool Condition::holds(const char* record) const {
  WorkArea::RecordOverride in_place(area_, record);
  WorkAreas::CurrentScope cur(area_.owner(), area_);
  return expr_.eval_logical();
}

}  // namespace pelora::db
