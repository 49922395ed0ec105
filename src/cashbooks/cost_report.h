#pragma once
// The agency and operator cost report (accounting menu "Kassenbericht AGT"
// and "Kassenbericht VER"): per party the turnover, commission, VAT on the
// commission and (agencies) discount of a date range, either from the
// settled rows of the party books or from the passenger lines by travel
// date, in the user's work table TMPA_<n>; its browse, totals box and
// printout.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/areas.h"
#include "core/output_request.h"
#include "core/station.h"
#include "platform/print/print_job.h"
#include "platform/text/date.h"

namespace pelora::cashbooks {

// Work areas of the report.
inline constexpr core::Area kCostWorkArea = core::area::kTmpa;   // TMPA_<n>, exclusive
inline constexpr core::Area kCostPartyArea = core::area::kAgencies;  // AGT or VER while the work table is built
inline constexpr core::Area kCostBookArea = core::area::kPartyBook;  // one party book at a time

struct CostSums {
  Money turnover, commission, vat, discount;
};

// The VAT of a commission at `rate` percent, rounded once to the cent,
// half away from zero: contained in an agency's commission (commission x
// rate / (100 + rate)), added to an operator's (commission x rate / 100).
Money derived_vat(Money commission, AccountSide side, double rate);

// The amounts of one passenger line the report reads.
struct CostLine {
  Money NETTO, TAX_1, TAX_2, TAX_3;
  Money ZUSCHLAG, ZUSCHLAG_2, ZUSCHLAG_3, ZUSCHLAG_4, ZUSCHLAG_5;
  Money SG_OW, SG_RT, PTA_GEB, VERS_PRS_1, VERS_PRS_2, VERS_PRS_3;
  Money AGT_PROVX, AGT_MWST, RABATT;
  Money LST_PRS, VER_PROVX, VER_MWST;
};

// Adds an active line inside the travel-date window to its party's sums.
// Agencies: turnover NETTO + taxes + surcharges 1-5 + service fees + fee +
// insurances - AGT_MWST - RABATT, commission AGT_PROVX, VAT AGT_MWST,
// discount RABATT. Operators: turnover LST_PRS - VER_PROVX - VER_MWST +
// taxes + surcharges 1-4 + fee, commission VER_PROVX, VAT VER_MWST. With
// `derive_vat` (own-agency accounting and the party's VAT flag "J") the VAT
// is derived_vat() of the line's commission instead.
void add_cost_line(CostSums& s, const CostLine& l, AccountSide side, bool derive_vat, double rate);

// How the report sums: 'A' by settlement date from the party books, 'F'
// by travel date from the passenger lines; any other letter lists every
// party with zeros.
struct CostQuery {
  AccountSide side = AccountSide::Agency;
  char mode = 'A';
  text::Date from, to;
};

// One row of the work table.
struct CostRow {
  std::string code, name, vat_flag;
  CostSums sums;
};

// Builds the work table TMPA_<n> (a copy of the structure of KX, area::kTmpa,
// exclusive) with one row per party with a code and its sums. False after
// the open-error message when a table cannot be opened; the passenger list
// and the party table are left closed either way, the work table open.
bool build_cost_table(core::Station& st, const CostQuery& q);

// The sums of the work table's rows (column totals of F7 and the printout).
CostSums cost_totals(core::Station& st);

// The report: questions, range, work table, browse. `side` 'A' agencies,
// 'V' operators.
void AV_K_B(core::Station& st, char side);
// F7: the column totals in a box until a key is pressed.
void AV_K_R(core::Station& st, const CostQuery& q);
// The printout of the work table (area::kTmpa) through the dispatcher.
void AV_K_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const CostQuery& q);

}  // namespace pelora::cashbooks
