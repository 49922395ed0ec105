#pragma once
// The reorganisation (EXTRAS > "Reorg."): the repair the office runs when
// indexes, names, flight days, prices, paid flags, seat counters or the
// booking book have drifted out of step with the passenger list.
//
// Every item that rewrites records or files opens all of its tables
// exclusively before it changes anything. While another station has one of
// them open the item changes nothing and names the table, so the office
// knows which station to send out of it; a half-run repair is never left
// behind. Index files are written beside the old ones and take their names
// by a rename, so an interrupted run leaves the old index or the new one and
// a second run gives the same result.

#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "core/station.h"
#include "platform/db/work_area.h"

namespace pelora::print {
class PrintJob;
}

namespace pelora::office {

// The reorganisation menu; all tables closed before and after.
void REORG(core::Station& st);

// The reindex sub-menu with its items and the automatic mode "Alles
// (Autom.)", which runs the passenger list, the purged list, the flight
// allotments, the invoices, the insurances and the contacts one after the
// other (the settlement indexes are not part of it).
void REORG_NTX(core::Station& st);

// The steps of the reindex sub-menu, in menu order after "Alles (Autom.)".
enum class ReindexStep {
  PassengerList = 1,  // "Passagierliste"
  PurgedList,         // "Loeschliste"
  Flights,            // "Flug-Kont."
  Invoices,           // "Rechnungen"
  AgencySettlements,  // "AGT-Abrechnungen"
  OperatorSettlements,// "VER-Abrechnungen"
  Insurances,         // "Versicherungen"
  Contacts,           // "Kontakte"
};

// Runs one step without its closing key message: the table opened
// exclusively in area::kMain, its indexes rebuilt (with the names through
// SZ and, for the passenger list, the flight days of its legs put right).
// False after the message naming the table when it could not be opened
// exclusively (nothing changed) or after NF when it is missing.
bool reindex_step(core::Station& st, ReindexStep step);

// "Kontakte": the nine contact tables opened exclusively (all or none),
// the agencies and operators without their records that have no code and
// sorted by name (P_SRT 2) or code, every table's indexes rebuilt and the
// names of customers and private addresses through SZ.
void REORG_ADR(core::Station& st);

// ---- The items over the passenger lines ----------------------------------------

// Company settings of the paid-flag items (both off by default).
inline constexpr core::Flag kPaidOnlyWhenSettledExactly{"paid only when settled exactly"};
inline constexpr core::Flag kNoPaidFlagsFromAgencySettlements{"no paid flags from agency settlements"};

// Each item returns false when one of its tables could not be opened (the
// message shown, nothing changed): the reorganisation menu is left then.

// "Preise": every line re-priced by the price formula of the bookings.
bool reorg_prices(core::Station& st);
// "Rechnungen": the customer-paid flag BEZ_KND of the invoiced lines from
// their invoice.
bool reorg_invoice_flags(core::Station& st);
// "Agt.-Abrech.": every line of an agency settlement marked paid (nothing in
// variant "A" or with kNoPaidFlagsFromAgencySettlements).
bool reorg_settlement_flags(core::Station& st);

// "Fluege (Ges.)": after the question, the missing dated flights of every
// series appended (beside working stations), then "Rechnungen".
bool reorg_flights(core::Station& st);
// "Flugkontingente": the seats left of every dated flight and agency
// allotment recounted from the passenger list (and, when PL_ALT opens it,
// last year's), all counters worked out before any is written.
bool reorg_seats(core::Station& st);

// "Doppelt-TIX": every line whose ticket number an earlier line in ticket
// order has, listed in D_N_T, browsed and (on request) printed by DBL_TIX_D.
// Reads the list on a shared open under its file lock.
bool reorg_duplicate_tickets(core::Station& st);
// "Doppelt-BCH": the lines that repeat the first line of their name, with
// exactness "H" (person, operator booking, ticket, outbound and return
// flight) or "N" (name, operator booking and dates), listed in D_N_T and
// shown or printed by DBL_BCH_D.
bool reorg_duplicate_bookings(core::Station& st);
// "Dopp.-BCH entf.": on an exclusive open, the lines that repeat an earlier
// line's operator booking number (never a blank one), name, first name and
// sales price are shown; after the question they are given kind "X", marked
// deleted and packed away.
bool reorg_remove_duplicates(core::Station& st);
// The record numbers of those repeating lines, in natural order.
std::vector<std::uint32_t> duplicate_lines(db::WorkArea& pl);

// The printouts of D_N_T (area::kDuplicates).
void DBL_TIX_D(core::Station& st, print::PrintJob& job);
void DBL_BCH_D(core::Station& st, print::PrintJob& job);

// What "Rechnungen" knows of a line ...
struct PaidFlagLine {
  double rech_nr = 0;   // RECH_NR
  double abr_a_nr = 0;  // ABR_A_NR
  bool di_ver = false;  // DI_VER "J": the operator collects directly
  bool di_agt = false;  // DI_AGT "J": the agency collects directly
};
// ... and of its invoice.
struct InvoiceFacts {
  bool found = false;
  double betrag = 0;      // BETRAG
  double restbetrag = 0;  // RESTBETRAG
};
// Whether the line's flag comes from its invoice at all: invoiced, not in
// an agency settlement, no direct collection.
bool paid_flag_from_invoice(const PaidFlagLine& line);
// The flag: '+' when the invoice is found with an amount above 0 and
// nothing (or less than nothing) left open; with `settled_exactly` only when
// exactly nothing is left. Else '-'.
char invoice_paid_flag(const InvoiceFacts& inv, bool settled_exactly);


}  // namespace pelora::office
