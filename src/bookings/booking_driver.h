#pragma once
// Booking entry: BCH opens the tables, takes the station's work table
// BCHX_<n> for the whole entry and settles what it still holds from a
// stopped run, sets the booking's start values, asks the direct-collection
// question and runs one of the three booking screens with their row-1
// menu; "Ende" commits the work table into the passenger list together
// with the booking's invoice record. Afterwards the hotel room allotments,
// the saved message and the documents question.

#include <functional>
#include <string>

#include "bookings/booking_vars.h"
#include "bookings/commit.h"
#include "core/areas.h"
#include "core/settings.h"
#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"

namespace pelora::bookings {

// Company settings of booking entry.
inline constexpr core::Flag kAutoAdvance{"booking menu auto-advance"};
// The last booking number is shown at the start unless this is switched off.
inline constexpr core::Flag kShowLastBookingNumber{"show last booking number", true};
// "F" or "P": the operator commission mode a booking starts with.
inline constexpr core::TextSetting kOperatorCommissionModePreset{"operator commission mode preset", "F"};
// The three commission flags (on taxes, on surcharges, VAT) a booking of a
// kind other than "C" starts with: "JJJ", or "NNJ" for agencies / "NNN" for
// operators.
inline constexpr core::TextSetting kAgencyCommissionFlagsPreset{"agency commission flags preset", "JJJ"};
inline constexpr core::TextSetting kOperatorCommissionFlagsPreset{"operator commission flags preset", "JJJ"};
inline constexpr core::Flag kFlightOnlyOperatorSurchargeCommission{"flight-only operator surcharge commission"};

// The settings the start values depend on.
struct StartSettings {
  std::string operator_mode = "F";
  std::string agency_flags = "JJJ";
  std::string operator_flags = "JJJ";
  bool flight_only_surcharge_commission = false;
};
StartSettings start_settings(const core::Station& st);

// The start values of a booking that depend on its kind, the company
// settings and the day; the rest of a booking's variables start from
// their member defaults.
struct StartValues {
  text::Date X_BCH_DAT;
  std::string X_WAEHRUNG = "EUR";
  double X_MWST = 0;
  char X_F_P = 'F';      // operator commission mode
  char X_AGT_F_P = 'F';  // agency commission mode
  bool X_VER_TP = false, X_VER_ZP = false, X_VER_MW = false;  // operator commission on taxes, surcharges; VAT
  bool X_AGT_TP = false, X_AGT_ZP = false, X_AGT_MW = false;  // the same for the agency
};

// The start values of a booking of `kind` ("C", "P", "H", "B").
StartValues start_values(char kind, const StartSettings& s, text::Date today, double company_vat);
// Puts them into a booking's variables.
void apply_start_values(BookingVars& x, const StartValues& v);

// The booking in progress.
struct BookingRun {
  BookingRun(core::Station& station, char kind, char screen) : st(station) {
    x.kind = kind;
    x.screen = screen;
  }
  core::Station& st;
  // Its tables: the passenger list the booking is stored in, this station's
  // work table of the booking's lines, the hotel price sheets whose room
  // allotments it takes.
  core::Area pl = core::area::kPassengerList;
  core::Area work = core::area::kBookingLines;
  core::Area price_sheets = core::area::kHotelPriceSheets;
  BookingVars x;
  int appended = 0;  // lines the commit appended
  bool deferred = false;  // made, the rest written once the file can be
  // The passenger and hotel steps: BCH_KND and BCH_HTL (a test may put its own).
  std::function<void(core::Station&, BookingVars&)> passenger_step;
  std::function<void(core::Station&, BookingVars&)> hotel_step;
};

// The start guard of booking entry and the import over what the station's
// work table still holds (the passenger list, the dated flights and their
// allotments open in their slots): the work table is
// taken (open_work_table: not while another station of the same user
// holds it), a commit that a stopped station left is finished with its
// invoice record, lines no commit reached are offered to store or discard,
// an unfinished transfer of imported lines is finished. True when the
// screen goes on: the work table then stays open in its slot
// (core::area::kBookingLines), this station's. False when it is to end (Esc, the table held elsewhere, the
// passenger list stayed locked, a booking stored and shown).
bool settle_work_table(core::Station& st);

// The commit of booking entry from the work table into the passenger list,
// both open in their slots: the lines into the list (a list another station holds is
// waited for as the clerk wants), then the booking's invoice record, both
// before the clerk is told anything. An invoice record that cannot be
// written now stays owed: the next login of any station writes it.
CommitResult store_booking(core::Station& st);

// What stopped stations left half committed, finished at every login: the
// work table of each user that no live station holds is looked at against
// the working year's passenger list; a commit that reached the list gets
// the rest of its lines (waiting up to two seconds for the list's lock) and
// its invoice record. Lines no commit reached are left for their user's
// next booking entry. The logged-in user's own work table, when an import's
// transfer in it was stopped, is finished as "Buchung [AMS]" finishes it
// (finish_stopped_import), with its message. Closes all tables.
void finish_stopped_commits(core::Station& st);

// The booking entry of the booking menu.
void BCH(core::Station& st, char kind, char screen);
// The same with the steps given (for tests and other callers).
void BCH(core::Station& st, char kind, char screen, const std::function<void(BookingRun&)>& setup);

}  // namespace pelora::bookings
