/*
 * Recomputes seat counters from scratch. recount_totals starts each flight and allotment at its
 * total (KONT_G) and indexes live records by key. RecountTake is then called once per passenger
 * line and takes one seat per counted leg from the allotment while it has seats left, otherwise
 * from the flight. Both share one SeatCounts, so the totals must be built before any line is fed
 * in.
 */
#include <string>

#include "core/fields.h"
#include "core/passenger_line.h"
#include "products/flight_keys.h"
#include "products/seats.h"

namespace pelora::products {

SeatCounts recount_totals(db::WorkArea& flights, db::WorkArea& allotments) {
  SeatCounts c;
  auto totals = [](db::WorkArea& a, auto key_of, std::map<std::string, std::uint32_t, std::less<>>& at,
                   std::map<std::uint32_t, int>& left) {
    const db::FieldRef total = a.field("KONT_G");
    a.set_order(0);
    a.for_each([&] {
      // Every record, deleted or not, gets a left entry, so lookups by recno find one; only live
      // records enter the key index, where emplace keeps the first record of a duplicate key.
      left[a.recno()] = static_cast<int>(a.num(total));
      if (!a.deleted()) at.emplace(key_of(a), a.recno());
      return true;
    });
  };
  totals(flights, [](db::WorkArea& a) { return flight_key_of(a); }, c.flight_at, c.flight_left);
  totals(allotments, [](db::WorkArea& a) { return allotment_key_of(a); }, c.allotment_at, c.allotment_left);
  // An allotment's seats come out of its flight: a flight of 100 with allotments of 20 and 10
  // starts at 70 left.
  for (const auto& [key, recno] : c.allotment_at) {
    const auto flight = c.flight_at.find(flight_key_of_allotment(key));
    if (flight != c.flight_at.end()) c.flight_left[flight->second] -= c.allotment_left[recno];
  }
  return c;
}

void RecountTake::look_up(db::WorkArea& list) {
  status_ = list.field(core::pl::BEMERKUNG);
  sex_ = list.field(core::pl::SEX);
  agt_ = list.field(core::pl::AGT_CODE);
  const int legs[2] = {kOutboundLeg, kReturnLeg};
  std::string name;
  for (std::size_t i = 0; i < legs_.size(); ++i) {
    const std::string_view prefix = core::kLegPrefixes[legs[i]];
    auto field = [&](std::string_view f) { return list.field(name.assign(prefix).append(f)); };
    legs_[i] = {field("ABFLGDAT"), field("FLG_CODE"), field("FLG_NR"), field("VON"), field("NACH"), field("VIA")};
  }
  table_id_ = list.table_id();
}

void RecountTake::operator()(db::WorkArea& list, SeatCounts& counts) {
  if (list.deleted()) return;
  // Field refs belong to one table, so they are looked up again whenever the list switches table.
  if (list.table_id() != table_id_) look_up(list);
  // Only what the recount looks at is read: the other legs of line_ stay
  // undated, and seat_legs() takes no others for SeatStep::Recount anyway.
  line_.status.assign(list.text(status_));
  line_.sex.assign(list.text(sex_));
  line_.agt.assign(list.text(agt_));
  const int legs[2] = {kOutboundLeg, kReturnLeg};
  for (std::size_t i = 0; i < legs_.size(); ++i) {
    const LegFields& f = legs_[i];
    SeatLeg& leg = line_.legs[static_cast<std::size_t>(legs[i])];
    leg.date = list.date(f.date);
    leg.id.code.assign(list.text(f.code));
    leg.id.nr.assign(list.text(f.nr));
    leg.id.von.assign(list.text(f.von));
    leg.id.nach.assign(list.text(f.nach));
    leg.id.via.assign(list.text(f.via));
  }
  for (int i : seat_legs(SeatStep::Recount, line_)) {
    const SeatLeg& leg = line_.legs[static_cast<std::size_t>(i)];
    const std::string akey = allotment_key(leg.date, leg.id, line_.agt);
    const auto flight = counts.flight_at.find(flight_key_of_allotment(akey));
    const auto allotment = counts.allotment_at.find(akey);
    PoolFacts f;
    f.flight = flight != counts.flight_at.end();
    f.allotment = allotment != counts.allotment_at.end();
    if (f.allotment) f.allotment_left = counts.allotment_left[allotment->second];
    // With an allotment total of 2, the first two lines bring it to 0 and the third falls to the
    // flight; with no flight either, no counter moves.
    switch (seat_pool(SeatStep::Recount, f)) {
      case SeatPool::Allotment: --counts.allotment_left[allotment->second]; break;
      case SeatPool::Flight: --counts.flight_left[flight->second]; break;
      case SeatPool::None: break;
    }
  }
}

}  // namespace pelora::products
