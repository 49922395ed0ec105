#pragma once
// The mass flight change of booked passengers, apart from its screen: the
// selection of passenger lines by the outbound or return leg, and the move
// of that leg of every selected line to another dated flight (or the same
// flight some days later or earlier), with the dated flights' seats left
// following each line.

#include <cstdint>
#include <string>
#include <vector>

#include "core/form_vars.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "products/flight_keys.h"

namespace pelora::products {

// The values of the two selection forms. Choices 1 and 2 use the date,
// 3 and 4 the first and last date; the mark and booking number only 1 and 2.
struct FlightChangeVars {
  text::Date X_DAT_VON;  // the date (1, 2) or the first date (3, 4)
  text::Date X_DAT_BIS;  // the last date (3, 4)
  std::string X_FLG_CODE = std::string(3, ' ');
  std::string X_FLG_NR = std::string(4, ' ');
  std::string X_VON = std::string(3, ' ');
  std::string X_NACH = std::string(3, ' ');
  std::string X_VIA = std::string(3, ' ');
  double X_BCH_NR = 0;
  std::string X_BCH_MARK = std::string(4, ' ');

  void describe(core::VarList& v);
};

// The filter of the selection for the leg "H" or "R": every filled value
// of the form (the date as equality when `range` is false, else first and
// last date), always only active lines; it names the form variables.
std::string flight_change_filter(FlightChangeVars& x, char leg, bool range);

// The dated flight a leg moves to.
struct LegTarget {
  text::Date date;
  FlightId id;
  std::string flg_tag;
  double abflug = 0, ankunft = 0;
};
// The target of the dated flight `flights` stands on.
LegTarget target_of(db::WorkArea& flights);

struct MassChange {
  char leg = 'H';        // "H" outbound, "R" return
  bool shift = false;    // false: move to `target`; true: the same flight `days` later
  LegTarget target;      // the flight to move to (not shift)
  int days = 0;          // -7..-1, 1..7 (shift)
};

struct MassChangeResult {
  int moved = 0;
  int no_target = 0;  // shift: no dated flight on the new date; the line stays
  std::vector<std::uint32_t> not_moved;  // a lock not had, or left when stopped
  bool stopped = false;  // the wait for a lock was given up: the run ended there
};

// Moves the leg of the lines `recnos` (collected before the first change:
// the leg fields of the selection change under the run) in that order.
// For each line the line's lock and both dated flights' locks are taken
// first under `wait`; then the leg is written and, for a non-infant, the
// new flight's KONT_R goes down by 1 and the old flight's (found by the
// line's old key) up by 1; allotments are not touched. A line whose lock
// is refused is left unchanged and listed; when `wait` has no limit of
// tries, a refusal means its pause gave up (a key), and the run stops
// there with the rest listed as not moved. A line that is no longer active
// or no longer on its leg's flight of the selection is left alone.
// REQUIRES: `pl` holds the passenger list with its indexes, `flights`
// FLGKONT with its index as order 1.
MassChangeResult change_flights(db::WorkArea& pl, db::WorkArea& flights,
                                const std::vector<std::uint32_t>& recnos, const MassChange& c,
                                const db::WaitPolicy& wait);

// The record numbers the area's filter shows, in record order.
std::vector<std::uint32_t> selected_lines(db::WorkArea& pl);

}  // namespace pelora::products
