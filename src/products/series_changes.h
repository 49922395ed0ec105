#pragma once
// What the flight-series screen does to the tables, apart from the screen:
// range changes of a series carried over to its dated flights, extension
// of a validity, saving a new series, the deletion mark, and finding the
// dated flights of marked series before they are packed away. Each works
// on the series table (FLGKONTG, natural order) and the dated flights
// (FLGKONT with its flight-key index), changing every record under its own
// record lock; a record that cannot be locked is skipped and counted.

#include <functional>
#include <string>
#include <vector>

#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "products/flight_series.h"

namespace pelora::products {

// The two tables of the series screen and the tone its changes sound.
struct SeriesTables {
  db::WorkArea& series;   // FLGKONTG, positioned on the series worked on
  db::WorkArea& flights;  // FLGKONT with FLGKONT.NTX as order 1
  std::function<void()> tone;  // the Short tone per record changed; may be empty
};

// Which values of a series a range change carries to its dated flights.
enum class RangeField {
  Airline,  // FLG_CODE and FLG_NR: the dated flights move to their new keys
  Times,    // ABFLUG and ANKUNFT, whatever the dated flight's weekday
  Seats,    // KONT_G, with KONT_R keeping the seats already used
};

// The inputs of a range-change box. preset_of() gives the values the box
// starts with; a change runs only when an input differs from them.
struct RangeInput {
  text::Date von, bis;
  std::string code, nr;  // Airline
  double abflug = 0, ankunft = 0;  // Times
  int seats = 0;  // Seats
};
RangeInput preset_of(const FlightSeries& s);

struct RangeResult {
  bool concerned = false;  // some dated flight was in the range
  int changed = 0;         // dated flights changed
  int refused = 0;         // dated flights whose lock could not be had
  // Airline changes: days skipped because a dated flight with the new
  // airline and number already exists there (two flights never share a key).
  std::vector<text::Date> taken;
  bool series_changed = false;  // the range was the whole validity
  bool series_refused = false;  // the series was to change, but another station holds it
};

// The range change of the current series: the dated flights with the
// series' airline, number and route and a date within the range (and, for
// Airline and Seats, the series' weekday unless it is a daily series) get
// the new values. The series itself changes only when the range is its
// whole validity and a value changed, and nothing at all changes when no
// dated flight is concerned. Seat totals follow the seat module (bounded
// lock retries); the other changes skip a locked flight at once.
RangeResult change_range(SeriesTables& t, RangeField field, const RangeInput& in);

// Extension of the current series' validity to [von, bis] (which must hold
// the old one; the screen's checks see to that): both dates are written to
// the series under its lock, then the expansion adds the dated flights the
// new validity is missing. Nothing happens when neither date changed or
// the series' lock cannot be had (`written` false).
struct ExtensionResult {
  bool written = false;
  bool refused = false;  // another station holds the series: nothing changed
  ExpansionResult expansion;
};
ExtensionResult extend_validity(SeriesTables& t, text::Date von, text::Date bis);

// Saving a new series from the form.
enum class SaveOutcome {
  Incomplete,  // airline, number, first or last day missing, or nothing typed
  Duplicate,   // a series with the same airline, number, route, weekday and
               // validity exists (the via airport is not compared)
  Refused,     // the series table could not be locked for the check and append
  Saved,       // appended and expanded
};
struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Incomplete;
  ExpansionResult expansion;
};
// The duplicate check reads the whole table, whatever filter a grid has
// on it, and runs under the file lock held until the append, so that two
// stations saving the same series at once cannot both pass it.
SaveResult save_series(SeriesTables& t, const FlightSeries& s, bool changed);

// The deletion mark of the current series (Del): toggled under the record
// lock, with MARK "*" while marked. False when the lock cannot be had.
bool toggle_series_mark(db::WorkArea& series);

// What a removal of the marked series takes away.
struct RemovalCount {
  int series = 0;   // series carrying the deletion mark
  int flights = 0;  // dated flights that will be gone after the pack:
                    // those of the marked series and those already marked
};
RemovalCount count_removal(SeriesTables& t);

// Marks for deletion every dated flight of every marked series: each day
// of its validity, the flight of that key when it can be locked and, for a
// weekly series, has its weekday. `progress` gets the running count of the
// current series. Returns how many were marked.
int mark_flights_of_marked_series(SeriesTables& t, const std::function<void(int)>& progress = {});

}  // namespace pelora::products
