#pragma once
// What the line editors that move seats share: area::kDatedFlights and area::kFlightAllotments with the
// dated flights and the allotments, and how long a lock is waited for.

#include <string_view>

#include "core/areas.h"
#include "core/station.h"
#include "core/tables.h"
#include "platform/db/scoped_lock.h"
#include "products/products.h"

namespace pelora::passengerlist {

// The passenger list's work area while the browse is open.
inline constexpr core::Area kLineArea = core::area::kPassengerList;

// Lines and counters are tried again (on the station clock) as long as the
// seat module would try a counter.
inline db::WaitPolicy lock_wait() { return db::WaitPolicy::retries(products::kSeatLockRetries); }

// Areas 31 and 32 with the dated flights and the allotments: the browse
// has them open; a caller that has not gets them opened here and closed
// again at the end.
class SeatAreas {
 public:
  explicit SeatAreas(core::Station& st) : st_(st) {
    flights_ = ensure("FLGKONT", products::kAreaFLGKONT, opened_flights_);
    allotments_ = ensure("FLGKONTA", products::kAreaFLGKONTA, opened_allotments_);
    st.areas.select(kLineArea);
  }
  ~SeatAreas() {
    if (opened_flights_) st_.areas.close(products::kAreaFLGKONT);
    if (opened_allotments_) st_.areas.close(products::kAreaFLGKONTA);
    st_.areas.select(kLineArea);
  }
  SeatAreas(const SeatAreas&) = delete;
  SeatAreas& operator=(const SeatAreas&) = delete;

  bool ok() const { return flights_ != nullptr && allotments_ != nullptr; }
  db::WorkArea& flights() { return *flights_; }
  db::WorkArea& allotments() { return *allotments_; }

 private:
  db::WorkArea* ensure(std::string_view table, int number, bool& opened) {
    db::WorkArea& a = st_.areas.area(number);
    if (a.used() && a.alias() == table) return &a;
    db::WorkArea* r = core::open_table(st_, {table, number});
    opened = r != nullptr;
    return r;
  }

  core::Station& st_;
  db::WorkArea* flights_ = nullptr;
  db::WorkArea* allotments_ = nullptr;
  bool opened_flights_ = false, opened_allotments_ = false;
};

}  // namespace pelora::passengerlist
