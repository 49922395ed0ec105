#pragma once
// Passenger list: what other subsystems call: the browse layouts, the search
// dialog, line editors used elsewhere and the passenger counts.
//
// Until built, each shows the not-available message and changes nothing.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/output_request.h"
#include "core/passenger_counts.h"
#include "core/screens.h"
#include "core/settings.h"
#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/print/print_job.h"

namespace pelora::passengerlist {

// Browse column layouts of passenger lines, for any table of the passenger
// line's structure (the passenger list, the purged list, their copies):
// heading, column entry and picture per column. Layout 1 is the standard
// view, layout 2 the camping and package view with the hotels, layout 3 the
// extended view with every intermediate leg. Every column carries its
// editor id (core::BrowseCol::editor, a Column below): key handlers tell
// columns apart by it, never by the entry text. The column counts are the
// layouts' own sizes.
inline constexpr std::size_t kLayout1Columns = 67, kLayout2Columns = 68, kLayout3Columns = 105;
std::span<const core::BrowseCol> PL_T1();
std::span<const core::BrowseCol> PL_T2();
std::span<const core::BrowseCol> PL_T3();

enum class Layout { T1 = 1, T2, T3 };
std::span<const core::BrowseCol> layout_columns(Layout layout);

// The editor id of a layout column: one per column entry a key handler
// tells apart; Other for the rest. The legs' columns follow FirstLeg, four
// per leg (leg_column).
enum class Column : int {
  Other = 0,
  BookingKind, BookingNumber, OperatorBookingNumber, BookingDate, BookingRemark,
  TicketNumber, TicketRemark, TicketKind,
  Title, Name, FirstName, CustomerNumber, BirthDate, Identity, Clerk, OptionDate, Note, Status,
  FlightKind, FreeBaggage, Pta, OutboundDeparture, OutboundArrival, ReturnDeparture, ReturnArrival,
  Services1, Services2, Hotel1, Hotel1WithCode, Hotel2, Hotel2WithCode,
  Operator, OperatorRate, Agency, AgencyRate, CommissionFlags, OperatorFixed, AgencyFixed, DirectCollection,
  Currency, OperatorCommission, AgencyCommission, Refunds, PriceDifferences, Taxes, Surcharges, Insurances,
  CancellationFee, RebookingFee, ListPrice, Discount, PurchasePrice, OperatorPaid, CustomerPaid,
  IncomingAgency, IncomingCosts, IncomingPaid,
  FirstLeg = 100,
};

// The legs in the order of their columns: outbound, return, then the six
// intermediate legs.
inline constexpr std::string_view kLegs = "HRSTUVWY";
enum class LegPart { Flight, Date, Route, Remark };
// REQUIRES: `leg` is one of kLegs.
constexpr Column leg_column(char leg, LegPart part) {
  return static_cast<Column>(static_cast<int>(Column::FirstLeg) + 4 * static_cast<int>(kLegs.find(leg)) +
                             static_cast<int>(part));
}

// The id of the column of `layout` whose entry is `entry`; Other when the
// layout shows no such column. For a caller that names a column by its
// entry rather than standing on it in a grid.
Column column_id(Layout layout, std::string_view entry);

// The sort menu of passenger-line browses (F10): natural order or one of the
// seven passenger-list indexes. `current` is the order in force (0 natural,
// 1-7 the index); returns the order chosen, 0 after Esc. Puts the screen
// back and empties the type-ahead buffer.
int sort_menu(core::Station& st, int current);

// Search dialog over the current work area (a passenger-line table with
// its seven indexes): the first filled value of name (with first name),
// booking number, operator booking number and ticket number is sought
// softly, then the booking detail window (bookings::GEFUNDEN) runs with the
// same mode (0: with its key help; 1: a tone instead). Esc: nothing sought,
// no window. On return the current area stands on the record the user left
// in the window, in the order the search used: the caller selects its own
// order again. The console's last key tells the outcome.
void P_SUCH(core::Station& st, int mode = 0);

// Identity of the current line of area::kPassengerList (title, name, first name, birth
// date, identity number, note), written also after Esc; the passenger's own
// customer (the line's KND_NR, when above 0) gets the new title, names and
// birth date.
void P_NAME(core::Station& st);

// Ticket number of the current line of area::kPassengerList and, for the airlines "TK"
// and "THY", the fare basis of each leg that has a date or a route.
void P_TIX(core::Station& st);

// ---- Leg changes of the current line of area::kPassengerList ----------------------------------------
// Legs are named by their letter: 'H' outbound, 'S' .. 'Y' intermediate legs
// 1-6, 'R' return. Every change takes the line's lock and the locks of the
// seat counters it moves first; when one cannot be had nothing changes and
// the user is told. Seats move through the seat module (products/products.h).

// F5: the leg menu, then P_HR_AE for the chosen leg.
void P_FLG_X(core::Station& st);
// Move a booked leg to another flight: confirmation, then P_HR_AEX.
void P_HR_AE(core::Station& st, char leg);
// A booked leg becomes OPEN: confirmation, then P_HR_OPX.
void P_HR_OP(core::Station& st, char leg);
// An OPEN leg is booked again: confirmation, then P_HR_AEX.
void P_OP_HR(core::Station& st, char leg);
// The flight search, chooser or extra flight, the checks, the seat move and
// the leg's write. True when the leg was written.
bool P_HR_AEX(core::Station& st, char leg);
// Seat back, the leg OPEN (route kept).
void P_HR_OPX(core::Station& st, char leg);
// Ticket warning, seat back, the leg VOID (route cleared).
void P_HR_VO(core::Station& st, char leg);
// Alt+F5: the leg-state menu of all legs; FLG_ART recomputed on every way out.
void P_FLG_AX(core::Station& st);
// Alt+F: outbound and return exchanged (no seat moves: both stay booked).
void P_HR_RH(core::Station& st);
// Free baggage of the line's legs that have an airline.
void P_FG(core::Station& st);
// The same window over a booking form's values, in record order H, S .. Y,
// R: an input for each leg whose airline code is filled; no lock.
void P_FGX(core::Station& st, const std::array<std::string, 8>& airline_codes,
           std::array<std::string, 8>& free_baggage);

// ---- Editors of one line -----------------------------------------------------------
// The editors below (and P_NAME, P_TIX, P_FG above) hold the line from
// loading what they show to their last write: while one station has an
// editor of a line open, another station's editor of that line says
// "Datensatz in Bearbeitung ! Spaeter nochmal versuchen !" and opens
// nothing (line_hold.h). The leg changes take the line's lock when they
// write and re-read it then.

// ---- In-place edits of the cell under a browse's cursor -----------------------------

// The cell under a browse's cursor as a key handler names it for the
// in-place editors: the grid (where the cell stands on the screen), AKTFELD
// (the column's field entry) and AKTPICT (the column's picture).
struct Cell {
  ui::Browse& grid;
  std::string_view AKTFELD;
  std::string_view AKTPICT;
};
// The cell of the grid's current column, as the column names it.
Cell current_cell(ui::Browse& grid);

// The raw in-place edit, shared by the browses of the whole system: under
// the record lock of the current record of the current work area, the field
// AKTFELD is edited with the picture AKTPICT over the cell; no checks of
// any kind. AKTFELD must name one plain field of that area: a column that
// shows a computed expression ("TAX_1+TAX_2") is never edited (nothing
// happens), nor is anything edited at the end of the table or without the
// lock (the user is told the record is in use). True when a changed value
// was written (the caller redraws).
bool P_AENDX(core::Station& st, const Cell& cell);

// ---- Field actions on the current record of the current work area ---------------------

// Operator / agency of the line through their pickers (refused once the
// line is settled, the agency also on a customer-paid line unless the
// company allows it); prices are not recomputed.
void P_VER(core::Station& st);
void P_AGT(core::Station& st);
// Company setting: the agency of a customer-paid line may be changed.
inline constexpr core::Flag kAgencyChangeOnPaidLines{"agency change on paid lines"};
// In-place edit of booking data with its follow-up rules: a booking number
// stays only on an unpaid, unsettled line; the request mark only for users
// with the right to it (B4).
void P_AEND(core::Station& st, const Cell& cell);
// The note of the line.
void P_NOTIZ(core::Station& st);
// Code and name of hotel 1 or 2: pick, type or clear.
void P_HTL(core::Station& st, int slot);
// The incoming agency: pick, type or clear.
void P_AGT_I(core::Station& st);
// Ticket kind (in place) and ticket remark.
void P_TX_ART(core::Station& st, const Cell& cell);
void P_TX_BEM(core::Station& st);

// ---- Prices ------------------------------------------------------------------------------

// In-place edit of a price column with the change test: unchanged inputs
// write nothing more; the list price of a package or hotel line is changed
// only through the services editor (the old price is put back and P_LEIST
// opens); otherwise PRS_REP.
void P_PRS(core::Station& st, const Cell& cell);
// The price window (Ctrl+F5).
void P_PRS_X(core::Station& st);
// Window editors of parts of the price set; each ends with PRS_REP, also
// after Esc (the formula recomputes the derived prices from the inputs).
void P_TAX(core::Station& st);
void P_ZUSCHL(core::Station& st);
void P_VERSICH(core::Station& st);
void P_STR(core::Station& st);
void P_DI(core::Station& st);
void P_PROVS(core::Station& st);
void P_RCK(core::Station& st);
void P_PDF(core::Station& st);

// The services editor: hotels, transfer, car, boat and tours; for package
// and hotel lines they make the list price. "Speichern (J/N) ?:", then the
// service fields and PRS_REP.
void P_LEIST(core::Station& st);

// ---- Cancellation, deletion and undo ------------------------------------------------
// P_STOR (Del in the browse): the current line of area::kPassengerList (or, for an
// active line, every line of its booking the browse shows) is cancelled
// ("STORNO") or marked for the purge ("LOESCHEN"), or a cancelled or
// marked line is made active again; seats go back or are taken again on
// every dated leg. Each line changes whole or not at all: its lock and
// the locks of its seat counters are taken first. `X_SVR`, the browse's
// memory of an accepted supervisor code, is cleared by every call. Leaves
// natural order selected and the type-ahead buffer empty.
void P_STOR(core::Station& st, bool& X_SVR);

// The seat side of one status change of the current line of area::kPassengerList,
// which the caller holds locked and which still carries its old status.
// `release` (cancel or mark): a paid or settled line of the list's last
// booking is refused with a message; otherwise (and always for undo) the
// counters of every dated leg are locked and the seats moved. False when
// the line must keep its status (refused, or a counter lock not had: the
// message is shown). Areas 31 and 32 are used as the browse opened them.
bool P_STOR_X(core::Station& st, bool release);

// ---- Paid flags and deposits ------------------------------------------------------------
// P_BEZ: Enter on the column "BEZ_KND" or "BEZ_VER" of the current line of
// area::kPassengerList. By default it only says where the flag is changed; with the
// company setting "paid flags editable in list" the flag is typed ("+" or
// "-"; a side with a settlement number keeps its flag), and a changed
// customer-paid flag runs BEZ_RECH. Returns to the same record.
void P_BEZ(core::Station& st, std::string_view column);
// The deposits of the booking's invoice record (area::kInvoices): Enter on the
// message edits the lowest empty slot, Ctrl+Enter all eight, then the
// remark; written under the invoice's lock. The stored balance then sets
// the customer-paid flag of every line of the booking the browse shows
// (lines with an agency settlement keep theirs). Without an invoice record
// nothing happens. No cash-book row is written.
void BEZ_RECH(core::Station& st, double bch_nr);

// ---- Option list and discount list -----------------------------------------------------
// Each opens the passenger list itself, copies the lines it lists into the
// user's work table TMPB_<n>, shows them in layout 1 (F6 counts, F7 the
// booking, F9 prints) and closes every table at the end.

// The bookings whose option date is today or in the next seven days (lines
// marked for the purge left out).
void P_OPTION(core::Station& st);
// The lines of a booking-date range (today by default; an empty bound is
// open) that carry a discount, marked lines left out; the total on screen
// and in print counts only active lines.
void P_RABATT(core::Station& st);
// The discount list's printout over the work table in area::kTmpb (registered
// with the output dispatcher under this name).
void RABATT_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req);

// ---- Passenger counts ------------------------------------------------------------------
// The counts live in core/passenger_counts.h (the lists of other
// subsystems count too); they are named here as before.
using core::PaxClass;
using core::PaxCount;
using core::kPaxCounts;
using core::PassengerCounts;
using core::CountedLine;
using core::pax_class;
using core::add_to_counts;
using core::P_PAS_ZX;
using core::PZ_D;
using core::PassengerTally;
using core::count_passengers;
using core::P_PAS_Z;

// The browse over the working year's passenger list; `with_filter` shows
// the filter form first.
void PL_T(core::Station& st, Layout layout, bool with_filter);

// The purge of the passenger-list menu: the question, the exclusive opens,
// the move of the cancelled lines to the purged list, the messages. False
// when an open failed (the menu then returns to the main menu).
bool purge(core::Station& st);

}  // namespace pelora::passengerlist
