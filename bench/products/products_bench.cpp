// Expansion of flight series into dated flights: a year of daily flights
// for 50 series (18,250 dated flights) appended to an empty FLGKONT with its
// flight-key index, and a second run over the same year that finds every
// flight present and adds nothing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/catalogue.h"
#include "platform/db/dbf_file.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "products/flight_series.h"

namespace {

namespace fs = std::filesystem;
using namespace pelora;

// With daily flights over 2026, which has 365 days, each series gives 365 dated flights, so a full
// expansion adds 50 × 365 = 18,250.
constexpr int kSeries = 50;

// A fresh data directory with an empty FLGKONT and its index.
struct Inventory {
  // The index is built while area 31 is open exclusive. The area is then closed and reopened
  // shared with that index set, which is the state both benchmarks expand into.
  Inventory()
      : dir(fs::temp_directory_path() / ("pelora_flights_" + std::to_string(::getpid()))),
        areas(clock, db::ExprContext{&vars, &functions, nullptr}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Relies on the catalogue defining FLGKONT; its first index key is the one the NTX is built
    // on.
    const core::TableDef* t = core::find_table("FLGKONT");
    db::DbfFile::create(dir / "FLGKONT.DBF", core::to_field_specs(t->fields));
    areas.set_search_path({dir});
    areas.use(31, "FLGKONT", db::OpenMode::Exclusive);
    areas.area(31).create_index(dir / "FLGKONT.NTX", t->indexes[0].key);
    areas.close(31);
    areas.use(31, "FLGKONT", db::OpenMode::Shared);
    areas.set_index(31, {"FLGKONT"});
  }
  // Areas are closed before the directory is removed, so no table file is still open when it is
  // deleted.
  ~Inventory() {
    areas.close_all();
    fs::remove_all(dir);
  }
  fs::path dir;
  sys::SystemClock clock;
  expr::Variables vars;
  expr::Functions functions;
  // Declared after clock, vars and functions because members are built in declaration order and
  // this constructor takes the clock and pointers to the other two.
  db::WorkAreas areas;
};

// For n = 0..49 this gives flight numbers 800..849, so every series has a distinct id. Odd n
// departs DUS and even n departs FRA.
products::FlightSeries daily_series(int n) {
  products::FlightSeries s;
  s.id = {"XQ", std::to_string(800 + n), n % 2 ? "DUS" : "FRA", "AYT", ""};
  s.abflug = 6.45;
  s.ankunft = 10.30;
  s.von = *text::Date::from_ymd(2026, 1, 1);
  s.bis = *text::Date::from_ymd(2026, 12, 31);
  s.seats = 180;
  s.klasse = "Y";
  return s;
}

// Each pass rebuilds the inventory with timing paused, so every timed expansion starts on an empty
// table and only the appends are measured.
void BM_ExpandYearOf50DailySeries(benchmark::State& state) {
  std::optional<Inventory> inv;
  for (auto _ : state) {
    state.PauseTiming();
    inv.reset();
    inv.emplace();
    state.ResumeTiming();
    int added = 0;
    for (int n = 0; n < kSeries; ++n)
      added += products::expand_series(inv->areas.area(31), daily_series(n)).added;
    benchmark::DoNotOptimize(added);
    // Any count other than 18,250 marks the run as failed instead of reporting a time.
    if (added != kSeries * 365) state.SkipWithError("wrong number of dated flights");
  }
  state.counters["flights"] = kSeries * 365;
}
// The count is fixed at 3 because each iteration rebuilds the whole table.
BENCHMARK(BM_ExpandYearOf50DailySeries)->Unit(benchmark::kMillisecond)->Iterations(3);

// The table is filled once before the loop, so every timed pass only looks up flights that already
// exist.
void BM_ExpandAgainNothingMissing(benchmark::State& state) {
  Inventory inv;
  for (int n = 0; n < kSeries; ++n) products::expand_series(inv.areas.area(31), daily_series(n));
  for (auto _ : state) {
    int present = 0;
    for (int n = 0; n < kSeries; ++n)
      present += products::expand_series(inv.areas.area(31), daily_series(n)).present;
    benchmark::DoNotOptimize(present);
  }
}
BENCHMARK(BM_ExpandAgainNothingMissing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
