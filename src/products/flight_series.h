#pragma once
// Flight series (FLGKONTG) and their expansion into dated flights
// (FLGKONT). A series is one flight that operates every day, or on one
// weekday, over a validity period with a number of seats; `FKONTG_E` makes
// one dated flight per operating day that is still missing and leaves the
// dated flights that exist alone, so running it again over the same period
// changes nothing and over a longer one adds only the new days (and brings
// back a dated flight deleted by hand).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "products/flight_keys.h"

namespace pelora::products {

// The thirteen values of one series, in the order the expansion takes them.
struct FlightSeries {
  FlightId id;            // FLG_CODE, FLG_NR, VON, NACH, VIA
  std::string weekday;    // FLG_TAG: "MO" ... "SO", blank = every day
  double abflug = 0;      // ABFLUG hh.mm
  double ankunft = 0;     // ANKUNFT hh.mm
  text::Date von;         // G_DAT_V, first day, inclusive
  text::Date bis;         // G_DAT_B, last day, inclusive
  int seats = 0;          // KONT_G
  std::string klasse;     // KLASSE
  std::string bemerkung;  // BEMERKUNG
};

// The series that is current in `series` (FLGKONTG).
FlightSeries series_of(db::WorkArea& series);

// The operating days of a series, in order: every day of the period for a
// blank weekday, else every day with that weekday code. A weekday that is
// neither blank nor one of the seven codes, an empty date or a period that
// ends before it starts gives no day at all (rather than a search for a
// weekday that never comes).
std::vector<text::Date> operating_days(std::string_view weekday, text::Date von, text::Date bis);

// What one expansion did.
struct ExpansionResult {
  int added = 0;    // dated flights appended
  int present = 0;  // days whose dated flight existed already (left as it was)
  int refused = 0;  // days whose append was refused (another station holds
                    // the file lock); a later run adds them
};

// Appends the missing dated flights of `s` to `flights` (FLGKONT with its
// flight-key index as order 1), each written whole in one append under its
// record lock: FLG_TAG from its own date, KONT_G and KONT_R both the
// series' seats, FLG_BEM blank. `on_added` runs after each append.
ExpansionResult expand_series(db::WorkArea& flights, const FlightSeries& s,
                              const std::function<void()>& on_added = {});

// The expansion as the screens call it: on FLGKONT in area::kDatedFlights (open
// shared with its index), with the Short tone per new dated flight; area::kDatedFlights stays
// selected.
ExpansionResult FKONTG_E(core::Station& st, const FlightSeries& s);

}  // namespace pelora::products
