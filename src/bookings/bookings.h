#pragma once
// Bookings: what other subsystems call: the price formula of a line (with
// loading a line's price set and writing the results back), the per-user
// work table of booking lines and its commit into the passenger list, the
// flight-segment routines and the booking detail window.
//
// The folder's own headers (booking entry's steps and variables, the
// import, the exchange) include this one; what only the folder uses stays
// in them.
//
// Screens not built yet show the not-available message.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/areas.h"
#include "core/settings.h"
#include "core/station.h"
#include "platform/db/journal.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"
#include "platform/text/money.h"

namespace pelora::bookings {

// ---- The price formula -------------------------------------------------------------
// The price formula BCH_PRSX of one passenger line: from list price, taxes,
// surcharges, fees, commissions, discount and insurances it computes the
// commission amounts and their VAT, the purchase, travel, sales and net
// price. Every price in the system comes from here: booking entry, the
// import, the price editor and the reorganisation load a line's price set,
// call BCH_PRSX and write the results back.
//
// The formula is arithmetic on one plain value, no screen and no table.
// Amounts are exact decimals: binary fractions would put a half cent on the
// wrong side (100.05 x 10 % is 10.005 and must be stored as 10.01).
// Nothing is rounded inside the formula; every amount is rounded to two
// decimals, half away from zero, only when it is stored.

// Amounts and rates are the program's money type: exact decimals in
// units of 10^-10, so a commission of a two-decimal amount at a
// two-decimal rate, and the VAT of that commission, stay exact until the
// result is stored.
using text::Money;
using text::percent_of;
using text::Rate;

// The price set of one line: the form variables BCH_PRSX reads and writes,
// with their names. Flags are the "J"/"N" fields as booleans; modes and the
// kind are the fields' first letters.
struct PriceSet {
  char X_BCH_ART = ' ';  // booking kind: 'P', 'H', 'C', 'B', 'S', ...

  // Hotels, tours, car and boat: the list price of kinds P and H.
  Money X_HTL_P_1, X_HTL_ZS1, X_HTL_P_2, X_HTL2_ZS1;
  Money X_TOUR_P_1, X_TOUR_P_2, X_MW_PRS, X_BJ_PRS;

  Money X_LST_PRS;  // in for kinds other than P and H, out for P and H
  Money X_TAX_1, X_TAX_2, X_TAX_3;
  Money X_ZUSCHLAG, X_ZUSCHL_2, X_ZUSCHL_3, X_ZUSCHL_4;  // surcharges 1-4
  Money X_ZUSCHL_5;                                     // service charge
  Money X_SG_OW, X_SG_RT;                               // service fees
  Money X_UMBCH_GEB, X_STORNO_GEB, X_TRANS_PRS, X_PTA_GEB;
  Money X_RABATT;  // discount
  Money X_VERS_P_1, X_VERS_P_2, X_VERS_P_3;  // insurances

  Rate X_MWST;  // VAT rate of the line

  // Operator commission: mode 'P' percentage, 'F' fixed (typed amount).
  char X_F_P = 'P';
  Rate X_VER_PROV;
  bool X_VER_TP = false, X_VER_ZP = false, X_VER_MW = false;
  Money X_VER_PX, X_VER_MWST;  // out in mode P, kept in mode F

  // Agency commission, likewise.
  char X_AGT_F_P = 'P';
  Rate X_AGT_PROV;
  bool X_AGT_TP = false, X_AGT_ZP = false, X_AGT_MW = false;
  Money X_AGT_PX, X_AGT_MWST;

  Money X_EK_PRS;  // purchase price: out, or kept with "purchase price as typed"
  Money X_RS_PRS;  // travel price: out
  Money X_VK_PRS;  // sales price: out for P, H, C; kept for other kinds
  Money X_NETTO;   // net price: out
};

// The company's choices the formula depends on.
struct PriceRules {
  bool variant_a = false;                // P_VERSION is "A": net price on the operator side
  bool round_whole = false;              // P_RND: net, sales and purchase price to whole units
  bool purchase_price_as_typed = false;  // company setting "purchase price as typed"
};

// The rules as the station holds them: the business variant, the rounding
// of the installation and the company setting "purchase price as typed".
PriceRules price_rules(const core::Station& st);

// The formula, in its fixed order of steps. Totals are computed from
// unrounded parts, so a stored total can differ by a cent from the sum of
// its stored parts (see the comment in the body).
void BCH_PRSX(PriceSet& x, const PriceRules& rules);

// A result that does not fit its field.
struct TooWide {
  std::string field;  // e.g. "VK_PRS"
  double value = 0;   // the value, rounded to two decimals
};

// Which results write_price_set (bookings/price_formula.h) writes back.
enum class PriceWrite {
  All,         // every result
  Recomputed,  // all but EK_PRS and LST_PRS: the reorganisation's re-pricing
               // leaves the purchase and list price as they are stored
};

// The fields of the price set in one open table of the line layout, looked
// up by name once: a pass over a year's lines then reads and writes its
// price sets without a name lookup per line. Valid for the open of the
// table it was made for (its table_id()).
class PriceFields {
 public:
  explicit PriceFields(db::WorkArea& line);
  std::uint64_t table_id() const { return table_id_; }

