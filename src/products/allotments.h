#pragma once
// What the agency-allotment screen "AGT-Kont." does to the tables, apart
// from the screen: the weekly allotment entry, which takes each
// allotment's seats out of its dated flight's general pool, and the seat
// change of one allotment with its flight kept in step. Dated flights
// (FLGKONT) and allotments (FLGKONTA) are open with their key indexes as
// order 1; a filter a grid has on either is put back afterwards.

#include <string>
#include <string_view>
#include <vector>

#include "core/form_vars.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "products/flight_keys.h"

namespace pelora::products {

// The values of the filter box of the allotment grid.
struct AllotmentFilterVars {
  std::string X_AGT_CODE = std::string(3, ' ');
  text::Date X_DAT_VON;
  text::Date X_DAT_BIS;
  std::string X_FLG_CODE = std::string(3, ' ');
  std::string X_FLG_NR = std::string(4, ' ');
  std::string X_VON = std::string(3, ' ');
  std::string X_NACH = std::string(3, ' ');

  void describe(core::VarList& v);
};

// The filter over the filled values, naming the variables; "" when none.
std::string allotment_filter(AllotmentFilterVars& x);

// One allotment entry: an agency, the chosen dated flight and the form's
// values.
struct AllotmentEntry {
  std::string agt, agentur;  // AGT_CODE, AGENTUR
  FlightId id;
  text::Date first;  // the chosen flight's date
  text::Date last;   // the last date to give seats on, weekly from `first`
  std::string flg_tag;
  double abflug = 0, ankunft = 0;
  int seats = 0;
  std::string klasse, bemerkung;
};

struct EntryResult {
  std::vector<text::Date> created;
  std::vector<text::Date> existing;  // the agency had an allotment there already
  std::vector<text::Date> missing;   // no dated flight on that date
  std::vector<text::Date> in_use;    // the flight's or the table's lock stayed refused
};

// For each date from `first` to `last` in steps of 7 days: skipped when
// the agency has an allotment on that flight already (whatever a grid's
// filter shows); otherwise, holding the dated flight's record lock and the
// allotment table's file lock, the flight's KONT_R goes down by the seats
// and the allotment is appended whole with KONT_G = KONT_R = seats. Both
// are written together or neither. Nothing happens with 0 seats or a last
// date before the first. `existing` is called for each date skipped as
// existing, in date order, as it is met.
EntryResult enter_allotments(db::WorkArea& flights, db::WorkArea& allotments,
                             const AllotmentEntry& e, const db::WaitPolicy& wait,
                             const std::function<void(text::Date)>& existing = {});

enum class SeatChangeOutcome {
  Changed,
  Unchanged,  // the same total
  Refused,    // the allotment's or the flight's lock could not be had: nothing changed
  NoFlight,   // the dated flight is gone: only the allotment changed
};

// The total of the allotment at record `recno` becomes `new_total`: its
// KONT_R moves by the difference and its flight's KONT_R the other way.
// Both records are locked before either is written.
SeatChangeOutcome change_allotment_seats(db::WorkArea& flights, db::WorkArea& allotments,
                                         std::uint32_t recno, int new_total,
                                         const db::WaitPolicy& wait);

}  // namespace pelora::products
