#pragma once
// The open-items statements and the settlement lists for the bookkeeping:
// their form variables, the filters they put on the passenger list, and the
// arithmetic of their printouts as plain functions (the breakdown under a
// statement is a list of labelled amounts, so the screens print it and the
// tests read it without a printer). The screens and report functions are at
// the end.

#include <string>
#include <string_view>
#include <vector>

#include "core/form_vars.h"
#include "core/output_request.h"
#include "core/station.h"
#include "platform/print/print_job.h"
#include "platform/text/date.h"
#include "settlements/calculation.h"

namespace pelora::settlements {

// The company setting that makes the date range of the open items and of
// the agency accounting list a booking-date range instead of a travel-date
// window.
inline constexpr core::Flag kOpenItemsByBookingDate{"open items by booking date"};

// The direct-collection answer: "J" direct-collection lines only, "N" or
// blank the others, "X" both. Any other letter is refused: it would add no
// condition and let paid and cancelled lines through.
bool direct_answer_ok(std::string_view answer);

// The form variables of both screens, blank-padded to their form widths.
struct ListVars {
  std::string X_DI = " ";  // the direct-collection answer
  std::string X_AGT_CODE = std::string(3, ' ');
  std::string X_BEZ_KND = " ";
  std::string X_VER_CODE = std::string(3, ' ');
  std::string X_BEZ_VER = " ";
  std::string X_BCH_ART = " ";
  text::Date X_DAT_VON, X_DAT_BIS;  // travel (or booking) date range
  text::Date X_BCH_DAT;             // one booking date (agency accounting list)
  text::Date X_BCH_VON, X_BCH_BIS;  // booking date range (operator accounting list)
  double X_ABR_NR = 0;              // settlement number of the side
  std::string X_TIX_EINT = " ";     // ticket entered "+" / "-"
  std::string X_OWN_AGT = std::string(3, ' ');  // the own agency, for the filter

  void describe(core::VarList& v);
};

// The filter of the open items of a side over the variables by name.
// `own_agency_accounting`: without an agency code the own agency's lines
// stay in. `by_booking_date`: the date range filters BCH_DAT.
std::string open_items_filter(Side side, const ListVars& x, bool own_agency_accounting, bool by_booking_date);

// The filter of the accounting list of a side. `by_booking_date` (agency
// side only): the date range filters BCH_DAT.
std::string accounting_filter(Side side, const ListVars& x, bool by_booking_date);

// One row of a breakdown under a statement.
struct BreakdownRow {
  std::string label;
  Money value;
  friend bool operator==(const BreakdownRow&, const BreakdownRow&) = default;
};

// The column sums of the agency statements: surcharges 1 to 5 with the
// service charges, commission and VAT of direct-collection and plain lines
// together.
Money agency_surcharges(const Totals& t);
Money agency_commission(const Totals& t);
Money agency_vat(const Totals& t);
Money operator_commission(const Totals& t);
Money operator_vat(const Totals& t);

// The open-items statement of an agency after "SUMME:"; `amount` is the
// sales-price total in whole units with P_RND.
std::vector<BreakdownRow> agency_open_items_breakdown(const Totals& t, Money amount, bool own_agency_accounting);
// The open-items statement of an operator; the amount is the purchase-price
// total.
std::vector<BreakdownRow> operator_open_items_breakdown(const Totals& t, Money amount);
// The agency accounting list after "= SUMME:", down to "= SALDO:".
std::vector<BreakdownRow> agency_accounting_breakdown(const Totals& t, Money amount, bool gross);

// The totals of the operator accounting list. Every printed line counts,
// whatever its status. The net of a line is its list price less the
// operator's share and the operator VAT (of percentage-commission lines
// only): the share is the commission on a plain line and the sales price
// less the purchase price on a direct-collection line. The purchase total
// is the sum of the lines' purchase prices, the column the list prints:
// adding taxes, surcharges, transfer prices and PTA fees back to the net
// would count the office handling fee, the service fees and the transfer,
// which a purchase price never holds, as bought.
struct OperatorListTotals {
  Money LST_PRS, TAX, ZUSCHLAG, TRANS_PRS, PTA_GEB, VK_PRS;
  Money VER_PROV, VER_MWST;
  // Both brought to whole units after each line with P_RND.
  Money NETTO;
  Money EK_LINES;  // sum of the lines' EK_PRS
  Money EK_PRS;    // set by finish(): EK_LINES
};
// `percentage`: the line's commission mode F_P is "P".
void add_operator_line(OperatorListTotals& t, const Line& line, bool percentage, bool round_whole);
void finish(OperatorListTotals& t, bool round_whole);
// "- VER-PROV:" to "= EK-PRS:", then "VK-PRS:", "- EK-PRS:", "= SALDO:".
std::vector<BreakdownRow> operator_accounting_breakdown(const OperatorListTotals& t);

// ---- Screens (side sub-menu items 4 and 6) and their report functions ------------------

// "Offene Posten": ABRA_OP / ABRV_OP. Every table is closed at the end.
void ABRA_OP(core::Station& st);
void ABRV_OP(core::Station& st);
// "Abrech.->Buchhaltung": ABRA_BH / ABRV_BH.
void ABRA_BH(core::Station& st);
void ABRV_BH(core::Station& st);

// What a printout of the screens needs besides the sorted copy in area::kTmpb.
struct ListPrintRun {
  ListVars x;
  bool gross = true;   // accounting list: "Betrag (N)etto / (B)rutto"
  bool vat = true;     // accounting list: "Eintrag (M)wSt / (R)abatt"
  std::vector<std::string> footnote;  // open items: the chosen footnote's lines
  // Open items by fax: the one party whose statement this run prints
  // (each fax carries one party's lines only); empty: every party.
  std::string group;
};

// The report functions over TMPB_<n> in area::kTmpb (the sorted copy).
void ABRA_BHD(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrintRun& run);
void ABRV_BHD(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrintRun& run);
// One statement per group of consecutive lines of one agency (operator).
void ABRA_OPD(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrintRun& run);
void ABRV_OPD(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListPrintRun& run);

}  // namespace pelora::settlements
