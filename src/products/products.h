#pragma once
// Products: what other subsystems call: the flight chooser, the look-ups of
// the flight price tables and the fare display with class choice, the flight
// keys, the seat module that takes and gives back seats of dated flights and
// agency allotments, the expansion of flight series, and the season finder
// of the hotel price sheet.
//
// Routines whose screens are not built yet show the not-available message
// and choose nothing; the rules without a screen throw core::NotBuilt.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/areas.h"
#include "core/form_vars.h"
#include "core/station.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "products/flight_keys.h"
#include "products/flight_series.h"
#include "products/seats.h"

namespace pelora::products {

// Fixed work areas of the flight tables (kAreaFLGKONTG, kAreaFLGKONT,
// kAreaFLGKONTA) and the 24-character flight and 27-character allotment
// keys: products/flight_keys.h, included above.

// ---- Flight chooser -------------------------------------------------------------

// The one column the chooser shows (the original's X_FELD, X_KOPF, X_PICT):
// date, weekday, flight, route, times, seats (total and left), then the
// class on dated flights or the agency on allotments, and the remark.
struct ChooserColumn {
  std::string expression;
  std::string heading;  // empty for a language without one ("TR")
  std::string picture;
};

// The column for the table "FLGKONT" or "FLGKONTA" (any other name: as
// FLGKONT) in the station language `lang` ("DE", "NL", "TR").
ChooserColumn chooser_column(std::string_view table, std::string_view lang);

// The full-flight rule: whether Enter on a dated flight or allotment with
// no seats left (KONT_R at or below 0) chooses it. In the travel-agency
// variant "A" always; in the others only for a user with P_B4.
bool full_flight_chosen(std::string_view p_version, bool p_b4);

// Flight chooser. The caller selects the area holding FLGKONT (31) or
// FLGKONTA (32), opened under its own name with its index, sets its filter
// and positions the record (a seek of the date, or the top). The chooser
// shows the grid (which of the two tables it is, it tells by the alias of
// the current area), sounds the Attention tone at the ends of the list and on a full
// flight, and restores the screen region, colours and cursor it used.
// True when a record was chosen with Enter: the area then stands on it
// (the caller applies FLG_BEM and its seat rules, see seats.h); false
// after Esc.
bool FLG_LST(core::Station& st);

// ---- Flight price tables ------------------------------------------------------
// Fares FLGPRS, airport taxes FLGTAX and surcharges FLGZUS have no index on
// purpose: their physical order is the rule. A look-up reads the table from
// its first record and takes the first record that fits, so among records
// whose validities overlap the one standing first wins ("Sortieren" puts the
// earliest validity start first; records entered since stand at the end).
// There is deliberately no check for duplicates or overlaps.

// Work areas of the price tables.
inline constexpr core::Area kFareArea = core::area::kFares;
inline constexpr core::Area kTaxArea = core::area::kAirportTaxes;
inline constexpr core::Area kSurchargeArea = core::area::kSurcharges;

// What the booking's price step asks for: the booking's operator, the
// leg's airports and the leg's date (empty for an open leg, which only a
// record with an empty validity start contains).
struct RouteDay {
  std::string_view ver_code;
  std::string_view von;
  std::string_view nach;
  text::Date day;
};

// The values the price step takes from a tax record.
struct TaxValues {
  double TAX_1 = 0;  // outbound flight
  double TAX_2 = 0;  // return flight
  double TAX_3 = 0;  // both ways
};

// The values the price step takes from a surcharge record.
struct SurchargeValues {
  double ZUSCHLAG_1 = 0;  // flight surcharge
  double ZUSCHLAG_2 = 0;  // fixed surcharge
  double ZUSCHLAG_3 = 0;
  double SG_OW = 0;  // service fee one way
  double SG_RT = 0;  // service fee both ways
};

// Each look-up searches the table open in `area` from record 1 in record
// number order, whatever filter or order the area has, and leaves the area
// on the record found, or at its end when none fits (that is where the fare
// display expects the fare table). A record fits when operator, from- and
// to-airport are the same (trailing blanks do not count) and its validity
// contains the day, both ends included. Deleted records count like the
// others: they stay in the table until "Loeschen" packs it.

// Positions the fare table on the fare of the leg (or at its end) and says
// whether one was found. REQUIRES: FLGPRS open in `fares`.
bool find_fare(db::WorkArea& fares, const RouteDay& q);
// The airport taxes of the leg. REQUIRES: FLGTAX open in `taxes`.
std::optional<TaxValues> find_tax(db::WorkArea& taxes, const RouteDay& q);
// The surcharges (and fees) of the leg. REQUIRES: FLGZUS open.
std::optional<SurchargeValues> find_surcharge(db::WorkArea& surcharges, const RouteDay& q);
// The service fees: the first surcharge record of the operator valid on the
// day, whatever its route. REQUIRES: FLGZUS open.
std::optional<SurchargeValues> find_service_fee(db::WorkArea& surcharges,
                                                std::string_view ver_code, text::Date day);

// ---- Fare display and class choice ----------------------------------------------

// The booking's values the fare display reads and writes.
struct FareChoice {
  std::string X_SEX;       // in: passenger title of the line
  std::string X_FLG_ART;   // in: "RT" or "OW"
  double X_LST_PRS = 0;    // out: list price of the class chosen
  std::string X_TIX_DSG;   // out: ticket designator
  std::string X_H_TIX_FB;  // out: fare basis of the outbound coupon
  std::string X_R_TIX_FB;  // out: fare basis of the return coupon, cleared on Esc only
};

// Shows the fare the fare table (area::kFares) stands on with its seven
// classes and lets the user point at one with an arrow. Enter takes the
// class: the list price by passenger type ("MR", "MRS", "MRX", "GRP" adult,
// "CHD", "INF"; another title keeps the price) and trip kind, the designator
// and the outbound fare basis. Esc blanks designator and both fare bases
// and keeps the price. Nothing happens when there is no current fare or its
// K1 adult round-trip price is 0. The fare table is left on the fare shown;
// screen, colours and cursor are put back.
void FLGPRSX(core::Station& st, FareChoice& x);

// Seats: the rule (which pool, which legs) and the operations booking
// entry, the leg changes, the cancellation, the allotment editor and the
// flight editors take and give back seats with, under record locks:
// products/seats.h. The expansion of a series into dated flights,
// FKONTG_E: products/flight_series.h. Both included above.

// Season letter ("S", "A" to "I", or blank) of the current record of the
// hotel price sheet for a date: the seasons are tried in the order S, A..I,
// the first whose periods contain the date wins.
char H_SAISON(core::Station& st, text::Date date);

// ---- Flight change of booked passengers --------------------------------------------

// "Flugaend." of the passenger list: the outbound or return legs of the
// selected passenger lines moved to another dated flight or shifted by
// days, the dated flights' seats following.
void FLG_AEND(core::Station& st);

// ---- Extra flights ----------------------------------------------------------------

// What the F4 and Alt+F4 input rows hold; the extra flight also its times
// and seats. Texts padded to their field widths.
struct FlightSearch {
  text::Date X_G_DAT;
  std::string X_FLG_CODE = std::string(3, ' ');
  std::string X_FLG_NR = std::string(4, ' ');
  std::string X_VON = std::string(3, ' ');
  std::string X_NACH = std::string(3, ' ');
  std::string X_VIA = std::string(3, ' ');
  std::string X_AGT_CODE = std::string(3, ' ');
  double X_ABFLUG = 0;
  double X_ANKUNFT = 0;
  double X_KONT_G = 0;

  void describe(core::VarList& v);
  // Only the date (and no agency) is filled: a seek, no filter.
  bool date_only() const;
  // The filter over the filled values, each an equality, naming the
  // variables (never their text); "" when nothing is filled.
  std::string filter();
};

enum class ExtraFlightOutcome {
  Added,       // appended; the area stands on it
  Incomplete,  // date, airline, number, from, to (or a required via) empty: nothing added
  Exists,      // a dated flight has that key already; the area stands on it
  Refused,     // the table's file lock stayed refused: nothing added
};

// Appends an extra flight (the F4 window's, a booking leg's): under the
// table's file lock, checked again just before the append that no dated
// flight has its key, written whole in one write, the weekday taken from
// the date, both seat counters the seats typed. The F4 window needs the via
// airport too; a booking leg's non-stop flight has none (`via_required`
// false). REQUIRES: FLGKONT open in `flights` with its index.
ExtraFlightOutcome add_extra_flight(db::WorkArea& flights, const FlightSearch& x,
                                    const db::WaitPolicy& wait, bool via_required = true);

}  // namespace pelora::products
