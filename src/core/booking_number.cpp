#include "core/booking_number.h"

#include <algorithm>
#include <cmath>

namespace pelora::core {

std::optional<std::int64_t> draw_booking_number(db::WorkArea& pl, int retries) {
  if (!pl.flock(retries)) return std::nullopt;
  const db::FieldRef nr = pl.field("BCH_NR");
  double highest = 0;
  const int order = pl.order();
  if (pl.index_count() >= 1) {
    // Under the file lock the index is current: its last key is the highest.
    pl.set_order(1);
    pl.go_bottom();
    if (!pl.eof()) highest = pl.num(nr);
    // The newest line too: one appended by a station that had not attached
    // this index is missing from it, and its number must not come again.
    pl.set_order(0);
    pl.go_bottom();
    if (!pl.eof()) highest = std::max(highest, pl.num(nr));
    pl.set_order(order);
  } else {
    pl.for_each([&] {
      highest = std::max(highest, pl.num(nr));
      return true;
    });
  }
  return static_cast<std::int64_t>(std::llround(highest)) + 1;
}

}  // namespace pelora::core
