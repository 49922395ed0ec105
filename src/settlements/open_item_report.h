#pragma once
// The open items per agency and per operator (side sub-menu "Offene Posten
// (Bericht)"): for every agency or operator what is still open, the unpaid
// sales or costs of its passenger lines in a travel-date window and the
// balance of its account book, one row per party in the work table
// TMPB_<n> made from the template KX; its browse, totals box and printout.
// Shown and printed values are negated: what a party owes shows negative.

#include "core/areas.h"
#include "core/output_request.h"
#include "core/station.h"
#include "platform/print/print_job.h"
#include "platform/text/date.h"
#include "settlements/calculation.h"

namespace pelora::settlements {

inline constexpr core::Area kOpenReportArea = core::area::kTmpb;  // TMPB_<n>, exclusive

// What an unpaid active line still owes its agency: NETTO + the taxes +
// surcharges 1-5 + the service fees + the insurances + the cancellation
// fee + the transfer + the PTA fee - RABATT.
Money open_sales(const Line& l);
// What an unpaid active line still costs towards its operator. Percentage
// commission (F_P "P"): LST_PRS - VER_PROVX - VER_MWST + the taxes +
// surcharges 1-4 + PTA_GEB. Fixed commission: EK_PRS, which the price
// formula made with the PTA fee in it already; only where the purchase
// price is typed (the formula does not compute it) the fee is added.
Money open_cost(const Line& l, bool purchase_price_as_typed);

// The report's travel-date window; no window when either date is empty.
struct OpenReportWindow {
  text::Date from, to;
};

// Builds the work table: the parties (agencies without the own agency,
// which is listed only with own-agency accounting; every operator with a
// code), the open amounts of the passenger lines (the list in area::kPassengerList,
// opened for the run when it is not open) that are active, unpaid on the
// side ("-") and in the window, each added to its party through a look-up
// made once, and the account balance of each party's book (a missing book
// created empty). AGT_OP / VER_OP and AGT_KASSE / VER_KASSE hold the
// amounts as owed, positive when the party owes. False after the
// open-error message when a table cannot be opened.
bool build_open_report(core::Station& st, Side side, const OpenReportWindow& w);

// The column sums of the work table: open items and account balances.
struct OpenReportTotals {
  Money open, balance;
};
OpenReportTotals open_report_totals(core::Station& st, Side side);

// The reports of both sides: window, work table, browse; every table is
// closed at the end and area::kPassengerList selected.
void AV_OP_AB(core::Station& st);
void AV_OP_VB(core::Station& st);
// F7: the negated sums in a box until a key is pressed.
void AV_OP_A_R(core::Station& st);
void AV_OP_V_R(core::Station& st);
// The printouts of the work table (area::kTmpb), run through the dispatcher.
void AV_OP_A_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const OpenReportWindow& w);
void AV_OP_V_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const OpenReportWindow& w);

}  // namespace pelora::settlements
