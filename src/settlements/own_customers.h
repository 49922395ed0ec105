#pragma once
// The own customers' open items (settlement menu "Offene Posten (Eigene
// Kunden)"): the passenger lines booked through the own agency (every line
// in business variant "A") that the customer has not paid and that are not
// collected directly, copied and sorted into the user's work tables,
// browsed, totalled with the deposits already paid on the bookings'
// invoices (F7) and printed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/output_request.h"
#include "core/report_frame.h"
#include "core/station.h"
#include "platform/text/date.h"
#include "platform/db/work_area.h"
#include "platform/print/print_job.h"
#include "settlements/calculation.h"
#include "settlements/lists.h"

namespace pelora::settlements {

// The filter over the form's variables of ListVars (X_VER_CODE, X_BCH_ART,
// X_DAT_VON, X_DAT_BIS, X_TIX_EINT answered "J" or "N"): the operator and
// the booking kind when given, the booking-date bounds given with
// `by_booking_date`, the ticket entered from its fourth position on, and
// last the open lines of the own agency's customers (of every agency in
// `agency_variant`).
std::string own_customers_filter(const ListVars& x, bool agency_variant, bool by_booking_date);

// The totals of the listed lines: the calculator's sums (a "STORNO" line
// only its fee, another non-empty status nothing) and the deposits paid on
// the bookings' invoices, each booking's invoice counted once.
struct OwnCustomerTotals {
  Totals sums;
  Money deposits;
  // The box's end sum: the sales prices less the deposits.
  Money end_sum() const { return sums.VK_PRS_GES - deposits; }
};

// The sales price the printout shows under "SUMME:", recomputed from its
// parts: list price, taxes, surcharges 1 to 5, service charges,
// insurances, cancellation fees, transfer prices and PTA fees less the
// discounts.
Money printed_sales_price(const Totals& t);

// The conversion line under the printout's end sum: from DEM to EUR or
// from EUR to DEM at 1.95583, the amount without its sign; none for any
// other currency.
struct CurrencyLine {
  Money amount;
  std::string_view from, to;
  friend bool operator==(const CurrencyLine&, const CurrencyLine&) = default;
};
std::optional<CurrencyLine> currency_line(Money end_sum, std::string_view currency);

// Totals `copy` from its first record (it keeps its record) with the
// invoices of the working year opened shared in area::kInvoices for the deposits
// and closed again; `skip_direct`: lines collected directly from the
// customer add nothing. nullopt when the invoices cannot be opened (the
// open-error message shown).
std::optional<OwnCustomerTotals> own_customer_totals(core::Station& st, db::WorkArea& copy, bool skip_direct);

// The screen; every table is closed at the end.
void ABRK_OP(core::Station& st);

// F7: the totals box over the sorted copy in area::kTmpb, from zero on
// every call; waits for a key.
void ABRK_BER(core::Station& st);

// What a printout needs besides the sorted copy in area::kTmpb.
struct OwnCustomersRun {
  ListVars x;
  std::vector<std::string> footnote;  // the chosen footnote's lines
};
void ABRK_OPD(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const OwnCustomersRun& run);

// ---- Shared with the cash report -------------------------------------------------------------

// The head of the two printouts: the mail step, the letterhead when asked
// or for any destination but the printer, the title eight rows down with
// its rule and today's date, the company name without a letterhead, the
// date range when a date is set, and the list pitch. The letterhead
// answer; nullopt when the mail step stopped the printout.
struct ReportHead {
  std::string_view subject, title;
  int title_margin = 0, list_margin = 0;  // printer and fax
  std::string_view dates_label;           // "... von: "
  text::Date from, to;
};
std::optional<bool> report_head(core::ReportFrame& f, const ReportHead& h);

// The columns a printed line starts with: running number, ticket number,
// the free-ticket mark, both legs, sex and "NAME, VORNAME" in `name_width`
// characters, upper case.
void line_head(print::PrintJob& job, int row, db::WorkArea& a, int n, std::size_t name_width);

}  // namespace pelora::settlements
