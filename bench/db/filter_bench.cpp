// A filtered list against the store's own speed, side by side in one run:
// the 100,000-line passenger-list year with its seven indexes, a condition
// of four terms (the departure date between two memory variables, a flag,
// the first letter of the name), and
//   - Walk:  the condition set as the area's filter, walked with go top and
//            skip as the filtered browse walks it (natural order);
//   - Count: count() with the same condition, no filter set;
//   - Read:  every record of the file read in blocks, nothing tested.
// The first argument binds the variables as a form binds them (0: typed
// members) or as variables the evaluator holds (1: a value of any type);
// the second is the order walked and counted (0: natural, as the passenger
// list browses; 2: by name). One iteration is one pass over the year;
// "us_per_record" is the time of one record.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/db/work_areas.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "platform/text/date.h"
#include "support/passenger_table.h"

namespace {

using namespace pelora;

constexpr std::uint32_t kRecords = 100000;
constexpr const char* kCondition =
    "H_ABFLGDAT >= X_VON .and. H_ABFLGDAT <= X_BIS .and. BEZ_KND = X_BEZ .and. LEFT(NAME, 1) = X_BUCHST";

// One station with the year open, its seven indexes attached, natural
// order, and the four variables bound.
struct Year {
  explicit Year(bool dynamic, int order = 0) : areas(clock, db::ExprContext{&vars, nullptr, nullptr}) {
    const bench::PassengerTable& t = bench::passenger_table(kRecords);
    areas.set_search_path({t.dir});
    if (!areas.use(1, t.alias, db::OpenMode::Shared)) std::abort();
    for (const auto& ix : t.index_files)
      if (!a().add_index(ix)) std::abort();
    a().set_order(order);
    if (dynamic) {
      vars.set("X_VON", expr::Value(von));
      vars.set("X_BIS", expr::Value(bis));
      vars.set("X_BEZ", expr::Value(bez));
      vars.set("X_BUCHST", expr::Value(buchst));
    } else {
      bindings.push_back(vars.bind_scoped("X_VON", &von));
      bindings.push_back(vars.bind_scoped("X_BIS", &bis));
      bindings.push_back(vars.bind_scoped("X_BEZ", &bez));
      bindings.push_back(vars.bind_scoped("X_BUCHST", &buchst));
    }
  }
  db::WorkArea& a() { return areas.area(1); }

  sys::SystemClock clock;
  expr::Variables vars;
  db::WorkAreas areas;
  text::Date von = *text::Date::from_ymd(2024, 3, 1);
  text::Date bis = *text::Date::from_ymd(2024, 6, 30);
  std::string bez = "-";
  std::string buchst = "M";
  std::vector<expr::Binding> bindings;
};

void report(benchmark::State& state, std::uint64_t shown) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRecords));
  state.counters["shown"] = static_cast<double>(shown);
  state.counters["us_per_record"] = benchmark::Counter(
      static_cast<double>(kRecords) * 1e-6,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::uint64_t walk(db::WorkArea& a) {
  std::uint64_t n = 0;
  for (a.go_top(); !a.eof(); a.skip()) ++n;
  return n;
}

void BM_FourConditions_Walk(benchmark::State& state) {
  Year y(state.range(0) != 0, static_cast<int>(state.range(1)));
  y.a().set_filter(kCondition);
  std::uint64_t shown = walk(y.a());  // maps the file in, untimed
  for (auto _ : state) shown = walk(y.a());
  report(state, shown);
}

void BM_FourConditions_Count(benchmark::State& state) {
  Year y(state.range(0) != 0, static_cast<int>(state.range(1)));
  std::uint64_t shown = y.a().count(kCondition);
  for (auto _ : state) shown = y.a().count(kCondition);
  report(state, shown);
}

void BM_FourConditions_Read(benchmark::State& state) {
  Year y(false);
  db::DbfFile& f = *y.a().file();
  const std::uint32_t per_block = (1u << 20) / f.record_length();
  std::vector<char> block(std::size_t(per_block) * f.record_length());
  auto pass = [&] {
    std::uint64_t n = 0;
    for (std::uint32_t first = 1; first <= f.record_count();) {
      const std::uint32_t got = f.read_records(first, per_block, block.data());
      if (got == 0) break;
      for (std::uint32_t i = 0; i < got; ++i) n += block[std::size_t(i) * f.record_length()] != '*';
      first += got;
    }
    return n;
  };
  std::uint64_t shown = pass();
  for (auto _ : state) shown = pass();
  report(state, shown);
}

BENCHMARK(BM_FourConditions_Walk)->Args({0, 0})->Args({1, 0})->Args({0, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourConditions_Count)->Args({0, 0})->Args({1, 0})->Args({0, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourConditions_Read)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
