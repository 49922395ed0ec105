/*
 * Decides whether a line's travel date lies within from..to, taking the earlier of outbound and
 * return when both are set.
 */
#include "cashbooks/cashbooks.h"

namespace pelora::cashbooks {

bool GEFX(text::Date outbound, text::Date return_date, text::Date from, text::Date to) {
  // An incomplete window accepts every line, even one without dates.
  if (from.empty() || to.empty()) return true;
  text::Date travel;
  if (!outbound.empty() && !return_date.empty())
    travel = outbound <= return_date ? outbound : return_date;
  else
    travel = outbound.empty() ? return_date : outbound;
  if (travel.empty()) return false;
  return from <= travel && travel <= to;
}

}  // namespace pelora::cashbooks
