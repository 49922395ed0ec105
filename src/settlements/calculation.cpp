/*
 * Implements the settlement arithmetic as pure functions. add_line folds one passenger line into
 * Totals, finish derives ENDSUMME afterwards, and calculate runs them in that order over a span.
 * The amount helpers build the direct-collection, base and final amounts from those totals. The
 * slot helpers choose a line's credit or price-difference slots as a bit set and sum the chosen
 * ones.
 */
#include "settlements/calculation.h"

#include "platform/text/strings.h"

namespace pelora::settlements {

void add_line(Totals& t, const Line& l) {
  switch (l.status) {
    // The switch has no default, so every LineStatus must be listed here; only Active falls
    // through to the sums below.
    case core::LineStatus::Cancelled:
      t.ST_GEB_GES += l.STORNO_GEB;
      return;
    case core::LineStatus::MarkedForPurge:
    case core::LineStatus::Other:
      return;
    case core::LineStatus::Active:
      break;
  }
  t.LST_PRS_GES += l.LST_PRS;
  t.NETTO_GES += l.NETTO;
  t.TAX_GES += l.TAX_1 + l.TAX_2 + l.TAX_3;
  t.ZUS_X_GES += l.ZUSCHLAG + l.ZUSCHLAG_2;
  t.ZUS_C_GES += l.ZUSCHLAG_3;
  t.ZUS_Y_GES += l.ZUSCHLAG_4;
  t.ZUS_Z_GES += l.ZUSCHLAG_5;
  t.SG_GES += l.SG_OW + l.SG_RT;
  t.VERSICH_GES += l.VERS_PRS_1 + l.VERS_PRS_2 + l.VERS_PRS_3;
  t.TR_GEB_GES += l.TRANS_PRS;
  t.PTA_GEB_GES += l.PTA_GEB;
  t.RABATT_GES += l.RABATT;
  t.EK_PRS_GES += l.EK_PRS;
  t.RS_PRS_GES += l.RS_PRS;
  t.VK_PRS_GES += l.VK_PRS;
  // Each line's commission goes either to the DI pair or to the plain pair, never to both, so
  // direct_collection_amount counts only lines collected directly.
  if (l.DI_VER) {
    t.VER_PR_DI_GES += l.VER_PROVX;
    t.VER_MW_DI_GES += l.VER_MWST;
  } else {
    t.VER_PROV_GES += l.VER_PROVX;
    t.VER_MWST_GES += l.VER_MWST;
  }
  if (l.DI_AGT) {
    t.AGT_PR_DI_GES += l.AGT_PROVX;
    t.AGT_MW_DI_GES += l.AGT_MWST;
  } else {
    t.AGT_PROV_GES += l.AGT_PROVX;
    t.AGT_MWST_GES += l.AGT_MWST;
  }
}

void finish(Totals& t, Side side, const CalcOptions& options) {
  const Money amount = side == Side::Agency ? t.VK_PRS_GES : t.EK_PRS_GES;
  // Only ENDSUMME is rounded; VK_PRS_GES and EK_PRS_GES stay exact, so settlement_base and
  // final_amount round just once.
  t.ENDSUMME = options.round_whole ? amount.rounded_whole() : amount;
  // Transfer fees are summed first and cleared only at the end, so this setting affects the
  // operator side only.
  if (side == Side::Operator && options.hide_transfer) t.TR_GEB_GES = Money{};
}

Totals calculate(Side side, std::span<const Line> lines, const CalcOptions& options) {
  Totals t;
  for (const Line& l : lines) add_line(t, l);
  finish(t, side, options);
  return t;
}

Money direct_collection_amount(const Totals& t, Side side) {
  return side == Side::Agency ? t.AGT_PR_DI_GES + t.AGT_MW_DI_GES
                              : t.VER_PR_DI_GES + t.VER_MW_DI_GES;
}

Money settlement_base(const Totals& t, Side side, bool direct_collection) {
  if (direct_collection) return direct_collection_amount(t, side);
  return side == Side::Agency ? t.VK_PRS_GES : t.EK_PRS_GES;
}

Money final_amount(Money base, Money price_diffs, Money credits, bool round_whole) {
  // Credits and price differences are applied before rounding, so they shift the figure that gets
  // rounded instead of being added to an already whole amount.
  const Money amount = base + price_diffs - credits;
  return round_whole ? amount.rounded_whole() : amount;
}

unsigned slots_to_collect(const Line& line, Side side, SlotKind kind, std::string_view party,
                          std::int64_t target) {
  if (text::rtrim(line.party(side)) != text::rtrim(party)) return 0;
  const auto slots = slots_of(line, kind);
  Money sum;
  for (const Slot& s : slots) sum += s.amount;
  // A line is skipped as a whole when its slots do not sum above 0, e.g. 5.00 and -8.00 give mask
  // 0 even though one slot is positive.
  if (!sum.positive()) return 0;
  unsigned mask = 0;
  for (int i = 0; i < kSlots; ++i) {
    const Slot& s = slots[static_cast<std::size_t>(i)];
    // Slot i sets bit i; if slots 1 and 3 match, the mask is 0b101 = 5.
    if (s.amount.positive() && s.number(side) == target) mask |= 1u << i;
  }
  return mask;
}

Money slot_sum(const Line& line, SlotKind kind, unsigned mask) {
  const auto slots = slots_of(line, kind);
  Money sum;
  // Amounts and numbers are not checked again here; the mask is expected to come from
  // slots_to_collect.
  for (int i = 0; i < kSlots; ++i)
    if (mask & (1u << i)) sum += slots[static_cast<std::size_t>(i)].amount;
  return sum;
}

}  // namespace pelora::settlements
