#pragma once
// The seat module: how booked passengers take and give back the seats of
// dated flights (FLGKONT) and agency allotments (FLGKONTA), and the one
// place that changes those counters for bookings, leg changes,
// cancellations, allotment changes and seat-total changes.
//
// The seat model. A dated flight F has a total G(F) (KONT_G) and the seats
// left in its general pool R(F) (KONT_R); an allotment A of agency a on F
// has G(A) and R(A). A seat of a passenger line belongs to its agency's
// allotment on that flight when one exists, else to the flight's pool.
// Counters are never clamped: an overbooked flight or allotment simply
// goes below zero, and the reorganisation's recount puts every counter back
// to what the passenger list holds.
//
// The first half of this header is the rule as plain functions over plain
// values (which pool, which legs, what arithmetic); the second half applies
// it to the tables, one read-modify-write of one record under that record's
// lock per counter. A lock another station holds is tried again for a
// bounded time; a counter whose lock cannot be had is left alone and
// reported, never written without the lock.
//
// Booking takes seats only for the outbound and the return leg, while a
// cancellation, deletion or leg change gives back (and its undo takes
// again) a seat on every dated leg, intermediate legs included. Those
// intermediate flights drift upwards until the next recount; that is how
// the bookings and passenger-list screens have always counted, and the
// recount repairs it, so it is kept.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "products/flight_keys.h"

namespace pelora::products {

// ---- The rule ------------------------------------------------------------------

// The steps that move seats.
enum class SeatStep {
  Book,       // booking entry: a seat per line written, outbound and return leg
  GiveBack,   // a line cancelled or marked for deletion, or a leg given up or
              // moved away: a seat back on every dated leg
  TakeAgain,  // a cancellation or deletion undone: every dated leg again
  MoveTake,   // a leg moved to another flight: the seat on the new flight
  MassMove,   // the mass flight change: the dated flights' pools only
  Recount,    // the reorganisation: outbound and return leg, allotments
              // only while they have seats left
};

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

inline constexpr int kLegCount = 8;
inline constexpr int kOutboundLeg = 0;  // H_
inline constexpr int kReturnLeg = 7;    // R_

// One flight leg of a passenger-list line.
struct SeatLeg {
  text::Date date;  // <prefix>ABFLGDAT; empty for an open or void leg
  FlightId id;
};

// What of a passenger-list line matters for seats.
struct SeatLine {
  std::string status;  // BEMERKUNG: blank, "STORNO" or "LOESCHEN"
  std::string sex;     // SEX: "INF" takes no seat
  std::string agt;     // AGT_CODE
  std::array<SeatLeg, kLegCount> legs;  // in the order H_, S_ ... Y_, R_
};

// Reads the line that is current in `pl` (a passenger-list table).
SeatLine seat_line_of(db::WorkArea& pl);

// Whether the line moves seats in `step` at all: an infant never; a line
// whose cancellation or deletion is undone only when it is cancelled or
// marked now (it gave its seats back then); every other step only an active
// line, so a cancelled line never gives its seats back twice.
bool line_moves_seats(SeatStep step, const SeatLine& line);

// The legs (indexes into legs) on which the line moves a seat in `step`:
// booking and recount the outbound and the return leg when dated; giving
// back and taking again every dated leg; none when line_moves_seats() says
// so. For MoveTake and MassMove, which concern one chosen leg, every dated
// leg is listed.
std::vector<int> seat_legs(SeatStep step, const SeatLine& line);

// Seats left after the total of a flight (or allotment) changed from
// `total` to `new_total`: the seats already used or given away stay used.
int left_after_total_change(int total, int left, int new_total);

// ---- The tables -----------------------------------------------------------------

// How often a refused record lock is tried again (a tenth of a second
// apart on the station clock) before the counter is reported as not changed.
inline constexpr int kSeatLockRetries = 30;

// The open seat tables of one use case.
// REQUIRES: `flights` holds FLGKONT with the flight-key index as order 1;
// `allotments`, when given, holds FLGKONTA with the allotment-key index as
// order 1. Filters, order and position of both areas are put back as they
// were after every operation, so a grid running on them is not disturbed.
struct SeatTables {
  db::WorkArea& flights;
  db::WorkArea* allotments = nullptr;  // null: no agency allotments looked at
  int lock_retries = kSeatLockRetries;
};

// What an operation did. A key is listed under `refused` when its record
// could not be locked in time (its counter is unchanged) and under `missing`
// when no dated flight has it (nothing to count on).
struct SeatReport {
  int changed = 0;                   // counters changed
  std::vector<std::string> refused;  // flight or allotment keys
  std::vector<std::string> missing;  // flight keys

