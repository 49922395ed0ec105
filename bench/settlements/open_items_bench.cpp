// The open-items selection of one agency over a 100,000-line year (the
// catalogue's record, 2,354 bytes, ten agencies): the filter of the form
// (direct-collection answer blank) applied to the passenger list, the
// lines inside a travel-date window of March copied into TMPA_<n> with the
// progress box, and that copy sorted into TMPB_<n> by the first order of
// the sort menu. One iteration is the whole run up to the sorted copy; the
// "lines" counter is the selection's size.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/form_vars.h"
#include "core/globals.h"
#include "core/station.h"
#include "core/tables.h"
#include "settlements/lists.h"
#include "settlements/work_copy.h"
#include "support/office.h"
#include "support/passenger_table.h"

namespace {

using namespace pelora;

constexpr std::uint32_t kRecords = 100000;

void BM_OpenItemsOneAgencyWindow(benchmark::State& state) {
  const bench::PassengerTable& t = bench::passenger_table(kRecords);
  bench::Office office("pelora_open_items_bench_", 2024);
  core::Station& st = office.station();
  st.g.P_AGT = "001";
  office.take_passenger_list(t);

  settlements::ListVars x;
  x.X_AGT_CODE = "A13";
  x.X_OWN_AGT = "001";
  x.X_DAT_VON = *text::Date::from_ymd(2024, 3, 1);
  x.X_DAT_BIS = *text::Date::from_ymd(2024, 3, 31);
  const std::string filter = settlements::open_items_filter(settlements::Side::Agency, x, false, false);
  const core::VarList vars = core::vars_of(x);
  std::int64_t lines = 0;
  for (auto _ : state) {
    db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = 1}, false);
    if (pl == nullptr) std::abort();
    pl->set_order(0);
    {
      core::FilterScope scope(*pl, st.vars, vars);
      scope.set(filter);
      lines = settlements::copy_selection(st, *pl, {x.X_DAT_VON, x.X_DAT_BIS, false});
    }
    if (lines < 0) std::abort();
    if (settlements::sort_copy_by(st, {{"AGT_CODE"}, {"BCH_NR"}, {"H_ABFLGDAT"}}) != lines) std::abort();
    st.areas.close_all();
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_OpenItemsOneAgencyWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
