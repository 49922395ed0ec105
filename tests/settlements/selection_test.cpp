/*
 * Checks the passenger-list filters a settlement screen builds from its form variables, and the
 * texts its boxes lay out. The fixture writes eight lines into a temporary passenger list, each
 * differing from a plain line in one field. The `selected` helper binds the form variables, sets
 * the filter and gathers the record numbers it lets through. The filter refers to the variables by
 * name, so the binding must stay in scope while the list is walked. The other tests pin exact
 * filter strings per side and setting, and box cells from given money values.
 */
#include "settlements/selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "settlements/boxes.h"
#include "settlements/pl_fixture.h"
#include "support/temp_dir.h"

namespace pelora::settlements {
namespace {

using testing::PlStore;

struct SelectionFilter : ::testing::Test {
  void SetUp() override {
    testing::create_passenger_list(dir / "PL_2026.DBF");
    store = std::make_unique<PlStore>(dir.path());
    // Every line gets an agency code and BCH_BEM "X", so an X_BCH_BEM of "X" matches all of them;
    // what `store->add` returns is kept as the line's record number and compared with `recno()`.
    auto line = [&](const char* agency, std::function<void(db::WorkArea&)> more = {}) {
      return store->add([&](db::WorkArea& a) {
        a.set_text("AGT_CODE", agency);
        a.set_text("BCH_BEM", "X");
        if (more) more(a);
      });
    };
    // Each line changes one field from the plain one, so each expected set isolates one condition.
    plain = line("A01", [](db::WorkArea& a) { a.set_text("TIX_ART", "FREE"); });
    cancelled = line("A01", [](db::WorkArea& a) { a.set_text("BEMERKUNG", "STORNO"); });
    purge = line("A01", [](db::WorkArea& a) { a.set_text("BEMERKUNG", "LOESCHEN"); });
    direct = line("A01", [](db::WorkArea& a) { a.set_text("DI_AGT", "J"); });
    free_a = line("A01", [](db::WorkArea& a) { a.set_text("TIX_ART", "FREEA"); });
    other = line("A02");
    answered_n = line("A01", [](db::WorkArea& a) { a.set_text("DI_AGT", "N"); });
    paid = line("A01", [](db::WorkArea& a) { a.set_text("BEZ_KND", "+"); });
  }

  // The VarScope binds X for this call only, because the filter text names the variables rather
  // than holding their values.
  std::set<std::uint32_t> selected(SelectionVars x) {
    const core::VarScope bound(store->vars, core::vars_of(x));
    db::WorkArea& pl = store->pl();
    pl.set_filter(new_settlement_filter(Side::Agency, x, {}));
    std::set<std::uint32_t> r;
    pl.for_each([&] {
      r.insert(pl.recno());
      return true;
    });
    // Cleared before returning, so the next call or test starts on an unfiltered area.
    pl.clear_filter();
    return r;
  }

