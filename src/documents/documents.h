#pragma once
// Documents: what other subsystems call: the booking documents entry with
// the invoice record, the deposits of a booking, the intermediate-leg line
// of list printouts, the airport look-ups, the itinerary blocks of the
// documents and vouchers, and the e-ticket.
//
// The invoice record of a booking (one record of RECH<year> per booking,
// invoice number = booking number) is plain data here, with the rules every
// writer of its deposit slots follows: the invoice payment, the deposit
// editor of the invoice list and the paid-flag editor of the passenger list.
//
// Screens not built yet show the not-available message.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/output_request.h"
#include "core/settings.h"
#include "core/station.h"
#include "platform/db/journal.h"
#include "platform/db/record_draft.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"
#include "platform/print/print_job.h"
#include "platform/text/date.h"

namespace pelora::documents {

// How the booking documents entry is called.
enum class RechMode {
  Interactive = 0,  // from the passenger-list menu: the booking is searched first
  Known = 1,        // right after a booking: interactive, the booking known
  Silent = 2,       // right after a booking: only the invoice record, no screen
};

// The documents of one booking and its invoice record in RECH<year>.
// Silent: writes the booking's invoice record (appended only when the
// booking has none) and stamps its lines, without any screen.
void RECH(core::Station& st, RechMode mode = RechMode::Interactive, double bch_nr = 0);

// What writing a booking's invoice record without a screen did.
enum class InvoiceWrite {
  Written,  // the record was written (appended, or an existing one updated)
  Kept,     // the booking had its record, which stays as it is
  Nothing,  // no active line of that number: no record is due
  Failed,   // the invoice table could not be opened or locked: nothing written
};

// The invoice record of a booking as the silent mode writes it, and the
// stamps of its lines, made durable; nothing is shown and no other table
// is closed. REQUIRES: the passenger list open in area::kPassengerList (its order
// and position are put back). The invoice table is opened in its work area
// and closed again. With `keep_existing`, a booking that has its record
// keeps it unchanged (its lines are stamped from it); otherwise an existing
// record takes the amount of the lines now stored, its issue counter and
// deposits unchanged. On Failed, `why` (when given) is the failed open of
// the invoice table or the lock another station holds, for NF.
InvoiceWrite write_booking_invoice(core::Station& st, double bch_nr, bool keep_existing,
                                   db::OpenResult* why = nullptr);

// The invoice record of a booking being stored, as part of the posting that
// stores its lines: computed as write_booking_invoice computes it from the
// list (not keeping an existing record), but from the lines `recnos` of
// `lines` (a work table of the passenger line's layout) as they will be
// stored under `bch_nr`. Says whether the booking has an invoice record
// afterwards (its lines then carry the invoice number) and whether it is
// paid (its lines' customer-paid flag). REQUIRES: `rech` holds the invoice
// table with its booking-number index as order 1, under the posting's file
// lock.
struct PlannedInvoice {
  bool recorded = false;
  bool paid = false;
};
PlannedInvoice plan_booking_invoice(core::Station& st, db::Intent& in, db::WorkArea& rech, db::WorkArea& lines,
                                    std::span<const std::uint32_t> recnos, double bch_nr);

// The deposits of a booking's invoice in a box, read-only, until a key is
// pressed; nothing without an invoice record. Uses the invoice table in
// area::kInvoices (opened and closed again when it is not open), whose order
// and position are put back.
void BEZ_INFO(core::Station& st, double bch_nr);

// ---- Passenger-list printouts ------------------------------------------------------

// The printout menu of the passenger list (PASLIST "Paslst(H/R)", F9 of the
// purged-bookings list): list type, filter, extraction into TMPA_<n>,
// preview, options, sorting into TMPB_<n> and the layout by grouping.
// Closes all tables when it ends.
void PL_HR(core::Station& st);

// The dated flight a single-flight list was made for (list type 4).
struct PickedFlight {
  text::Date X_ABFLGDAT;
  std::string X_FLG_CODE, X_FLG_NR, X_VON, X_NACH, X_VIA, X_FLG_TAG;
  double X_ABFLUG = 0, X_ANKUNFT = 0, X_KONT_G = 0, X_KONT_R = 0;
};

// What the four layouts read besides TMPB_<n>. Every member has the value
// a caller that does not set it gets, so the option list, the discount list
// and the flight change set only their own presets. The destination and
// the letterhead answer are the output request's.
struct ListPrint {
  int P_MENU = 5;         // list type 1-6 (6: hotel list)
  char PL_ST = 'P';       // 'P' passenger list, 'S' cancellation list
  std::string FLG;        // "H" / "R": one flight of the outbound / return list
  text::Date X_DAT_VON, X_DAT_BIS;
  std::string X_VON, X_NACH;
  std::optional<PickedFlight> flight;  // list type 4
  char GFA = ' ';         // grouping: ' ', 'F' flights, 'A' agencies, 'H' hotels
  bool AE = true;         // agency (edition "A": operator) entry
  bool BE = false;        // paid flags
  bool PS = false;        // price totals
  bool NO = true;         // note lines
  bool TB = true;         // ticket remark lines
  bool HB = false;        // hotel remark lines
  char BN = 'E';          // booking number: 'E' own, 'V' operator's
  double FNRECNO = 0;     // footnote record, 0 none
};

// The four layouts as report functions: they print the lines of TMPB_<n>
// (open in area::kTmpb, in print order) through `job`. Registered by name
// ("PL_HR_D", "PL_HR_GF", "PL_HR_GA", "PL_HR_GH") with the default options;
// run them through list_printout() to hand your own.
void PL_HR_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o);
void PL_HR_GF(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o);
void PL_HR_GA(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o);
void PL_HR_GH(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrint& o);

