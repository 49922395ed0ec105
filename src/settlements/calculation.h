#pragma once
// The settlement arithmetic as plain functions over plain line structs: the
// totals of a set of passenger lines for the agency and the operator side,
// the direct-collection amount, the refund credits and price differences a
// settlement takes, and the one rounding of the amount to pay. Nothing here
// sees a station, a table or the screen; the calculators over a work area
// (settlement_tables.h) and the screens feed it lines and show its results.
//
// Amounts are the program's money type: the fields hold two decimals, and
// sums of binary fractions would put the half of a whole-unit rounding on
// the wrong side (100.40 + 100.30 must round to 201).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/passenger_line.h"
#include "platform/text/money.h"

namespace pelora::settlements {

using text::Money;

// The two settlement sides: one mechanism, two sets of names.
enum class Side { Agency, Operator };

// One refund-credit or price-difference slot of a line: its amount and the
// numbers of the agency and the operator settlement that took it (0 = open
// on that side).
struct Slot {
  Money amount;
  std::int64_t agency_nr = 0;    // RCK_ANRn / PDF_ANRn
  std::int64_t operator_nr = 0;  // RCK_VNRn / PDF_VNRn
  std::int64_t number(Side side) const { return side == Side::Agency ? agency_nr : operator_nr; }
};

inline constexpr int kSlots = 3;

// A passenger line as the settlement sees it. Members keep the field names.
struct Line {
  core::LineStatus status = core::LineStatus::Active;  // from BEMERKUNG
  bool DI_AGT = false;  // agency direct collection ("J")
  bool DI_VER = false;  // operator direct collection ("J")
  std::string AGT_CODE, VER_CODE;  // without trailing blanks
  char F_P = ' ';  // operator commission mode: "P" percentage, else a fixed amount

  Money LST_PRS, NETTO;
  Money TAX_1, TAX_2, TAX_3;
  Money ZUSCHLAG, ZUSCHLAG_2, ZUSCHLAG_3, ZUSCHLAG_4, ZUSCHLAG_5;
  Money SG_OW, SG_RT;
  Money VERS_PRS_1, VERS_PRS_2, VERS_PRS_3;
  Money TRANS_PRS, PTA_GEB, RABATT, STORNO_GEB;
  Money EK_PRS, RS_PRS, VK_PRS;
  Money VER_PROVX, VER_MWST, AGT_PROVX, AGT_MWST;

  Slot refund[kSlots];      // RCKERSTn with RCK_ANRn, RCK_VNRn
  Slot price_diff[kSlots];  // PRS_DIFn with PDF_ANRn, PDF_VNRn

  // The code of the side's party.
  const std::string& party(Side side) const { return side == Side::Agency ? AGT_CODE : VER_CODE; }
};

// The totals of the calculators. RCK_GES and PDF_GES are not here: only the
// collectors and the amount box of a settlement screen set them.
struct Totals {
  Money LST_PRS_GES, NETTO_GES, TAX_GES;
  Money ZUS_X_GES;  // ZUSCHLAG + ZUSCHLAG_2
  Money ZUS_C_GES;  // ZUSCHLAG_3, extra service
  Money ZUS_Y_GES;  // ZUSCHLAG_4, operator handling fee
  Money ZUS_Z_GES;  // ZUSCHLAG_5, office handling fee
  Money SG_GES, VERSICH_GES, TR_GEB_GES, PTA_GEB_GES, RABATT_GES;
  Money ST_GEB_GES;  // cancellation fees of "STORNO" lines
  Money EK_PRS_GES, RS_PRS_GES, VK_PRS_GES;
  Money VER_PROV_GES, VER_MWST_GES;    // operator commission, not direct collection
  Money VER_PR_DI_GES, VER_MW_DI_GES;  // the same of DI_VER lines
  Money AGT_PROV_GES, AGT_MWST_GES;    // agency commission, not direct collection
  Money AGT_PR_DI_GES, AGT_MW_DI_GES;  // the same of DI_AGT lines
  // The settlement amount as the totals box shows it: VK_PRS_GES (agency) or
  // EK_PRS_GES (operator), in whole units with P_RND.
  Money ENDSUMME;

  friend bool operator==(const Totals&, const Totals&) = default;
};

// The totals of a settlement screen: the calculator's sums and the credits
// and price differences its collectors counted (or its amount box kept).
struct SettlementTotals {
  Totals sums;
  Money RCK_GES;
  Money PDF_GES;
};

// What the company settings change in the calculation.
struct CalcOptions {
  bool round_whole = false;    // P_RND: whole-unit settlement amounts
  bool hide_transfer = false;  // "transfer total hidden in operator settlement"
};

// Adds one line: a "STORNO" line only its cancellation fee, a line with any
// other status nothing, an active line every sum, its commissions to the
// direct-collection pair of its side when the line is collected directly.
void add_line(Totals& t, const Line& line);
// Ends a calculation: ENDSUMME from the side's price total, and the
// operator side's transfer total hidden when the setting says so.
void finish(Totals& t, Side side, const CalcOptions& options);
// add_line over every line, then finish.
Totals calculate(Side side, std::span<const Line> lines, const CalcOptions& options);

// Commission plus its VAT of the lines collected directly on that side: the
// amount of a direct-collection settlement.
Money direct_collection_amount(const Totals& t, Side side);

// The amount a settlement is for before credits and price differences: the
// direct-collection amount for a direct-collection settlement, else the
// side's unrounded price total.
Money settlement_base(const Totals& t, Side side, bool direct_collection);

// The amount to pay and to print: base plus price differences less credits,
// rounded to whole units once, here, when `round_whole` is on. Every later
// use (payment, printouts, account balance) takes this amount as it is.
Money final_amount(Money base, Money price_diffs, Money credits, bool round_whole);

// ---- Refund credits and price differences ------------------------------------

enum class SlotKind { Credit, PriceDifference };

inline std::span<const Slot, kSlots> slots_of(const Line& line, SlotKind kind) {
  return kind == SlotKind::Credit ? std::span<const Slot, kSlots>(line.refund)
                                  : std::span<const Slot, kSlots>(line.price_diff);
}

// The slots of a line that a collector counts, as a bit set (bit n = slot
// n+1): the line belongs to `party` on that side (trailing blanks ignored),
// the three amounts of the kind add up to more than 0, and each counted
// slot has an amount above 0 and the side number `target` (0 for the open
// slots, a settlement number for the slots that settlement took).
unsigned slots_to_collect(const Line& line, Side side, SlotKind kind, std::string_view party,
                          std::int64_t target);

// The sum of the slots in `mask`.
Money slot_sum(const Line& line, SlotKind kind, unsigned mask);

}  // namespace pelora::settlements
