#include "bookings/price_formula.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "../core/core_fixture.h"
#include "../settlements/pl_fixture.h"

namespace pelora::bookings {
namespace {

Money u(double v) { return Money::units(v); }
Rate pct(double p) { return Rate::percent(p); }

// A line of kind `kind` with list price `lst`, both commissions in mode "P"
// at 0 % and every flag "N".
PriceSet line(char kind, double lst) {
  PriceSet x;
  x.X_BCH_ART = kind;
  x.X_LST_PRS = u(lst);
  return x;
}

// The results as they are stored, in cents.
struct Stored {
  long long ver_px, ver_mwst, ek, agt_px, agt_mwst, rs, vk, netto, lst;
};
Stored stored(const PriceSet& x) {
  return {x.X_VER_PX.to_cents(), x.X_VER_MWST.to_cents(), x.X_EK_PRS.to_cents(),
          x.X_AGT_PX.to_cents(), x.X_AGT_MWST.to_cents(), x.X_RS_PRS.to_cents(),
          x.X_VK_PRS.to_cents(), x.X_NETTO.to_cents(),    x.X_LST_PRS.to_cents()};
}

// The worked example: kind "C", list 300.00, taxes 0/0/60.00, surcharge
// 20.00, service charge 5.00, service fee round trip 10.00; operator "P"
// 10 % on surcharges, no VAT; agency "P" 8 %, VAT "J" at 19 %.
PriceSet example() {
  PriceSet x = line('C', 300);
  x.X_TAX_3 = u(60);
  x.X_ZUSCHLAG = u(20);
  x.X_ZUSCHL_5 = u(5);
  x.X_SG_RT = u(10);
  x.X_MWST = pct(19);
  x.X_VER_PROV = pct(10);
  x.X_VER_ZP = true;
  x.X_AGT_PROV = pct(8);
  x.X_AGT_MW = true;
  return x;
}

// Every expected number below was worked out by hand from the rule, not
// taken from a run.
TEST(PriceFormula, WorkedCases) {
  struct Case {
    const char* what;
    PriceRules rules;
    std::function<PriceSet()> input;
    Stored want;
  } cases[] = {
      // ver 320 x 10 % = 32.00, VAT 0; EK 300 - 32 + 60 + 20 = 348.00;
      // agt 300 x 8 % = 24.00, VAT 24 x 19 % = 4.56;
      // RS 300 - 24 - 4.56 + 60 + 20 + 5 + 10 = 366.44 = VK; NETTO 300 - 28.56 = 271.44.
      {"worked example", {}, example, {3200, 0, 34800, 2400, 456, 36644, 36644, 27144, 30000}},
      // Same, whole units: NETTO 271.44 -> 271, VK 366.44 -> 366, EK 348;
      // RS and the commissions stay unrounded.
      {"rounding on", {.round_whole = true}, example,
       {3200, 0, 34800, 2400, 456, 36644, 36600, 27100, 30000}},
      // Variant "A": NETTO on the operator side, 300 - 32 - 0 = 268.00.
      {"variant A", {.variant_a = true}, example,
       {3200, 0, 34800, 2400, 456, 36644, 36644, 26800, 30000}},
      // Purchase price as typed: EK keeps 333.33, the rest as the example.
      {"purchase price as typed", {.purchase_price_as_typed = true},
       [] {
         PriceSet x = example();
         x.X_EK_PRS = u(333.33);
         return x;
       },
       {3200, 0, 33333, 2400, 456, 36644, 36644, 27144, 30000}},
      // Operator on taxes and surcharges with VAT: taxes 10 + 15 = 25,
      // surcharges 30 + 5 = 35 (the service charge 7.00 never counts):
      // ver (200 + 25 + 35) x 10 % = 26.00, VAT 26 x 19 % = 4.94;
      // EK 200 - 26 - 4.94 + 25 + 35 = 229.06. Agency "F" keeps its 15.00
      // and its VAT 0 (rate 50 % ignored): RS 200 - 15 + 25 + 35 + 7 = 252.00;
      // NETTO 200 - 15 = 185.00.
      {"operator on taxes and surcharges, agency fixed", {},
       [] {
         PriceSet x = line('C', 200);
         x.X_TAX_1 = u(10);
         x.X_TAX_2 = u(15);
         x.X_ZUSCHLAG = u(30);
         x.X_ZUSCHL_2 = u(5);
         x.X_ZUSCHL_5 = u(7);
         x.X_MWST = pct(19);
         x.X_VER_PROV = pct(10);
         x.X_VER_TP = x.X_VER_ZP = x.X_VER_MW = true;
         x.X_AGT_F_P = 'F';
         x.X_AGT_PROV = pct(50);
         x.X_AGT_MW = true;
         x.X_AGT_PX = u(15);
         return x;
       },
       {2600, 494, 22906, 1500, 0, 25200, 25200, 18500, 20000}},
      // Operator "F" keeps amount 20.00 and VAT 3.80 as typed:
      // EK 400 - 20 - 3.80 = 376.20; VARIANT A NETTO the same.
      {"operator fixed, variant A", {.variant_a = true},
       [] {
         PriceSet x = line('C', 400);
         x.X_F_P = 'F';
         x.X_VER_PROV = pct(10);
         x.X_VER_MW = true;
         x.X_MWST = pct(19);
         x.X_VER_PX = u(20);
         x.X_VER_MWST = u(3.80);
         return x;
       },
       {2000, 380, 37620, 0, 0, 40000, 40000, 37620, 40000}},
      // Package: LST = 500 + 20 + 40 + 50 = 610.00 (the stored 999.00 is
      // replaced); ver 610 x 12 % = 73.20; EK 610 - 73.20 + 80 = 616.80;
      // agt (610 + 80) x 10 % = 69.00; RS 610 - 69 + 80 = 621.00;
      // VK 621 + 25 + 10 = 656.00; NETTO 610 - 69 = 541.00.
      {"package: list price from its parts, car in both", {},
       [] {
         PriceSet x = line('P', 999);
         x.X_HTL_P_1 = u(500);
         x.X_HTL_ZS1 = u(20);
         x.X_TOUR_P_1 = u(40);
         x.X_MW_PRS = u(50);
         x.X_TAX_3 = u(80);
         x.X_VERS_P_1 = u(25);
         x.X_VERS_P_2 = u(10);
         x.X_VER_PROV = pct(12);
         x.X_AGT_PROV = pct(10);
         x.X_AGT_TP = true;
         return x;
       },
       {7320, 0, 61680, 6900, 0, 62100, 65600, 54100, 61000}},
      // Hotel only: LST = 300 + 150 = 450; no commission; RS 450; VK 450 + 5.
      {"hotel kind", {},
       [] {
         PriceSet x = line('H', 0);
         x.X_HTL_P_1 = u(300);
         x.X_HTL_P_2 = u(150);
         x.X_VERS_P_3 = u(5);
         return x;
       },
       {0, 0, 45000, 0, 0, 45000, 45500, 45000, 45000}},
      // Flight with tour 40, car 50 and insurance 25: not in the list or
      // travel price, but in the sales price: VK 300 + 40 + 50 + 25 = 415.
      {"flight: car in the sales price only", {},
       [] {
         PriceSet x = line('C', 300);
         x.X_TOUR_P_2 = u(40);
         x.X_MW_PRS = u(50);
         x.X_VERS_P_1 = u(25);
         return x;
       },
       {0, 0, 30000, 0, 0, 30000, 41500, 30000, 30000}},
      // Rail: RS 80 + 5 = 85.00; VK keeps 123.45; rounding leaves it alone
      // only when it is whole already, so no rounding here.
      {"rail keeps its sales price", {},
       [] {
         PriceSet x = line('B', 80);
         x.X_SG_OW = u(5);
         x.X_VK_PRS = u(123.45);
         return x;
       },
       {0, 0, 8000, 0, 0, 8500, 12345, 8000, 8000}},
      {"imported S keeps its sales price", {},
       [] {
         PriceSet x = line('S', 80);
         x.X_VK_PRS = u(99.99);
         return x;
       },
       {0, 0, 8000, 0, 0, 8000, 9999, 8000, 8000}},
      // Fees and discount: ver 400 x 10 % = 40; EK 400 - 40 + 12 = 372.00;
      // agt 400 x 5 % = 20, VAT 3.80; RS 400 - 23.80 + 8 + 25 + 30 + 15 +
      // 12 - 40 = 426.20 = VK; NETTO 400 - 23.80 = 376.20.
      {"fees and discount", {},
       [] {
         PriceSet x = line('C', 400);
         x.X_SG_OW = u(8);
         x.X_UMBCH_GEB = u(25);
         x.X_STORNO_GEB = u(30);
         x.X_TRANS_PRS = u(15);
         x.X_PTA_GEB = u(12);
         x.X_RABATT = u(40);
         x.X_MWST = pct(19);
         x.X_VER_PROV = pct(10);
         x.X_AGT_PROV = pct(5);
         x.X_AGT_MW = true;
         return x;
       },
       {4000, 0, 37200, 2000, 380, 42620, 42620, 37620, 40000}},
      // Halves go up: the example with service fee 10.06 gives RS 366.50;
      // rounded VK 367, NETTO 271.44 -> 271.
      {"rounding a half", {.round_whole = true},
       [] {
         PriceSet x = example();
         x.X_SG_RT = u(10.06);
         return x;
       },
       {3200, 0, 34800, 2400, 456, 36650, 36700, 27100, 30000}},
      // A third decimal: agt 100.05 x 10 % = 10.005 -> 10.01, its VAT
      // 10.005 x 19 % = 1.90095 -> 1.90; NETTO 100.05 - 11.90595 = 88.14405
      // -> 88.14; RS = NETTO here -> 88.14.
      {"exact third decimal", {},
       [] {
         PriceSet x = line('C', 100.05);
         x.X_MWST = pct(19);
         x.X_AGT_PROV = pct(10);
         x.X_AGT_MW = true;
         return x;
       },
       {0, 0, 10005, 1001, 190, 8814, 8814, 8814, 10005}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PriceSet x = c.input();
    BCH_PRSX(x, c.rules);
    const Stored got = stored(x);
    EXPECT_EQ(got.ver_px, c.want.ver_px);
    EXPECT_EQ(got.ver_mwst, c.want.ver_mwst);
    EXPECT_EQ(got.ek, c.want.ek);
    EXPECT_EQ(got.agt_px, c.want.agt_px);
    EXPECT_EQ(got.agt_mwst, c.want.agt_mwst);
    EXPECT_EQ(got.rs, c.want.rs);
    EXPECT_EQ(got.vk, c.want.vk);
    EXPECT_EQ(got.netto, c.want.netto);
    EXPECT_EQ(got.lst, c.want.lst);
  }
}

// The cent a total can differ from its stored parts: 10.005 and 90.045 are
// stored 10.01 and 90.05 (100.06) beside a list price of 100.05. Binary
// doubles would give 10.00 for 100.05 x 0.1.
TEST(PriceFormula, StoredPartsMayExceedTheTotalByACent) {
  PriceSet x = line('C', 100.05);
  x.X_AGT_PROV = pct(10);
  BCH_PRSX(x, {});
  EXPECT_EQ(x.X_AGT_PX.to_cents(), 1001);
  EXPECT_EQ(x.X_NETTO.to_cents(), 9005);
}

TEST(Money, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(Money::cents(-50).rounded_whole(), Money::cents(-100));
  EXPECT_EQ(Money::cents(-49).rounded_whole(), Money::cents(0));
  EXPECT_EQ(Money::cents(250).rounded_whole(), Money::cents(300));
  EXPECT_EQ(Money{-Money::kPerCent / 2}.to_cents(), -1);
  EXPECT_EQ(Money{Money::kPerCent / 2 - 1}.to_cents(), 0);
  // A negative commission base (a credit line) rounds the same way.
  EXPECT_EQ(percent_of(u(-100.05), pct(10)).to_cents(), -1001);
  // Beyond 64 bits for the product: still exact.
  EXPECT_EQ(percent_of(u(9'000'000), pct(99.99)).to_cents(), 899'910'000);
}

// The rules come from the variant, the rounding and the company setting.
TEST(PriceRulesOfAStation, VariantRoundingAndPurchasePriceSetting) {
  core::testing::CoreStation cs;
  cs.st.g.P_VERSION = "V1";
  PriceRules r = price_rules(cs.st);
  EXPECT_FALSE(r.variant_a || r.round_whole || r.purchase_price_as_typed);
  cs.st.g.P_VERSION = "A ";
  cs.st.g.P_RND = true;
  cs.st.settings.put(kPurchasePriceAsTyped, true);
  r = price_rules(cs.st);
  EXPECT_TRUE(r.variant_a && r.round_whole && r.purchase_price_as_typed);
}

// Load from a stored line, compute, write back; a result too wide for its
// field writes nothing and names the field.
class PriceLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("pelora_price_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    settlements::testing::create_passenger_list(dir / "PL_2026.DBF");
    store.emplace(dir);
  }
  void TearDown() override {
    store.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::optional<settlements::testing::PlStore> store;
};

TEST_F(PriceLine, LoadComputeWriteBack) {
  db::WorkArea& pl = store->pl();
  const std::uint32_t rec = store->add([](db::WorkArea& a) {
    a.set_text("BCH_ART", "C");
    a.set_num("LST_PRS", 300);
    a.set_num("TAX_3", 60);
    a.set_num("ZUSCHLAG", 20);
    a.set_num("ZUSCHLAG_5", 5);
    a.set_num("SG_RT", 10);
    a.set_num("MWST", 19);
    a.set_text("F_P", "P");
    a.set_num("VER_PROV", 10);
    a.set_text("VER_TP", "N");
    a.set_text("VER_ZP", "J");
    a.set_text("VER_MW", "N");
    a.set_text("AGT_F_P", "P");
    a.set_num("AGT_PROV", 8);
    a.set_text("AGT_TP", "N");
    a.set_text("AGT_ZP", "N");
    a.set_text("AGT_MW", "J");
  });
  pl.go_to(rec);
  PriceSet x = load_price_set(pl);
  BCH_PRSX(x, {});
  ASSERT_TRUE(pl.lock_record(rec));
  EXPECT_FALSE(write_price_set(pl, x).has_value());
  pl.commit();
  pl.unlock();
  pl.go_to(rec);
  EXPECT_DOUBLE_EQ(pl.num("VER_PROVX"), 32.00);
  EXPECT_DOUBLE_EQ(pl.num("VER_MWST"), 0);
  EXPECT_DOUBLE_EQ(pl.num("EK_PRS"), 348.00);
  EXPECT_DOUBLE_EQ(pl.num("AGT_PROVX"), 24.00);
  EXPECT_DOUBLE_EQ(pl.num("AGT_MWST"), 4.56);
  EXPECT_DOUBLE_EQ(pl.num("RS_PRS"), 366.44);
  EXPECT_DOUBLE_EQ(pl.num("VK_PRS"), 366.44);
  EXPECT_DOUBLE_EQ(pl.num("NETTO"), 271.44);
}

TEST_F(PriceLine, TooWideForItsFieldWritesNothing) {
  db::WorkArea& pl = store->pl();
  // VER_PROVX is N 7,2 (at most 9999.99): 10 % of 200000.00 does not fit,
  // although every other result does.
  const std::uint32_t rec = store->add([](db::WorkArea& a) {
    a.set_text("BCH_ART", "C");
    a.set_num("LST_PRS", 200000);
    a.set_num("NETTO", 1.23);
    a.set_text("F_P", "P");
    a.set_num("VER_PROV", 10);
    a.set_text("AGT_F_P", "P");
  });
  pl.go_to(rec);
  PriceSet x = load_price_set(pl);
  BCH_PRSX(x, {});
  ASSERT_TRUE(pl.lock_record(rec));
  const std::optional<TooWide> err = write_price_set(pl, x);
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->field, "VER_PROVX");
  EXPECT_DOUBLE_EQ(err->value, 20000.00);
  pl.commit();
  pl.unlock();
  pl.go_to(rec);
  EXPECT_DOUBLE_EQ(pl.num("NETTO"), 1.23);
  EXPECT_DOUBLE_EQ(pl.num("VER_PROVX"), 0);
}

}  // namespace
}  // namespace pelora::bookings