  pelora::testing::TempDir dir;
  std::unique_ptr<PlStore> store;
  std::uint32_t plain, cancelled, purge, direct, free_a, other, answered_n, paid;
};

TEST_F(SelectionFilter, NewAgencySettlementCases) {
  SelectionVars x = SelectionVars::preset(Side::Agency);
  x.X_AGT_CODE = "A01";
  // Preset BEZ(K) "-": never the cancelled, deleted, direct or paid lines.
  EXPECT_EQ(selected(x), (std::set{plain, free_a, answered_n}));

  // "J" turns the direct-collection condition around: only the direct line is left.
  x.X_DI_AGT = "J";
  EXPECT_EQ(selected(x), (std::set{direct}));
  x.X_DI_AGT = "N";  // anything but "J" selects the lines not collected directly
  EXPECT_EQ(selected(x), (std::set{plain, free_a, answered_n}));

  x.X_DI_AGT = " ";
  x.X_TIX_ART = "F ";  // FREE only, not FREEA
  EXPECT_EQ(selected(x), (std::set{plain}));
  x.X_TIX_ART = "FA";
  EXPECT_EQ(selected(x), (std::set{free_a}));

  // Whatever the form says, status lines never enter a new settlement.
  SelectionVars any;
  // An empty form gives "empty(BEMERKUNG) .and. DI_AGT # 'J'", so only cancelled, purge and direct
  // drop out; the A02 and paid lines stay.
  EXPECT_EQ(selected(any), (std::set{plain, free_a, other, answered_n, paid}));
}

// The quoted text is never spliced into the filter: it is compared as the value of X_BCH_BEM,
// which no line holds.
TEST_F(SelectionFilter, TypedTextIsAValueNeverPartOfTheFilter) {
  SelectionVars x;
  x.X_BCH_BEM = "X' .or. 'X";
  const std::string filter = new_settlement_filter(Side::Agency, x, {});
  EXPECT_EQ(filter.find(".or."), std::string::npos) << filter;
  EXPECT_TRUE(selected(x).empty());
  // The same filter selects again as the variable changes.
  x.X_BCH_BEM = "X";
  // Every line carries "X", so this gives the same five lines the empty form selects.
  EXPECT_EQ(selected(x).size(), 5u);
}

TEST(SelectionFilterText, ConditionsPerField) {
  SelectionVars x = SelectionVars::preset(Side::Operator);
  x.X_VER_CODE = "V07";
  x.X_ABR_V_MARK = "1230 ";
  x.X_DI_VER = "J";
  x.X_PRS_EINT = "+";
  x.X_TIX_EINT = "-";
  x.X_DAT_VON = *text::Date::from_ymd(2026, 1, 1);
  // The expected string fixes both which conditions appear and their order; DI_VER is compared
  // with a literal 'J' rather than a variable.
  EXPECT_EQ(new_settlement_filter(Side::Operator, x, {.price_filter_excludes_ticket_types = true}),
            "ABR_V_MARK = X_ABR_V_MARK .and. VER_CODE = X_VER_CODE .and. BEZ_VER = X_BEZ_VER"
            " .and. BCH_DAT >= X_DAT_VON .and. empty(E_TIX_NR)"
            " .and. LST_PRS > 0 .and. empty(TIX_ART) .and. empty(BEMERKUNG) .and. DI_VER = 'J'");
  // The booking-number field only with its setting, and only on the agency side.
  SelectionVars y;
  y.X_VERBCHNR = "+";
  EXPECT_EQ(new_settlement_filter(Side::Agency, y, {.booking_number_field = true}),
            "!empty(VER_BCH_NR) .and. empty(BEMERKUNG) .and. DI_AGT # 'J'");
  // Without the setting, the "+" in X_VERBCHNR adds no condition at all.
  EXPECT_EQ(new_settlement_filter(Side::Agency, y, {}), "empty(BEMERKUNG) .and. DI_AGT # 'J'");
  EXPECT_EQ(old_settlement_filter(Side::Agency, false), "ABR_A_NR = X_ABR_A_NR");
}

// The boxes carry the calculator's values and nothing computed on the way,
// except the final amount, rounded once.
TEST(SettlementBoxes, TotalsAndAmountBoxes) {
  Totals t;
  t.VK_PRS_GES = Money::cents(20070);
  t.ENDSUMME = Money::cents(20100);
  t.AGT_PR_DI_GES = Money::cents(1000);
  t.AGT_MW_DI_GES = Money::cents(190);
  // Price differences 0.30 and no credits; the DI sum at row 9 is 10.00 commission + 1.90 VAT =
  // 11.90.
  const BoxLayout b = totals_box(Side::Agency, t, Money::cents(30), Money{}, true);
  auto at = [&](int row, int col) {
    for (const BoxText& x : b.texts)
      if (x.row == row && x.col == col) return x.text;
    return std::string("<none>");
  };
  EXPECT_EQ(at(9, 42), "=(DI) SUMME :");
  EXPECT_EQ(at(9, 56), "       11.90");
  EXPECT_EQ(at(17, 56), "      201.00");  // VK-PRS: ENDSUMME
  EXPECT_EQ(at(18, 56), "        0.30");
  // 200.70 + 0.30 - 0 = 201.00, rounded once.
  EXPECT_EQ(at(21, 56), "      201.00");
  EXPECT_EQ(at(21, 9), "=(ABR) ENDSUMME :");

  const BoxLayout a = amount_box({.amount = Money::cents(20070),
                                     .price_diffs = Money::cents(30),
                                     .credits = Money::cents(1025),
                                     .round_whole = false});
  auto in_a = [&](int row) {
    for (const BoxText& x : a.texts)
      if (x.row == row && x.col == kAmountValueCol) return x.text;
    return std::string("<none>");
  };
  // 200.70 + 0.30 - 10.25 = 190.75.
  EXPECT_EQ(in_a(14), "      190.75");
  // A credit of 123456 cents is shown in the collector box's second text with a thousands
  // separator.
  EXPECT_EQ(collector_box(SlotKind::Credit, Money::cents(123456)).texts[1].text, "1,234.56");
}

}  // namespace
}  // namespace pelora::settlements
