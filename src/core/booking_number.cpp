#include "core/booking_number.h"

#include "core/numbering.h"

namespace pelora::core {

std::optional<std::int64_t> draw_booking_number(db::WorkArea& pl, int retries) {
  // The lock stays held past the return: the caller appends its lines under
  // it and releases it with unlock().
  if (!pl.flock(retries)) return std::nullopt;
  return highest_number(pl, {"BCH_NR", 1, 0}) + 1;
}

}  // namespace pelora::core
