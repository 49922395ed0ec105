// The passenger-list browse on a 100,000-line year (the catalogue's record,
// 2,354 bytes): layout 1's 67 columns compiled when the browse opens, then
// 100 screens paged down with PgDn, through the filter form's filter for
// one agency (one line in ten) and, for comparison, without a filter.
// Reported per screen ("screen" counter, seconds per screen; the time of
// one iteration covers opening the grid and 100 pages).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/form_vars.h"
#include "passengerlist/browse.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/console.h"
#include "platform/console/headless_backend.h"
#include "platform/console/keys.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "platform/ui/browse.h"
#include "platform/ui/work_area_source.h"
#include "support/passenger_table.h"

namespace {

using namespace pelora;

constexpr std::uint32_t kRecords = 100000;
constexpr int kScreens = 100;

void page(benchmark::State& state, bool filtered) {
  sys::VirtualClock clock;
  console::HeadlessBackend backend(clock);
  console::Console console(backend, clock);
  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas(clock, db::ExprContext{&vars, &functions, nullptr});
  const bench::PassengerTable& t = bench::passenger_table(kRecords);
  areas.set_search_path({t.dir});
  if (!areas.use(1, t.alias, db::OpenMode::Shared)) std::abort();
  db::WorkArea& pl = areas.area(1);
  for (const auto& ix : t.index_files)
    if (!pl.add_index(ix)) std::abort();
  pl.set_order(0);

  passengerlist::FilterVars f;
  f.F_AGT_CODE = "A13";
  const core::VarList list = core::vars_of(f);
  core::VarScope scope(vars, list);
  if (filtered) pl.set_filter(passengerlist::filter_text(f));

  std::string keys;
  for (int i = 0; i < kScreens; ++i) keys += "{PgDn}";
  keys += "{Esc}";
  for (auto _ : state) {
    backend.type(keys);
    pl.go_top();
    std::vector<ui::BrowseColumn> cols;
    for (const core::BrowseCol& c : passengerlist::PL_T1())
      cols.push_back(ui::area_column(pl, std::string(c.heading), c.expression, std::string(c.picture)));
    ui::WorkAreaSource source(pl);
    ui::Browse grid(console, source, 6, 2, 20, 77, std::move(cols));
    grid.run([&](ui::Browse&, int mode, int) {
      return mode == ui::Browse::kException && console.last_key() == console::key::kEsc ? ui::Browse::kAbort
                                                                                       : ui::Browse::kContinue;
    });
  }
  state.counters["screen"] =
      benchmark::Counter(kScreens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PassengerListPaging_OneAgency(benchmark::State& state) { page(state, true); }
void BM_PassengerListPaging_NoFilter(benchmark::State& state) { page(state, false); }

BENCHMARK(BM_PassengerListPaging_OneAgency)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassengerListPaging_NoFilter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
