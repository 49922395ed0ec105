// The price formula over a full price set: every input filled, both
// commissions in percentage mode on taxes and surcharges with VAT, rounding
// on. A small ring of different lines keeps the compiler from folding the
// arithmetic away.

#include <benchmark/benchmark.h>

#include <array>

#include "bookings/price_formula.h"

namespace {

using pelora::bookings::BCH_PRSX;
using pelora::bookings::Money;
using pelora::bookings::PriceRules;
using pelora::bookings::PriceSet;
using pelora::bookings::Rate;

PriceSet full_set(int i, char kind) {
  auto u = [](double v) { return Money::units(v); };
  PriceSet x;
  x.X_BCH_ART = kind;
  x.X_HTL_P_1 = u(500 + i);
  x.X_HTL_ZS1 = u(20.15);
  x.X_HTL_P_2 = u(120.40);
  x.X_HTL2_ZS1 = u(9.99);
  x.X_TOUR_P_1 = u(40);
  x.X_TOUR_P_2 = u(35.50);
  x.X_MW_PRS = u(50);
  x.X_BJ_PRS = u(12.25);
  x.X_LST_PRS = u(300.05 + i);
  x.X_TAX_1 = u(10.10);
  x.X_TAX_2 = u(12.20);
  x.X_TAX_3 = u(60.30);
  x.X_ZUSCHLAG = u(20.01);
  x.X_ZUSCHL_2 = u(5.02);
  x.X_ZUSCHL_3 = u(3.03);
  x.X_ZUSCHL_4 = u(2.04);
  x.X_ZUSCHL_5 = u(5.05);
  x.X_SG_OW = u(7.5);
  x.X_SG_RT = u(10);
  x.X_UMBCH_GEB = u(25);
  x.X_STORNO_GEB = u(0);
  x.X_TRANS_PRS = u(15);
  x.X_PTA_GEB = u(12);
  x.X_RABATT = u(4.44);
  x.X_VERS_P_1 = u(25);
  x.X_VERS_P_2 = u(10);
  x.X_VERS_P_3 = u(3.33);
  x.X_MWST = Rate::percent(19);
  x.X_F_P = 'P';
  x.X_VER_PROV = Rate::percent(10.5);
  x.X_VER_TP = x.X_VER_ZP = x.X_VER_MW = true;
  x.X_AGT_F_P = 'P';
  x.X_AGT_PROV = Rate::percent(8.25);
  x.X_AGT_TP = x.X_AGT_ZP = x.X_AGT_MW = true;
  return x;
}

void BM_PriceFormula(benchmark::State& state) {
  std::array<PriceSet, 16> ring;
  const char kinds[] = {'C', 'P', 'H', 'B'};
  for (int i = 0; i < 16; ++i) ring[i] = full_set(i, kinds[i % 4]);
  const PriceRules rules{.variant_a = false, .round_whole = true, .purchase_price_as_typed = false};
  std::size_t i = 0;
  for (auto _ : state) {
    PriceSet& x = ring[i++ & 15];
    BCH_PRSX(x, rules);
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PriceFormula);

}  // namespace

BENCHMARK_MAIN();
