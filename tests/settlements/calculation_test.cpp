#include "settlements/calculation.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelora::settlements {
namespace {

using core::LineStatus;

// Amounts from units, so the worked examples read as amounts.
Money u(double units) { return Money::units(units); }

// An agency line of "A01" with every price part set, not collected directly.
Line full_line() {
  Line l;
  l.AGT_CODE = "A01";
  l.VER_CODE = "V07";
  l.LST_PRS = u(500.00);
  l.NETTO = u(452.40);
  l.TAX_1 = u(30.00);
  l.TAX_2 = u(10.00);
  l.ZUSCHLAG = u(15.00);
  l.ZUSCHLAG_2 = u(5.00);
  l.ZUSCHLAG_3 = u(12.00);
  l.ZUSCHLAG_4 = u(8.00);
  l.ZUSCHLAG_5 = u(6.00);
  l.SG_OW = u(3.00);
  l.SG_RT = u(4.00);
  l.VERS_PRS_1 = u(20.00);
  l.VERS_PRS_3 = u(1.50);
  l.TRANS_PRS = u(25.00);
  l.PTA_GEB = u(2.50);
  l.RABATT = u(10.00);
  l.EK_PRS = u(540.00);
  l.RS_PRS = u(600.00);
  l.VK_PRS = u(610.50);
  l.VER_PROVX = u(50.00);
  l.VER_MWST = u(9.50);
  l.AGT_PROVX = u(40.00);
  l.AGT_MWST = u(7.60);
  return l;
}

// A small agency set: the full line, a direct-collection line, a cancelled
// line and a line marked for deletion.
std::vector<Line> agency_set() {
  Line direct;
  direct.AGT_CODE = "A01";
  direct.DI_AGT = true;
  direct.LST_PRS = u(300.00);
  direct.TAX_1 = u(20.00);
  direct.EK_PRS = u(280.00);
  direct.VK_PRS = u(320.00);
  direct.AGT_PROVX = u(24.00);
  direct.AGT_MWST = u(4.56);
  direct.VER_PROVX = u(30.00);

  Line cancelled = full_line();
  cancelled.status = LineStatus::Cancelled;
  cancelled.STORNO_GEB = u(75.00);

  Line purge = full_line();
  purge.status = LineStatus::MarkedForPurge;
  purge.STORNO_GEB = u(50.00);

  return {full_line(), direct, cancelled, purge};
}

TEST(SettlementCalculation, AgencyTotalsOfAMixedSet) {
  const Totals t = calculate(Side::Agency, agency_set(), {});
  // Only the full line and the direct line count; the cancelled line adds
  // its fee only, the line marked for deletion nothing at all.
  EXPECT_EQ(t.LST_PRS_GES, u(500.00 + 300.00));
  EXPECT_EQ(t.NETTO_GES, u(452.40));
  EXPECT_EQ(t.TAX_GES, u(30.00 + 10.00 + 20.00));
  EXPECT_EQ(t.ZUS_X_GES, u(15.00 + 5.00));
  EXPECT_EQ(t.ZUS_C_GES, u(12.00));
  EXPECT_EQ(t.ZUS_Y_GES, u(8.00));
  EXPECT_EQ(t.ZUS_Z_GES, u(6.00));
  EXPECT_EQ(t.SG_GES, u(3.00 + 4.00));
  EXPECT_EQ(t.VERSICH_GES, u(20.00 + 1.50));
  EXPECT_EQ(t.TR_GEB_GES, u(25.00));
  EXPECT_EQ(t.PTA_GEB_GES, u(2.50));
  EXPECT_EQ(t.RABATT_GES, u(10.00));
  EXPECT_EQ(t.ST_GEB_GES, u(75.00));
  EXPECT_EQ(t.EK_PRS_GES, u(540.00 + 280.00));
  EXPECT_EQ(t.RS_PRS_GES, u(600.00));
  EXPECT_EQ(t.VK_PRS_GES, u(610.50 + 320.00));
  // The direct line's agency commission goes only to the direct pair; its
  // operator side is not collected directly, so it joins the plain pair.
  EXPECT_EQ(t.AGT_PROV_GES, u(40.00));
  EXPECT_EQ(t.AGT_MWST_GES, u(7.60));
  EXPECT_EQ(t.AGT_PR_DI_GES, u(24.00));
  EXPECT_EQ(t.AGT_MW_DI_GES, u(4.56));
  EXPECT_EQ(t.VER_PROV_GES, u(50.00 + 30.00));
  EXPECT_EQ(t.VER_MWST_GES, u(9.50));
  EXPECT_EQ(t.VER_PR_DI_GES, Money{});
  // ENDSUMME = VK_PRS_GES = 610.50 + 320.00 = 930.50.
  EXPECT_EQ(t.ENDSUMME, u(930.50));
  // Direct collection = 24.00 + 4.56 = 28.56.
  EXPECT_EQ(direct_collection_amount(t, Side::Agency), u(28.56));
  EXPECT_EQ(settlement_base(t, Side::Agency, true), u(28.56));
  EXPECT_EQ(settlement_base(t, Side::Agency, false), u(930.50));
}

TEST(SettlementCalculation, OperatorTotalsAndTheHiddenTransfer) {
  Line direct = full_line();
  direct.DI_VER = true;  // operator commission 50.00 + VAT 9.50 collected directly
  direct.EK_PRS = u(100.25);
  const std::vector<Line> lines{full_line(), direct};

  const Totals t = calculate(Side::Operator, lines, {});
  EXPECT_EQ(t.VER_PROV_GES, u(50.00));
  EXPECT_EQ(t.VER_MWST_GES, u(9.50));
  EXPECT_EQ(t.VER_PR_DI_GES, u(50.00));
  EXPECT_EQ(t.VER_MW_DI_GES, u(9.50));
  // Direct collection = 50.00 + 9.50 = 59.50.
  EXPECT_EQ(direct_collection_amount(t, Side::Operator), u(59.50));
  // ENDSUMME = EK_PRS_GES = 540.00 + 100.25 = 640.25, the sales side not at all.
  EXPECT_EQ(t.ENDSUMME, u(640.25));
  EXPECT_EQ(t.TR_GEB_GES, u(25.00 + 25.00));

  CalcOptions hidden;
  hidden.hide_transfer = true;
  EXPECT_EQ(calculate(Side::Operator, lines, hidden).TR_GEB_GES, Money{});
  // The agency side never hides it.
  EXPECT_EQ(calculate(Side::Agency, lines, hidden).TR_GEB_GES, u(50.00));
}

TEST(SettlementCalculation, EmptyAndCancelledOnlySets) {
  EXPECT_EQ(calculate(Side::Agency, {}, {.round_whole = true}), Totals{});

  std::vector<Line> cancelled = agency_set();
  for (Line& l : cancelled) {
    l.status = LineStatus::Cancelled;
    l.STORNO_GEB = u(12.35);
  }
  const Totals t = calculate(Side::Agency, cancelled, {});
  // Four cancelled lines: fee total 4 x 12.35 = 49.40, amount 0.
  EXPECT_EQ(t.ST_GEB_GES, u(49.40));
  EXPECT_EQ(t.ENDSUMME, Money{});
  EXPECT_EQ(t.VK_PRS_GES, Money{});
}

TEST(SettlementCalculation, WholeUnitRoundingOfTheAmount) {
  Line a, b;
  a.VK_PRS = u(100.40);
  b.VK_PRS = u(100.30);
  const std::vector<Line> lines{a, b};
  // 100.40 + 100.30 = 200.70, in whole units 201 (a double sum lies just
  // below .70 and the cents keep it exact).
  EXPECT_EQ(calculate(Side::Agency, lines, {.round_whole = true}).ENDSUMME, u(201));
  EXPECT_EQ(calculate(Side::Agency, lines, {}).ENDSUMME, u(200.70));

  struct Case {
    double base, pdf, rck;
    bool round;
    double expected;
  } cases[] = {
      // Rounded once: 200.70 + 0.30 - 0 = 201.00 (rounding the base first
      // and adding the difference after would give 201.30).
      {200.70, 0.30, 0, true, 201.00},
      // 200.70 + 0 - 0.25 = 200.45 -> 200; the base alone would round up.
      {200.70, 0, 0.25, true, 200.00},
      // Halves go away from zero: 10.50 -> 11, -10.50 -> -11.
      {10.00, 0.50, 0, true, 11.00},
      {0, 0, 10.50, true, -11.00},
      {0, 0.49, 0, true, 0.00},
      // Without the setting nothing is rounded: 200.70 + 0.30 - 0.25.
      {200.70, 0.30, 0.25, false, 200.75},
  };
  for (const Case& c : cases)
    EXPECT_EQ(final_amount(u(c.base), u(c.pdf), u(c.rck), c.round), u(c.expected))
        << c.base << " + " << c.pdf << " - " << c.rck << " round " << c.round;
}

TEST(SettlementCalculation, WhichSlotsACollectorCounts) {
  struct Case {
    const char* what;
    Slot slots[kSlots];
    const char* party;
    Side side;
    std::int64_t target;
    unsigned expected;
  } cases[] = {
      {"open slots of the agency", {{u(10), 0, 0}, {u(5), 0, 0}, {}}, "A01", Side::Agency, 0, 0b011},
      {"taken by operator settlement 7, open for the agency",
       {{u(10), 0, 7}, {}, {}}, "A01", Side::Agency, 0, 0b001},
      {"the same slot is not open for the operator", {{u(10), 0, 7}, {}, {}}, "V07",
       Side::Operator, 0, 0},
      {"but taken by operator settlement 7", {{u(10), 0, 7}, {}, {}}, "V07", Side::Operator, 7,
       0b001},
      {"a slot of 0 or less is never counted, whatever its numbers say",
       {{Money{}, 0, 0}, {u(-3), 0, 0}, {u(8), 0, 0}}, "A01", Side::Agency, 0, 0b100},
      {"three amounts adding up to 0 or less: nothing of the line",
       {{u(5), 0, 0}, {u(-5), 0, 0}, {}}, "A01", Side::Agency, 0, 0},
      {"slots taken by agency settlement 12", {{u(4), 12, 0}, {u(6), 0, 0}, {u(1), 12, 3}}, "A01",
       Side::Agency, 12, 0b101},
      {"another agency", {{u(10), 0, 0}, {}, {}}, "A02", Side::Agency, 0, 0},
      {"the code compared without trailing blanks", {{u(10), 0, 0}, {}, {}}, "A01 ",
       Side::Agency, 0, 0b001},
  };
  for (const Case& c : cases) {
    for (SlotKind kind : {SlotKind::Credit, SlotKind::PriceDifference}) {
      Line l;
      l.AGT_CODE = "A01";
      l.VER_CODE = "V07";
      // The other kind carries different slots, which must not matter.
      for (int i = 0; i < kSlots; ++i) {
        (kind == SlotKind::Credit ? l.refund : l.price_diff)[i] = c.slots[i];
        (kind == SlotKind::Credit ? l.price_diff : l.refund)[i] = {u(99), 0, 0};
      }
      EXPECT_EQ(slots_to_collect(l, c.side, kind, c.party, c.target), c.expected) << c.what;
    }
  }
}

TEST(SettlementCalculation, SlotSumTakesOnlyTheMaskedSlots) {
  Line l;
  l.refund[0] = {u(4.10), 0, 0};
  l.refund[1] = {u(6.20), 0, 0};
  l.refund[2] = {u(1.05), 0, 0};
  // Slots 1 and 3: 4.10 + 1.05 = 5.15.
  EXPECT_EQ(slot_sum(l, SlotKind::Credit, 0b101), u(5.15));
  EXPECT_EQ(slot_sum(l, SlotKind::PriceDifference, 0b111), Money{});
}

TEST(SettlementCalculation, CentsFromFieldValues) {
  EXPECT_EQ(Money::units(100.40), Money::cents(10040));
  EXPECT_EQ(Money::units(-0.07), Money::cents(-7));
  EXPECT_EQ(Money::units(0.1 + 0.2), Money::cents(30));
  EXPECT_EQ(Money::cents(-49).rounded_whole(), Money{});
  EXPECT_EQ(Money::cents(-50).rounded_whole(), Money::cents(-100));
  EXPECT_EQ(Money::cents(149).rounded_whole(), Money::cents(100));
}

}  // namespace
}  // namespace pelora::settlements
