#include "bookings/flight_price.h"

#include <gtest/gtest.h>

#include <vector>

#include "../core/core_fixture.h"
#include "../products/flight_fixture.h"
#include "products/fare_lookup.h"

namespace pelora::bookings {
namespace {

using core::LegState;
using products::PriceKey;
using products::RouteDay;
using products::SurchargeValues;
using products::TaxValues;

using products::testing::d;

// Two small price tables, searched first match in table order as the real
// look-ups do.
struct Tables {
  std::vector<std::pair<PriceKey, TaxValues>> taxes;
  std::vector<std::pair<PriceKey, SurchargeValues>> surcharges;

  PriceLookups lookups() const {
    return {
        [this](const RouteDay& q) -> std::optional<TaxValues> {
          for (const auto& [k, v] : taxes)
            if (products::fits_route(k, q)) return v;
          return std::nullopt;
        },
        [this](const RouteDay& q) -> std::optional<SurchargeValues> {
          for (const auto& [k, v] : surcharges)
            if (products::fits_route(k, q)) return v;
          return std::nullopt;
        },
        [this](std::string_view ver, text::Date day) -> std::optional<SurchargeValues> {
          for (const auto& [k, v] : surcharges)
            if (products::fits_operator_day(k, ver, day)) return v;
          return std::nullopt;
        },
    };
  }
};

Tables sample() {
  const text::Date may1 = d(2026, 5, 1), oct31 = d(2026, 10, 31);
  const text::Date jun1 = d(2026, 6, 1), jun30 = d(2026, 6, 30);
  return {
      {{{"TUI", "DUS", "PMI", may1, oct31}, {11, 12, 13}},
       {{"TUI", "PMI", "DUS", may1, oct31}, {21, 22, 23}}},
      {{{"TUI", "DUS", "PMI", jun1, jun30}, {1, 2, 3, 4, 5}},
       {{"TUI", "PMI", "DUS", jun1, jun30}, {6, 7, 8, 9, 10}}},
  };
}

TEST(FlightPriceRule, CasesByLegs) {
  const Tables t = sample();
  const PriceLookups look = t.lookups();
  const PriceLeg out_dated{LegState::Dated, "DUS", "PMI", d(2026, 6, 10)};
  const PriceLeg out_unknown{LegState::Dated, "DUS", "XXX", d(2026, 6, 10)};
  const PriceLeg out_open{LegState::Open, "DUS", "PMI", {}};
  const PriceLeg ret_dated{LegState::Dated, "PMI", "DUS", d(2026, 6, 17)};
  const PriceLeg ret_open{LegState::Open, "PMI", "DUS", {}};
  const PriceLeg blank{};

  // Every value starts at 0.99 (the passenger before), so "kept" shows.
  struct Want {
    const char* flg_art;
    long long t1, t2, t3, z1, z2, z3, ow, rt;
    FareLeg fare;
  };
  struct Case {
    const char* what;
    FlightStepInput in;
    Want want;
  } cases[] = {
      // Round trip: outbound records; fees from the first operator record
      // valid on the outbound date, the one-way fee 0.
      {"both dated", {"TUI", out_dated, ret_dated},
       {"RT", 0, 0, 1300, 100, 200, 300, 0, 500, FareLeg::Outbound}},
      {"both dated, PTA +", {"TUI", out_dated, ret_dated, false, true},
       {"RT", 0, 0, 1300, 100, 200, 300, 0, 500, FareLeg::Return}},
      // No tax or surcharge record for the outbound route: the return leg's.
      {"outbound records missing", {"TUI", out_unknown, ret_dated},
       {"RT", 0, 0, 2300, 600, 700, 800, 0, 500, FareLeg::Outbound}},
      // The open leg has no date: nothing fits, everything stays.
      {"outbound open, return dated", {"TUI", out_open, ret_dated},
       {"RT", 99, 99, 99, 99, 99, 99, 99, 99, FareLeg::Return}},
      {"outbound dated, return open", {"TUI", out_dated, ret_open},
       {"RT", 0, 0, 1300, 100, 200, 300, 0, 500, FareLeg::Outbound}},
      {"outbound only", {"TUI", out_dated, blank},
       {"OW", 1100, 0, 0, 100, 200, 300, 400, 0, FareLeg::Outbound}},
      {"both open: one way by the outbound leg", {"TUI", out_open, ret_open},
       {"OW", 99, 99, 99, 99, 99, 99, 99, 99, FareLeg::Outbound}},
      // Fees: the first record of the operator valid on 17.06 is the
      // outbound route's, so the one-way fee is 4.00, not 9.00.
      {"return only", {"TUI", blank, ret_dated},
       {"OW", 0, 2200, 0, 600, 700, 800, 400, 0, FareLeg::Return}},
      {"other operator finds nothing", {"LTU", out_dated, ret_dated},
       {"RT", 0, 0, 0, 0, 0, 0, 0, 0, FareLeg::Outbound}},
      // An infant: no taxes, surcharges and fees of the passenger before.
      {"infant round trip", {"TUI", out_dated, ret_dated, true},
       {"RT", 0, 0, 0, 99, 99, 99, 99, 99, FareLeg::Outbound}},
      {"infant one way", {"TUI", out_dated, blank, true},
       {"OW", 0, 0, 0, 99, 99, 99, 99, 99, FareLeg::Outbound}},
      {"no leg booked", {"TUI", blank, blank},
       {"??", 99, 99, 99, 99, 99, 99, 99, 99, FareLeg::None}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlightCharges x;
    x.X_FLG_ART = "??";
    for (Money* v : {&x.X_TAX_1, &x.X_TAX_2, &x.X_TAX_3, &x.X_ZUSCHLAG, &x.X_ZUSCHL_2,
                     &x.X_ZUSCHL_3, &x.X_SG_OW, &x.X_SG_RT})
      *v = Money::cents(99);
    EXPECT_EQ(flight_price_rule(c.in, look, x), c.want.fare);
    EXPECT_EQ(x.X_FLG_ART, c.want.flg_art);
    EXPECT_EQ(x.X_TAX_1.to_cents(), c.want.t1);
    EXPECT_EQ(x.X_TAX_2.to_cents(), c.want.t2);
    EXPECT_EQ(x.X_TAX_3.to_cents(), c.want.t3);
    EXPECT_EQ(x.X_ZUSCHLAG.to_cents(), c.want.z1);
    EXPECT_EQ(x.X_ZUSCHL_2.to_cents(), c.want.z2);
    EXPECT_EQ(x.X_ZUSCHL_3.to_cents(), c.want.z3);
    EXPECT_EQ(x.X_SG_OW.to_cents(), c.want.ow);
    EXPECT_EQ(x.X_SG_RT.to_cents(), c.want.rt);
  }
}

// Overlapping validities: the record standing first wins, not the narrower.
TEST(FlightPriceRule, FirstRecordInTableOrderWins) {
  Tables t = sample();
  t.taxes.insert(t.taxes.begin() + 1,
                 {{"TUI", "DUS", "PMI", d(2026, 6, 1), d(2026, 6, 30)}, {0, 0, 99}});
  FlightCharges x;
  flight_price_rule({"TUI", {LegState::Dated, "DUS", "PMI", d(2026, 6, 10)},
                     {LegState::Dated, "PMI", "DUS", d(2026, 6, 17)}},
                    t.lookups(), x);
  EXPECT_EQ(x.X_TAX_3.to_cents(), 1300);
}

// The step over the real tables: taxes and surcharges from FLGTAX and
// FLGZUS, then the fare display on the outbound fare; Enter takes class K1.
TEST(FlightPriceStep, LooksUpThenShowsTheFare) {
  core::testing::CoreStation cs("{Enter}");
  core::testing::install_sample(cs.st);
  cs.st.g.P_LANG = "DE";
  auto add = [&](int area, const char* table, auto&& fill) {
    ASSERT_TRUE(cs.st.use(area, table, db::OpenMode::Shared));
    db::WorkArea& a = cs.st.areas.area(area);
    ASSERT_TRUE(a.append_blank());
    a.set_text("VER_CODE", "TUI");
    a.set_text("VON", "DUS");
    a.set_text("NACH", "PMI");
    a.set_date("G_DAT_V", d(2026, 5, 1));
    a.set_date("G_DAT_B", d(2026, 10, 31));
    fill(a);
    a.commit();
    a.unlock();
  };
  add(products::kTaxArea, "FLGTAX", [](db::WorkArea& a) { a.set_num("TAX_3", 45); });
  add(products::kSurchargeArea, "FLGZUS", [](db::WorkArea& a) {
    a.set_num("ZUSCHLAG_1", 12.5);
    a.set_num("SG_RT", 8);
  });
  add(products::kFareArea, "FLGPRS", [](db::WorkArea& a) {
    a.set_num("K1_ERW_RT", 399);
    a.set_num("K1_ERW_OW", 249);
  });
  FlightCharges x;
  products::FareChoice fare{"MR", "", 0, "", "", ""};
  BCH_PRS(cs.st,
          {"TUI", {LegState::Dated, "DUS", "PMI", d(2026, 6, 10)},
           {LegState::Dated, "PMI", "DUS", d(2026, 6, 17)}},
          x, fare);
  EXPECT_EQ(x.X_FLG_ART, "RT");
  EXPECT_EQ(x.X_TAX_3.to_cents(), 4500);
  EXPECT_EQ(x.X_ZUSCHLAG.to_cents(), 1250);
  EXPECT_EQ(x.X_SG_RT.to_cents(), 800);
  EXPECT_DOUBLE_EQ(fare.X_LST_PRS, 399);
}

}  // namespace
}  // namespace pelora::bookings
