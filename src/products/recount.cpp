#include <string>

#include "products/flight_keys.h"
#include "products/seats.h"

namespace pelora::products {

core::SeatCounts recount_totals(db::WorkArea& flights, db::WorkArea& allotments) {
  core::SeatCounts c;
  auto totals = [](db::WorkArea& a, auto key_of, std::map<std::string, std::uint32_t, std::less<>>& at,
                   std::map<std::uint32_t, int>& left) {
    const db::FieldRef total = a.field("KONT_G");
    a.set_order(0);
    a.for_each([&] {
      left[a.recno()] = static_cast<int>(a.num(total));
      if (!a.deleted()) at.emplace(key_of(a), a.recno());
      return true;
    });
  };
  totals(flights, [](db::WorkArea& a) { return flight_key_of(a); }, c.flight_at, c.flight_left);
  totals(allotments, [](db::WorkArea& a) { return allotment_key_of(a); }, c.allotment_at, c.allotment_left);
  for (const auto& [key, recno] : c.allotment_at) {
    const auto flight = c.flight_at.find(flight_key_of_allotment(key));
    if (flight != c.flight_at.end()) c.flight_left[flight->second] -= c.allotment_left[recno];
  }
  return c;
}

void recount_take(db::WorkArea& list, core::SeatCounts& counts) {
  if (list.deleted()) return;
  const SeatLine line = seat_line_of(list);
  for (int i : seat_legs(SeatStep::Recount, line)) {
    const SeatLeg& leg = line.legs[static_cast<std::size_t>(i)];
    const auto flight = counts.flight_at.find(flight_key(leg.date, leg.id));
    const auto allotment = counts.allotment_at.find(allotment_key(leg.date, leg.id, line.agt));
    PoolFacts f;
    f.flight = flight != counts.flight_at.end();
    f.allotment = allotment != counts.allotment_at.end();
    if (f.allotment) f.allotment_left = counts.allotment_left[allotment->second];
    switch (seat_pool(SeatStep::Recount, f)) {
      case SeatPool::Allotment: --counts.allotment_left[allotment->second]; break;
      case SeatPool::Flight: --counts.flight_left[flight->second]; break;
      case SeatPool::None: break;
    }
  }
}

}  // namespace pelora::products