// Runs the layout of `o.GFA` (' ' PL_HR_D, 'F' PL_HR_GF, 'A' PL_HR_GA, 'H'
// PL_HR_GH) through the output dispatcher PLR_ADF with these options, as
// `req` asks (destination, letterhead, copies; its report name is the
// layout's). A grouped layout sent by fax or e-mail is one run of the
// dispatcher per group, each to its group's own fax number or address and
// drop file, so no group's passengers reach another group's addressee.
// REQUIRES: TMPB_<n> open in area::kTmpb, lines in print order.
void list_printout(core::Station& st, const core::OutputRequest& req, const ListPrint& o);

// Prints the intermediate legs of the current line of `area` (three to a
// row, from the row after the current one, at column 5 of the job's
// margin); nothing for a line without any.
void ZWI_FLG(core::Station& st, print::PrintJob& job, db::WorkArea& area);

// ---- Airport look-ups ----------------------------------------------------------
// Each opens the airport table shared in its area::kAirports (it stays open
// there), looks up and selects the caller's work area again. When the table
// cannot be opened the open-error message is shown and the code stands in
// for the city.

// "[ " + city + " ]" of an airport code; for a code not in the table (or a
// blank one) the trimmed code between the brackets: "[ XYZ ]", "[  ]".
std::string FH(core::Station& st, std::string_view code);
// The trimmed city of an airport code, or the trimmed code itself.
std::string FHY(core::Station& st, std::string_view code);
// The trimmed code of the first airport, in code order, whose city (trimmed,
// lower case) contains the first 16 characters of the trimmed lower-case
// text; "" when none does or the table cannot be opened. A text of three
// characters or less is a code already: it comes back trimmed, unlooked-up.
std::string FHX(core::Station& st, std::string_view city);

// ---- Itinerary blocks ---------------------------------------------------------
// The flights and the first hotel of a booking on its documents, read from
// the booking's lines in the current work area (the document's work copy)
// and printed from the job's current row downwards.
//
//   if (FLG_GL_VE(st)) FLG_GL(st, job, kind);   // one common block
//   ... per passenger row: if (!v_flg) FLG_VE(st, job);

// Company setting: a route row with the airports' cities under the
// outbound and the return row of the common flight block.
inline constexpr core::Flag kAirportNamesInItineraries{"airport names in itineraries"};

