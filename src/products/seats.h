#pragma once
// The seat rule as plain functions over plain values (which pool, which
// legs, what arithmetic) and the counter changes of the allotment and
// flight editors. The seat model and the operations of booking entry, the
// leg changes, the cancellation and the recount: products/products.h.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/work_area.h"
#include "products/products.h"

namespace pelora::products {

// ---- The rule ------------------------------------------------------------------

// Where one seat of one leg is counted.
enum class SeatPool {
  None,       // nowhere: the flight does not exist
  Allotment,  // the line's agency's allotment on the flight
  Flight,     // the dated flight's general pool
};

// What is known about the flight of a leg when a seat moves on it.
struct PoolFacts {
  bool flight = false;      // the dated flight exists
  bool allotment = false;   // the line's agency has an allotment on it
  int allotment_left = 0;   // that allotment's KONT_R
};

// The pool a seat of `step` is counted in. Booking, giving back and taking
// again use the agency's allotment whenever it exists, whatever is left on
// it; a moved leg and the recount use it only while it has seats left (the
// rest falls to the flight); the mass change never looks at allotments.
SeatPool seat_pool(SeatStep step, const PoolFacts& f);

inline constexpr int kOutboundLeg = 0;  // H_
inline constexpr int kReturnLeg = 7;    // R_

// Whether the line moves seats in `step` at all: an infant never; a line
// whose cancellation or deletion is undone only when it is cancelled or
// marked now (it gave its seats back then); every other step only an active
// line, so a cancelled line never gives its seats back twice.
bool line_moves_seats(SeatStep step, const SeatLine& line);

// Seats left after the total of a flight (or allotment) changed from
// `total` to `new_total`: the seats already used or given away stay used.
int left_after_total_change(int total, int left, int new_total);

// ---- The tables -----------------------------------------------------------------

// The mass flight change moves one leg of an active line to `to`: for a
// non-infant the new flight's pool minus 1, the old flight's plus 1;
// allotments are not touched.
SeatReport move_flight_seat(SeatTables& t, const SeatLine& line, int leg, const SeatLeg& to);

// An allotment of `seats` is being created on the flight `flight_key`:
// the flight's pool gives them. The caller appends the allotment (with
// KONT_G = KONT_R = seats) only when this changed the flight.
SeatReport give_to_allotment(SeatTables& t, std::string_view flight_key, int seats);

// The total of the allotment `allotment_key` changes to `new_total`: the
// allotment's seats left move with it, and only when that was written the
// flight's pool gives (or gets back) the difference.
SeatReport change_allotment_total(SeatTables& t, std::string_view allotment_key, int new_total);

// The total of the dated flight `flight_key` changes to `new_total`:
// KONT_R := new total minus (KONT_G minus KONT_R), then KONT_G := new total.
SeatReport change_flight_total(SeatTables& t, std::string_view flight_key, int new_total);

// How a change of one record under its lock went.
enum class LockedChange {
  Changed,    // written
  Unchanged,  // found and locked, but the change chose not to write
  Missing,    // no record has that key
  Refused,    // its lock could not be had in time; nothing written
};

// Finds the record with exactly `key` in `area` (its key index as order 1;
// the area's filter, order and position are put back afterwards), locks it
// unless this open holds its lock already, and lets `change` read and write
// it; `change` returns whether it wrote. A record that moved to another key
// before the lock was had is sought again.
LockedChange change_locked(db::WorkArea& area, std::string_view key, int retries,
                           const std::function<bool(db::WorkArea&)>& change);

// Adds `delta` to KONT_R of the record with exactly this key in `area`
// (a flight or an allotment table with its key index as order 1), under
// that record's lock. The building block of the seat operations.
SeatReport add_seats(db::WorkArea& area, std::string_view key, int delta,
                     int retries = kSeatLockRetries);

}  // namespace pelora::products