 private:
  friend PriceSet load_price_set(db::WorkArea& line, const PriceFields& fields);
  friend std::optional<TooWide> write_price_set(db::WorkArea& line, const PriceFields& fields,
                                                const PriceSet& x, PriceWrite what);
  std::uint64_t table_id_;
  std::vector<db::FieldRef> refs_;  // in the order of the price formula's field tables
};

// Loading the price set from the current record of a passenger-list line
// (or a work table of the same layout): every input and the previous values
// of the outputs, from the fields named as in the line record.
PriceSet load_price_set(db::WorkArea& line);
PriceSet load_price_set(db::WorkArea& line, const PriceFields& fields);

// The reorganisation's "Preise" on the current line: the price set loaded,
// BCH_PRSX run with the station's rules and the results written back
// (PriceWrite::Recomputed). False, and nothing written, when a result is too
// wide for its field. A callable for the reorganisation's hooks: it keeps
// the fields of the table it last saw, so a pass looks them up once.
// REQUIRES: the caller has the line to itself (exclusive open or lock).
class LineRepricer {
 public:
  bool operator()(core::Station& st, db::WorkArea& line);

 private:
  std::optional<PriceFields> fields_;
  const db::WorkArea* area_ = nullptr;  // the area fields_ was made for
};

// ---- The work table BCHX_<n> --------------------------------------------------------
// Booking entry writes each finished passenger line into the per-user work
// table BCHX_<n> at once; only the commit moves the lines into the
// passenger list and gives them their booking number. The copy tools of
// the passenger list go the same way.

inline constexpr core::Area kWorkArea = core::area::kBookingLines;

// Told to a station whose user's work table another station holds.
inline constexpr std::string_view kBookingElsewhere = "Dieser Benutzer bucht an einem anderen Arbeitsplatz !";

enum class WorkTableStart {
  Fresh,  // made empty (a new copy of the passenger list's structure when that changed)
  Keep,   // as it is (made empty when there is none yet)
};

// Opens the user's work table BCHX_<n> (in the work directory P_TMP)
// exclusively in area::kBookingLines, without index, or takes it as it is when
// this station holds it there already. The structure is copied from the
// passenger list, which must be open in area::kPassengerList.
//
// The open is the station's hold on what the table holds: a booking being
// typed, an import under review, a copy being added. It lasts until the
// area is closed, and a station that is stopped loses it with its process,
// so a table that can be opened is one no live station works in. When
// another station of the same user holds it, kBookingElsewhere is shown;
// when it cannot be made or opened, the open-error message. Both return
// nullptr. The work area that was selected before stays selected.
db::WorkArea* open_work_table(core::Station& st, WorkTableStart start);

// The lines in the work table (deleted records included: none are deleted).
std::uint32_t work_line_count(db::WorkArea& work);

// ---- The commit ---------------------------------------------------------------------
// The lines of a work table get one booking number and move into the
// passenger list; booking entry then writes the booking's invoice record.
//
// The number is drawn under the file lock of the passenger list, and the
// lock is held until the last line is appended, so two stations never
// share a number. The work table records how far a commit got, so that a
// station killed at any point loses no booking and duplicates none:
//  1. under the passenger-list lock every work line gets the number, and
//     the first line the mark "invoice record owed" (its RECH_NR holds the
//     number), written and flushed before the first append;
//  2. each line is appended to the passenger list (without that mark) and,
//     once that append is committed, marked deleted in the work table ("in
//     the list");
//  3. the passenger list and the work table pass the durable commit point;
//  4. the invoice record is written and made durable, then the mark is
//     cleared.
// A line marked deleted is in the list. Of the unmarked lines only the
// first can be in the list too (killed between its append and its mark);
// it is recognised by its identity fields among the list's lines of that
// number. Lines all in the list with the mark still set are a booking
// whose invoice record may be missing: it is written when it is, and the
// mark cleared (finish_stopped_commits, booking entry's start).

// What a work table holds, looked at against the passenger list.
struct WorkTableState {
  int lines = 0;          // lines of the work table
  int in_list = 0;        // of them, already in the passenger list (a leading run)
  std::int64_t number = 0;  // the number the lines carry (0: no commit reached them)
  bool invoice_owed = false;  // a commit of booking entry has not written the invoice record yet
  bool all_in_list() const { return in_list == lines; }
};

// REQUIRES: `pl` holds the passenger list with the booking-number index as
// order 1 (any order selected); `work` the work table. Call with the
// passenger-list file lock held when a commit may be running elsewhere on
// the same work table (never: it is per user) - reading is enough here.
WorkTableState inspect_work_table(db::WorkArea& pl, db::WorkArea& work);

enum class CommitStatus {
  Empty,       // the work table held no line left to append: nothing stored
  Stored,      // lines appended under `number`
  LockRefused  // the passenger-list lock was not had: nothing written
};

struct CommitResult {
  CommitStatus status = CommitStatus::Empty;
  std::int64_t number = 0;
  int appended = 0;
  bool invoice_written = false;  // the invoice record came with the lines (post_booking)
  // Made, but a table write was refused after its journal was written: the
  // clerk has been told, and it is finished once the file can be written.
  bool deferred = false;
};

// How a booking's commit writes its invoice record with its lines: given
// the posting's intent, the number and the work lines, it plans the record
// and says whether the booking has one afterwards (its lines carry the
// invoice number) and whether it is paid (their customer-paid flag).
struct BookingInvoice {
  bool recorded = false;
  bool paid = false;
};
using InvoicePlanner = std::function<BookingInvoice(db::Intent& in, std::int64_t number, db::WorkArea& work,
                                                    const std::vector<std::uint32_t>& lines)>;

// Booking entry's commit as one posting through the station's journal:
// under the file locks of the passenger list (taken with `policy`), the
// work table and the invoice table `rech`, the number is drawn and every
// line appended to the list with it, the invoice record written (planned
// by `invoice`) and every work line marked as in the list, all or nothing
// however the station is stopped; nothing is written after the commit
// point. A work table that a commit of an earlier version left with lines
// in the list is finished as commit_work_table finishes it (then
// `invoice_written` is false and the record is still owed).
CommitResult post_booking(core::Station& st, db::WorkArea& pl, db::WorkArea& work, db::WorkArea& rech,
                          const db::WaitPolicy& policy, const InvoicePlanner& invoice);

// The commit under a passenger-list file lock taken with `policy`. The
// lines already in the list (a commit finished again) are not appended a
// second time; they keep the number they were written under, and a fresh
// number is drawn only when none of them reached the list. The area's
// order is natural (0) afterwards; `work` keeps its lines, marked.
CommitResult commit_work_table(db::WorkArea& pl, db::WorkArea& work, const db::WaitPolicy& policy);

// The lines of a work table that already carry their booking number (a
// copy made from a passenger line) appended as they are, under the
// passenger-list file lock taken with `policy`, each marked in the work
// table once it is in, then durable. `number` is the first line's number.
// The list's order is natural (0) afterwards.
CommitResult append_work_table(db::WorkArea& pl, db::WorkArea& work, const db::WaitPolicy& policy);

// ---- Flight-segment routines --------------------------------------------------------
// On the current record of the current work area (passenger list or import
// work table, both of the passenger line's layout). Each writes under the
// record's lock; a lock that cannot be had leaves the line unchanged,
// without a message. No seats move.

// Swaps outbound and return leg (after its question); the area stays selected.
void HR_WECH(core::Station& st);
// Moves a leg to another of the slots 1 outbound, 2 and 3 intermediate 1
// and 2, 4 return, in the passenger list (area::kPassengerList) or the
// import's work table (area::kBookingLines); the previous area is selected
// again afterwards.
void FLG_WECH(core::Station& st, int area);
// Corrects the departure and arrival airports of the four legs.
void FLG_HFN(core::Station& st);

// The writes behind the three boxes, on the record `a` stands on; true when
// the line was written. Airline, flight number, airports, via, date,
// weekday and times move; remark, free baggage and fare basis stay in their
// slot. move_leg leaves the line alone unless `from` and `to` are two
// different slots of 1 to 4; set_airports writes all eight airports only
// when one of them changed.
bool swap_legs(db::WorkArea& a);
bool move_leg(db::WorkArea& a, int from, int to);
struct AirportPair {
  std::string von, nach;
};
bool set_airports(db::WorkArea& a, const std::array<AirportPair, 4>& airports);

// ---- Booking detail window ----------------------------------------------------------

// Booking detail window over the current record of the current work area
// (a passenger-list line, or a work table of the same layout). Mode 0 shows
// the key help "[Enter] : Akzeptieren  [Esc] : Korrigieren" and no
// commission rates; any other mode the commission rates and no key help.
// The console's last key tells whether Enter or Esc ended it; the current
// record may have moved.
void GEFUNDEN(core::Station& st, int mode = 0);

}  // namespace pelora::bookings