// A time held as hh.mm, as every document prints it: five characters, two
// decimals, leading zero ("08.30").
std::string time_text(double hhmm);

// V_FLG: true when there is at most one line or every line has the first
// line's outbound, return and first intermediate leg (airline, flight
// number, from, to, date). The area is left on the first line that differs
// (EOF when none does); go to the top afterwards.
bool FLG_GL_VE(core::Station& st);
// V_HTL: the same over the first hotel (code, name, check-in, check-out,
// room type).
bool HTL_GL_VE(core::Station& st);
// The common flight block of the first line: heading, one row per leg
// ("O P E N", "V O I D", "+" for an arrival the next day), closing dashes.
// `booking_kind` is the booking's BCH_ART: 'B' (rail) prints the train
// heading.
void FLG_GL(core::Station& st, print::PrintJob& job, char booking_kind);
// The legs of the current line, condensed, two per row (outbound beside
// return, intermediate legs 1/2, 3/4, 5/6). E-mail output keeps the pitch
// and uses margin 3; afterwards the margin is 6 (e-mail 0) at pitch 10.
void FLG_VE(core::Station& st, print::PrintJob& job);
// The common hotel block of the first line: the first and, when booked, the
// second hotel.
void HTL_GL(core::Station& st, print::PrintJob& job);

// ---- E-tickets ---------------------------------------------------------------------

// What the e-ticket dialog asks for the printout.
struct TicketRequest {
  char AK = 'K';    // 'A': fax and e-mail of the line's agency, 'K': of its customer
  char X_EG = 'E';  // 'E': the current passenger, 'G': every passenger of the booking
  std::string X_ST_H = "OK ", X_ST_R = "OK ";  // coupon status, outbound / return
  std::string X_CL_H = "  ", X_CL_R = "  ";    // booking class, outbound / return
  double FNRECNO = 0;                           // footnote record, 0 = none
};

// Company setting: the e-ticket dialog offers the whole booking first.
inline constexpr core::Flag kETicketForWholeBooking{"e-ticket for whole booking"};

// F9 of the passenger-list browses: the e-ticket dialog for the line work
// area::kPassengerList stands on (an active line), then the ticket through the output
// dispatcher, once or once per active line of the booking.
void TIX_PRT(core::Station& st);

// The e-ticket of the line area::kPassengerList stands on (report "TX_ETX"). Marks
// every printed passenger line "GEDRUCKT" in TIX_BEM; leaves area::kPassengerList on the
// line it started from and the caller's work area selected.
void TX_ETX(core::Station& st, print::PrintJob& job, core::OutputRequest& out, const TicketRequest& req);
inline constexpr std::string_view kETicketReport = "TX_ETX";

// ---- The invoice record ------------------------------------------------------

inline constexpr int kDepositSlots = 8;

// One deposit slot: ANZAHLNG_n, ZAHL_DAT_n, ZAHL_ART_n.
struct DepositSlot {
  double amount = 0;
  text::Date date;
  std::string art;  // payment type text ("BAR", "SCHECK", ... or typed)
};

// One record of RECH<year>, field by field.
struct InvoiceRecord {
  double RECH_NR = 0;
  double BCH_NR = 0;
  double RECH = 0;  // issue counter
  double MAHN = 0;  // dunning counter
  text::Date RECH_DAT;
  double BETRAG = 0;
  std::array<DepositSlot, kDepositSlots> slots;
  double ANZAHLNG_G = 0;
  double RESTBETRAG = 0;
  std::string BEMERKUNG, BELEG_NR, BEARBEITER, WAEHRUNG;
  double ABR_A_NR = 0;  // set by the agency settlement
};

// Sum of the eight slot amounts, in cents.
double deposit_sum(const InvoiceRecord& r);
// ANZAHLNG_G from the slots and RESTBETRAG = BETRAG - ANZAHLNG_G.
void recompute_rest(InvoiceRecord& r);
// Puts a deposit into the lowest-numbered slot whose amount is zero and
// recomputes the sum and the rest. Returns the slot number 1-8, or 0 (nothing
// changed) when all eight are used.
int add_deposit(InvoiceRecord& r, double amount, text::Date date, std::string_view art);
// Paid: the rest is zero or less and something was paid.
inline bool invoice_paid(double rest, double deposits) { return rest <= 0 && deposits > 0; }

