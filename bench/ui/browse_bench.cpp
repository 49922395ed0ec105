// Browse redraw over the passenger list (the catalogue's record, 2,354
// bytes, 100,000 lines): a grid of 17 rows by 8 columns on a headless
// console, through a filter that keeps one line in ten (and, for
// comparison, none and one in a thousand), in record order and in booking
// number order. A redraw reads every shown row again, as the grid does
// after a handler returns "redraw".

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/headless_backend.h"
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

// Filters by how many lines they keep.
const char* const kOneInTen = "AGT_CODE = X_AGT";
const char* const kOneInThousand = "BCH_NR % 500 = 7";

struct Fixture {
  explicit Fixture(const char* filter, int order = 0)
      : backend(clock), console(backend, clock), areas(clock, db::ExprContext{&vars, &functions, nullptr}) {
    vars.bind("X_AGT", &agency);
    const bench::PassengerTable& t = bench::passenger_table(kRecords);
    areas.set_search_path({t.dir});
    if (!areas.use(1, t.alias, db::OpenMode::Shared)) std::abort();
    db::WorkArea& a = areas.area(1);
    for (const auto& ix : t.index_files)
      if (!a.add_index(ix)) std::abort();
    a.set_order(order);
    if (*filter) a.set_filter(filter);
    // In the middle of the table, on the first line the filter shows there.
    a.go_to(kRecords / 2);
    if (!a.visible()) a.skip(1);
    source = std::make_unique<ui::WorkAreaSource>(a);
    std::vector<ui::BrowseColumn> cols = {
        ui::area_column(a, "BCH-NR", "BCH_NR", "9999999"),
        ui::area_column(a, "NAME", "NAME", "@!S10"),
        ui::area_column(a, "VORNAME", "VORNAME", "@!S10"),
        ui::area_column(a, "BCH-DAT", "BCH_DAT", "@D"),
        ui::area_column(a, "H-FLG-NR", "H_FLG_CODE+' '+H_FLG_NR", "@!"),
        ui::area_column(a, "H-DATUM", "dtoc(H_ABFLGDAT)+' '+H_FLG_TAG", "@!"),
        ui::area_column(a, "VON VIA NACH", "H_VON+' '+H_VIA+' '+H_NACH", "@!"),
        ui::area_column(a, "VK-PRS", "VK_PRS", "9999999.99"),
    };
    grid = std::make_unique<ui::Browse>(console, *source, 3, 2, 21, 77, std::move(cols));  // 17 data rows
    grid->refresh();
  }

  sys::VirtualClock clock;
  console::HeadlessBackend backend;
  console::Console console;
  expr::Variables vars;
  expr::Functions functions;
  std::string agency = "A13";
  db::WorkAreas areas;
  std::unique_ptr<ui::WorkAreaSource> source;
  std::unique_ptr<ui::Browse> grid;
};

void redraw(benchmark::State& state, const char* filter, int order = 0) {
  Fixture f(filter, order);
  for (auto _ : state) {
    f.grid->refresh();
    benchmark::DoNotOptimize(f.console.screen());
  }
}

void BM_BrowseRedraw_FilterOneInTen(benchmark::State& state) { redraw(state, kOneInTen); }
void BM_BrowseRedraw_NoFilter(benchmark::State& state) { redraw(state, ""); }
void BM_BrowseRedraw_FilterOneInThousand(benchmark::State& state) { redraw(state, kOneInThousand); }
void BM_BrowseRedraw_FilterOneInThousand_BookingOrder(benchmark::State& state) {
  redraw(state, kOneInThousand, 1);
}

// Paging down and back up again: two page moves of 17 rows each, which
// walk the records between the rows.
void BM_BrowsePageDownUp(benchmark::State& state) {
  Fixture f(state.range(0) ? kOneInThousand : kOneInTen);
  auto& src = *f.source;
  for (auto _ : state) {
    src.skip(17);
    f.grid->refresh();
    src.skip(-17);
    f.grid->refresh();
  }
}

BENCHMARK(BM_BrowseRedraw_FilterOneInTen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowseRedraw_NoFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowseRedraw_FilterOneInThousand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowseRedraw_FilterOneInThousand_BookingOrder)->Unit(benchmark::kMicrosecond);
// Arg 0: one line in ten; 1: one in a thousand.
BENCHMARK(BM_BrowsePageDownUp)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
