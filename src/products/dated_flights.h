#pragma once
// What the dated-flight screen "Fluege (Einzeln)" does to the tables, apart
// from the screen: the deletion mark (one flight, or every flight a filter
// shows), the time change carried to the booked passengers' legs and to the
// flight's allotment, and the count a removal of marked flights shows
// before it packs. Every record is changed under its own record lock.

#include <cstdint>
#include <string>

#include "core/form_vars.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"

namespace pelora::products {

// The values of the filter box of the dated-flight grid.
struct DatedFlightVars {
  text::Date X_DAT_VON;
  text::Date X_DAT_BIS;
  std::string X_FLG_CODE = std::string(3, ' ');
  std::string X_FLG_NR = std::string(4, ' ');
  std::string X_VON = std::string(3, ' ');
  std::string X_NACH = std::string(3, ' ');
  std::string X_FLG_TAG = std::string(2, ' ');

  void describe(core::VarList& v);
};

// The filter over the filled values, naming the variables (never the typed
// text); "" when nothing is filled.
std::string dated_flight_filter(DatedFlightVars& x);

enum class MarkOutcome {
  Marked,
  Recalled,
  KeptNotSoldOut,  // `sold_out_only` and seats are left: not marked
  Refused,         // the record lock could not be had
};

// Del on the current dated flight: a marked flight is recalled; an
// unmarked one is marked, with `sold_out_only` only when exactly 0 seats
// are left. Needs only the record lock.
MarkOutcome toggle_flight_mark(db::WorkArea& flights, bool sold_out_only);

// F10 and Shift+F10: every record the area's filter shows is marked
// (`mark`) or recalled, each under its lock. Returns how many changed; a
// record whose lock is refused is left as it is. The area's position is
// put back.
struct MarkAllResult {
  int changed = 0;
  int refused = 0;
};
MarkAllResult mark_all_shown(db::WorkArea& flights, bool mark);

// The time change of the dated flight `flight_recno`: first every line of
// the passenger list `pl` (opened with its indexes, the outbound-leg index
// as order 4 and the return-leg index as order 5; a line of any status)
// whose outbound or return leg is that flight gets the new times under the
// line's lock, then the dated flight itself, then - when `allotments` is
// given - the first allotment of the flight in key order (the lowest
// agency code). The passenger lines are found through the leg indexes, so
// the list is not read line by line.
struct TimeChangeResult {
  int lines = 0;          // lines changed
  int lines_refused = 0;  // lines whose lock could not be had: old times kept
  bool flight = false;    // the dated flight was written
  bool allotment = false;  // an allotment was written
  bool allotment_refused = false;  // the flight has one, but another station holds it
};
TimeChangeResult change_flight_times(db::WorkArea& flights, std::uint32_t flight_recno,
                                     db::WorkArea& pl, db::WorkArea* allotments, double abflug,
                                     double ankunft, const db::WaitPolicy& line_wait);

// Whether the flight key has an active passenger line (outbound or return
// leg, status blank) in `pl` (indexes as above) or an allotment in
// `allotments`.
bool flight_in_use(std::string_view flight_key, db::WorkArea& pl, db::WorkArea& allotments);

// What "Loeschen" takes away: the marked dated flights, and how many of
// them still carry active passenger lines or allotments.
struct FlightRemovalCount {
  int flights = 0;
  int in_use = 0;
};
FlightRemovalCount count_flight_removal(db::WorkArea& flights, db::WorkArea& pl,
                                        db::WorkArea& allotments);

// Order numbers of the passenger list's leg indexes.
inline constexpr int kPlOutboundOrder = 4;
inline constexpr int kPlReturnOrder = 5;

}  // namespace pelora::products
