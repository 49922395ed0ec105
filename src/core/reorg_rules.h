#pragma once
// The business rules the reorganisation applies to the passenger list,
// which belong to the subsystems that own them: the price formula
// (bookings), the seat rule and the expansion of flight series (products).
// The core may not include those subsystems, so the program's assembly
// (src/app) puts their routines here, in Station::hooks.reorg. An item
// whose rule is not set says the function is not available.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/db/work_area.h"

namespace pelora::core {

class Station;

// The seat counters of a recount, worked out in memory before any of them
// is written: a recount cut short changes no counter, and running it again
// gives the same result.
struct SeatCounts {
  // The record numbers of the dated flights (flight key, 24 characters) and
  // of the agency allotments (allotment key, 27 characters).
  std::map<std::string, std::uint32_t, std::less<>> flight_at, allotment_at;
  // Seats left (KONT_R to be), by record number.
  std::map<std::uint32_t, int> flight_left, allotment_left;
};

struct ReorgRules {
  // The price formula over the current passenger line (its price set
  // loaded, BCH_PRSX run) writing back NETTO, VER_PROVX, VER_MWST,
  // AGT_PROVX, AGT_MWST, RS_PRS and VK_PRS. False, and nothing written,
  // when a result does not fit its field.
  std::function<bool(Station&, db::WorkArea& line)> reprice_line;
  // The counters a recount starts from: every dated flight and allotment at
  // its total, each flight less the seats given to agency allotments on it.
  std::function<SeatCounts(db::WorkArea& flights, db::WorkArea& allotments)> seat_totals;
  // The seats the current line of a passenger list takes in a recount.
  std::function<void(db::WorkArea& list, SeatCounts& counts)> take_seats;
  // FKONTG_E over the current record of the flight series (area 30): its
  // missing dated flights appended to FLGKONT, open shared in area 31.
  std::function<void(Station&, db::WorkArea& series)> expand_series;
};

}  // namespace pelora::core