  bool ok() const { return refused.empty(); }
  void add(const SeatReport& other);
};

// Booking entry: `lines` non-infant lines of agency `line.agt` were written
// with this outbound and return leg; each dated one takes `lines` seats.
SeatReport book_seats(SeatTables& t, const SeatLine& line, int lines = 1);

// A line is cancelled or marked for deletion: one seat back per dated leg.
// REQUIRES: called while the line is still active (before its status is
// written), so that a line already cancelled gives nothing back.
SeatReport give_back_seats(SeatTables& t, const SeatLine& line);

// A cancellation or deletion is undone: one seat taken again per dated leg.
// REQUIRES: called while the line still carries its old status.
SeatReport take_seats_again(SeatTables& t, const SeatLine& line);

// One leg of an active line is given up (made open or void): its seat back.
SeatReport give_back_leg(SeatTables& t, const SeatLine& line, int leg);

// One leg of an active line moves from its flight to `to`: the seat back on
// the old flight, one taken on the new one (the agency's allotment there
// only while it has seats left).
SeatReport move_leg(SeatTables& t, const SeatLine& line, int leg, const SeatLeg& to);

// The counter records a change of one leg of `line` may touch (the old
// leg's flight and the line's agency's allotment on it, and the same on
// `to` when given), locked before anything is written: each change of a
// line takes every lock first, so a counter never moves without its line.
// Records that do not exist are skipped; the locks are taken in one fixed
// order (flights, then allotments, each by key) so stations changing legs
// on the same flights wait for each other instead of locking each other
// out. False when one lock could not be had under `wait`: then `held`
// is left empty (nothing of this call stays locked). `step` is the change
// that follows: a line that moves no seat under it (an infant; a cancelled
// line for a leg change; an active one for an undo) locks nothing. The
// operations above see these locks as held and keep them; a counter they
// find locked elsewhere instead is refused at once, so a step that moves
// seats needs these locks first.
bool lock_leg_counters(SeatTables& t, const SeatLine& line, int leg, const SeatLeg* to,
                       const db::WaitPolicy& wait, std::vector<db::RecordLock>& held,
                       SeatStep step = SeatStep::GiveBack);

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
// that record's lock. The building block of the operations above.
SeatReport add_seats(db::WorkArea& area, std::string_view key, int delta,
                     int retries = kSeatLockRetries);

// ---- The recount of the reorganisation -------------------------------------------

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

// The counters a recount starts from: every dated flight of `flights` and
// every allotment of `allotments` at its total KONT_G, and each flight less
// the totals of the agency allotments on it (seats given to agencies).
// Deleted records are reset too but are not found by their keys. Both
// areas are read in natural order; their position is not kept.
SeatCounts recount_totals(db::WorkArea& flights, db::WorkArea& allotments);

// The seats the current line of `list` takes in a recount (SeatStep::Recount):
// the outbound and the return leg when dated, on the line's agency's
// allotment while it has seats left, else on the dated flight; nothing on a
// flight that does not exist. A deleted line takes none.
//
// A recount reads a year's lines, so the fields it reads are looked up once
// per table, not per line: an object of this class remembers them for the
// table it last saw (a recount that goes on to last year's list looks them
// up again there).
class RecountTake {
 public:
  void operator()(db::WorkArea& list, SeatCounts& counts);

 private:
  struct LegFields {
    db::FieldRef date, code, nr, von, nach, via;
  };
  void look_up(db::WorkArea& list);

  std::uint64_t table_id_ = 0;  // the table the fields belong to; 0: none yet
  db::FieldRef status_, sex_, agt_;
  std::array<LegFields, 2> legs_;  // outbound and return, the legs a recount counts
  SeatLine line_;                  // reused from line to line
};

}  // namespace pelora::products