// Reads / writes the current record of the invoice table (area of RECH<year>).
// REQUIRES for write: the caller holds the record's lock (or it was just appended).
InvoiceRecord read_invoice(db::WorkArea& rech);
void write_invoice(db::WorkArea& rech, const InvoiceRecord& r);
// The same into a posting's draft of an invoice record.
void write_invoice(db::Draft& rech, const InvoiceRecord& r);

// The record number of a booking's invoice record, found through the
// BCH_NR index (order 1) with an exact seek; nullopt when there is none.
// The area is left on the record (or at EOF).
std::optional<std::uint32_t> find_invoice(db::WorkArea& rech, double bch_nr);

// Stamps every line of the booking in the passenger list (area with the
// booking-number index as order 1), each under its own record lock (a line
// whose lock is refused is skipped): RECH_NR := booking number, only when
// `invoice` is given (a booking without an invoice record gets none), and
// on lines no agency settlement covers (ABR_A_NR 0) BEZ_KND := "+" when the
// invoice is paid, else "-". The area's order and position are put back.
// Returns the number of lines written; `refused` (when given) gets the
// number of lines whose lock was refused.
int stamp_booking_lines(db::WorkArea& pl, double bch_nr, const InvoiceRecord* invoice, int* refused = nullptr);

// The record numbers of a booking's lines in the passenger list in `pl`
// (booking-number index as order 1), in booking-number order; the area's
// order and position are put back.
std::vector<std::uint32_t> booking_line_recnos(db::WorkArea& pl, double bch_nr);

// The invoice record of booking `bch_nr` written together with the stamps
// of its lines (as stamp_booking_lines stamps them, from the record
// written) as one posting: all or nothing however the station is stopped.
// `recno` is the stored record; without one, the table's file lock is taken
// and the record another station made meanwhile is found, or a new one is
// appended. `make` gives the record to write from the record as stored
// under its lock (none: a new one). A line whose lock is refused keeps its
// stamps (counted in `refused`). Not written when the invoice record or
// the table's lock was not had.
struct PostedInvoice {
  bool written = false;
  std::optional<std::uint32_t> recno;  // where the record stands
  int refused = 0;
};
PostedInvoice post_invoice(core::Station& st, db::WorkArea& rech, db::WorkArea& pl, double bch_nr,
                           std::optional<std::uint32_t> recno,
                           const std::function<InvoiceRecord(const std::optional<InvoiceRecord>& stored)>& make,
                           const db::WaitPolicy& wait);
// The end of a deposit editor's posting of booking `bch_nr` (post_invoice
// on the invoice at `recno`): when the invoice was not written, the paid
// flags of the booking's lines follow the invoice as stored. Then what was
// left undone for locks another station holds is said as the refusals say
// it: the deposits typed, not stored while the invoice table or record was
// held (named by the table), and the paid flags of the lines of the
// booking that kept theirs (`busy`, the editor's own message, with the
// booking).
void end_deposit_posting(core::Station& st, db::WorkArea& rech, db::WorkArea& pl, const PostedInvoice& posted,
                         double bch_nr, std::uint32_t recno, std::string_view busy);

// Company setting: a customer invoice for a booking of another agency is
// allowed in operator editions.
inline constexpr core::Flag kCustomerInvoicesForAgencyBookings{"customer invoices for agency bookings"};

// The invoice payment: whether the question "Wird die Rechnung beglichen"
// defaults to "J", and whether a payment dated before today needs the
// supervisor code. (The account code of its cash-book rows is the cash
// books' kInvoicePaymentCode.)
inline constexpr core::Flag kSettleInvoicesByDefault{"settle invoices by default"};
inline constexpr core::Flag kBackDatedPaymentCheck{"back-dated payment check"};

}  // namespace pelora::documents
