#pragma once
// The settlement arithmetic as plain functions over plain line structs: the
// totals of a set of passenger lines for the agency and the operator side,
// the direct-collection amount, the refund credits and price differences a
// settlement takes, and the one rounding of the amount to pay. Nothing here
// sees a station, a table or the screen; the calculators over a work area
// (settlement_tables.h) and the screens feed it lines and show its results.
//
// Money is counted in whole cents (64-bit integers): the fields hold two
// decimals, and sums of binary fractions would put the half of a whole-unit
// rounding on the wrong side (100.40 + 100.30 must round to 201).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/passenger_line.h"

namespace pelora::settlements {

// Money in cents.
using Cents = std::int64_t;

// A field value with two decimals in cents (half away from zero, for values
// that were not stored through a two-decimal field).
Cents to_cents(double units);
// Cents as a number of units, the form the tables and pictures take.
inline double to_units(Cents c) { return static_cast<double>(c) / 100.0; }

// Rounds to whole units, halves away from zero (the company setting P_RND).
Cents round_whole_units(Cents c);

// The two settlement sides: one mechanism, two sets of names.
enum class Side { Agency, Operator };

// One refund-credit or price-difference slot of a line: its amount and the
// numbers of the agency and the operator settlement that took it (0 = open
// on that side).
struct Slot {
  Cents amount = 0;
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

  Cents LST_PRS = 0, NETTO = 0;
  Cents TAX_1 = 0, TAX_2 = 0, TAX_3 = 0;
  Cents ZUSCHLAG = 0, ZUSCHLAG_2 = 0, ZUSCHLAG_3 = 0, ZUSCHLAG_4 = 0, ZUSCHLAG_5 = 0;
  Cents SG_OW = 0, SG_RT = 0;
  Cents VERS_PRS_1 = 0, VERS_PRS_2 = 0, VERS_PRS_3 = 0;
  Cents TRANS_PRS = 0, PTA_GEB = 0, RABATT = 0, STORNO_GEB = 0;
  Cents EK_PRS = 0, RS_PRS = 0, VK_PRS = 0;
  Cents VER_PROVX = 0, VER_MWST = 0, AGT_PROVX = 0, AGT_MWST = 0;

  Slot refund[kSlots];      // RCKERSTn with RCK_ANRn, RCK_VNRn
  Slot price_diff[kSlots];  // PRS_DIFn with PDF_ANRn, PDF_VNRn

  // The code of the side's party.
  const std::string& party(Side side) const { return side == Side::Agency ? AGT_CODE : VER_CODE; }
};

// The totals of the calculators. RCK_GES and PDF_GES are not here: only the
// collectors and the amount box of a settlement screen set them.
struct Totals {
  Cents LST_PRS_GES = 0, NETTO_GES = 0, TAX_GES = 0;
  Cents ZUS_X_GES = 0;  // ZUSCHLAG + ZUSCHLAG_2
  Cents ZUS_C_GES = 0;  // ZUSCHLAG_3, extra service
  Cents ZUS_Y_GES = 0;  // ZUSCHLAG_4, operator handling fee
  Cents ZUS_Z_GES = 0;  // ZUSCHLAG_5, office handling fee
  Cents SG_GES = 0, VERSICH_GES = 0, TR_GEB_GES = 0, PTA_GEB_GES = 0, RABATT_GES = 0;
  Cents ST_GEB_GES = 0;  // cancellation fees of "STORNO" lines
  Cents EK_PRS_GES = 0, RS_PRS_GES = 0, VK_PRS_GES = 0;
  Cents VER_PROV_GES = 0, VER_MWST_GES = 0;    // operator commission, not direct collection
  Cents VER_PR_DI_GES = 0, VER_MW_DI_GES = 0;  // the same of DI_VER lines
  Cents AGT_PROV_GES = 0, AGT_MWST_GES = 0;    // agency commission, not direct collection
  Cents AGT_PR_DI_GES = 0, AGT_MW_DI_GES = 0;  // the same of DI_AGT lines
  // The settlement amount as the totals box shows it: VK_PRS_GES (agency) or
  // EK_PRS_GES (operator), in whole units with P_RND.
  Cents ENDSUMME = 0;

  friend bool operator==(const Totals&, const Totals&) = default;
};

// The totals of a settlement screen: the calculator's sums and the credits
// and price differences its collectors counted (or its amount box kept).
struct SettlementTotals {
  Totals sums;
  Cents RCK_GES = 0;
  Cents PDF_GES = 0;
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
Cents direct_collection_amount(const Totals& t, Side side);

// The amount a settlement is for before credits and price differences: the
// direct-collection amount for a direct-collection settlement, else the
// side's unrounded price total.
Cents settlement_base(const Totals& t, Side side, bool direct_collection);

// The amount to pay and to print: base plus price differences less credits,
// rounded to whole units once, here, when `round_whole` is on. Every later
// use (payment, printouts, account balance) takes this amount as it is.
Cents final_amount(Cents base, Cents price_diffs, Cents credits, bool round_whole);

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
Cents slot_sum(const Line& line, SlotKind kind, unsigned mask);

}  // namespace pelora::settlements
