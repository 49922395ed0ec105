#pragma once
// Products: what other subsystems call: the flight chooser, the look-ups of
// the flight price tables and the fare display with class choice, the flight
// keys, the seat module that takes and gives back seats of dated flights and
// agency allotments, the expansion of flight series, and the season finder
// of the hotel price sheet.
//
// The folder's own headers include this one; what only the folder uses
// stays in them.
//
// Routines whose screens are not built yet show the not-available message
// and choose nothing; the rules without a screen throw core::NotBuilt.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/areas.h"
#include "core/form_vars.h"
#include "core/station.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"

namespace pelora::products {

// ---- Flight keys ----------------------------------------------------------------
// The keys that identify dated flights and agency allotments. A dated flight
// is found by its departure date (eight digits, year first) followed by
// airline (3), flight number (4), from, to and via airport (3 each): 24
// characters with every blank kept, exactly the key of FLGKONT.NTX and of
// the passenger list's outbound and return indexes. An agency allotment is
// the same key followed by the agency code (3): 27 characters, the key of
// FLGKONTA.NTX. Every seat operation and every editor seeks with these, so
// they are built in one place.

// Fixed work areas of the dated flights and the agency allotments; other
// screens look for them there.
inline constexpr core::Area kAreaFLGKONT = core::area::kDatedFlights;   // dated flights, FLGKONT.NTX
inline constexpr core::Area kAreaFLGKONTA = core::area::kFlightAllotments;  // agency allotments, FLGKONTA.NTX

// What names one flight apart from its date. Values are padded with blanks
// or cut to their field widths when a key is built, so trimmed input and
// stored fields give the same key.
struct FlightId {
  std::string code;  // FLG_CODE
  std::string nr;    // FLG_NR
  std::string von;   // VON
  std::string nach;  // NACH
  std::string via;   // VIA, blank for a non-stop flight

  // Compared as stored: padded to the field widths.
  friend bool operator==(const FlightId& a, const FlightId& b);
};

// The 24-character flight key; an empty date gives eight blanks in front.
std::string flight_key(text::Date date, const FlightId& id);
// The 27-character allotment key of agency `agt` on that flight.
std::string allotment_key(text::Date date, const FlightId& id, std::string_view agt);

// The flight identity of the current record of a table that carries
// FLG_CODE, FLG_NR, VON, NACH and VIA (series, dated flights, allotments).
FlightId flight_id_of(db::WorkArea& area);

// The key of the current dated flight (G_DAT and the identity).
std::string flight_key_of(db::WorkArea& area);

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
// (the caller applies FLG_BEM and its seat rules, see Seats below); false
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

// ---- Seats ------------------------------------------------------------------------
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
// The rule is plain functions over plain values (which pool, which legs,
// what arithmetic: products/seats.h); the operations below apply it to the
// tables, one read-modify-write of one record under that record's lock per
// counter. A lock another station holds is tried again for a bounded time;
// a counter whose lock cannot be had is left alone and reported, never
// written without the lock.
//
// Booking takes seats only for the outbound and the return leg, while a
// cancellation, deletion or leg change gives back (and its undo takes
// again) a seat on every dated leg, intermediate legs included. Those
// intermediate flights drift upwards until the next recount; that is how
// the bookings and passenger-list screens have always counted, and the
// recount repairs it, so it is kept.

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

inline constexpr int kLegCount = 8;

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

// The legs (indexes into legs) on which the line moves a seat in `step`:
// booking and recount the outbound and the return leg when dated; giving
// back and taking again every dated leg; none when the line moves no seats
// in `step`. For MoveTake and MassMove, which concern one chosen leg, every
// dated leg is listed.
std::vector<int> seat_legs(SeatStep step, const SeatLine& line);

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
// out. The result is false when one lock could not be had under `wait`:
// then `held` is left empty (nothing of this call stays locked) and the
// result names the table of that counter, for the refusal. `step` is the change that
// follows: a line that moves no seat under it (an infant; a cancelled
// line for a leg change; an active one for an undo) locks nothing. The
// operations above see these locks as held and keep them; a counter they
// find locked elsewhere instead is refused at once, so a step that moves
// seats needs these locks first.
struct CountersLocked {
  const db::WorkArea* refused_in = nullptr;  // the table of the counter another station holds
  explicit operator bool() const { return refused_in == nullptr; }
};
CountersLocked lock_leg_counters(SeatTables& t, const SeatLine& line, int leg, const SeatLeg* to,
                                 const db::WaitPolicy& wait, std::vector<db::RecordLock>& held,
                                 SeatStep step = SeatStep::GiveBack);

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

// ---- Flight series ----------------------------------------------------------------
// Flight series (FLGKONTG) and their expansion into dated flights
// (FLGKONT). A series is one flight that operates every day, or on one
// weekday, over a validity period with a number of seats; `FKONTG_E` makes
// one dated flight per operating day that is still missing and leaves the
// dated flights that exist alone, so running it again over the same period
// changes nothing and over a longer one adds only the new days (and brings
// back a dated flight deleted by hand).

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

// What one expansion did.
struct ExpansionResult {
  int added = 0;    // dated flights appended
  int present = 0;  // days whose dated flight existed already (left as it was)
  int refused = 0;  // days whose append was refused (another station holds
                    // the file lock); a later run adds them
};

// The expansion as the screens call it: on FLGKONT in area::kDatedFlights (open
// shared with its index), with the Short tone per new dated flight; area::kDatedFlights stays
// selected.
ExpansionResult FKONTG_E(core::Station& st, const FlightSeries& s);

// ---- Hotel price sheet season ---------------------------------------------------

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
