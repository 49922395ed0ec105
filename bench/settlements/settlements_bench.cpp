// The settlement calculation over a working year of 100,000 passenger lines
// of the real line structure, spread over 50 agencies: the agency
// calculator under the filter of one agency (what F7 and a settlement run
// total), the same over plain lines already in memory, one collector scan
// of the whole year, and the statistics' totals. Rates are reported as
// lines per second of the year read.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/catalogue.h"
#include "platform/db/dbf_file.h"
#include "platform/db/field_codec.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "settlements/credits.h"
#include "settlements/line_reader.h"
#include "settlements/statistics.h"
#include "core/form_vars.h"

namespace {

namespace fs = std::filesystem;
using namespace pelora;

constexpr std::uint32_t kLines = 100000;
constexpr int kAgencies = 50;

struct Year {
  Year() : areas(clock, db::ExprContext{&vars, &functions, nullptr}) {
    dir = fs::temp_directory_path() / ("pelora_settle_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "PL_2026.DBF";
    db::DbfFile::create(file, core::to_field_specs(core::find_table("PL_")->fields));
    areas.set_search_path({dir});
    if (!areas.use(1, "PL_2026", db::OpenMode::Exclusive)) std::abort();
    fill(areas.area(1));
  }
  ~Year() {
    areas.close_all();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void fill(db::WorkArea& a) {
    std::vector<char> rec(static_cast<std::size_t>(a.fields().back().offset + a.fields().back().width), ' ');
    auto put_text = [&](const char* name, const std::string& v) {
      const db::FieldDesc& f = a.fields()[static_cast<std::size_t>(a.field_index(name))];
      db::format_text(v, rec.data() + f.offset, f.width);
    };
    auto put_num = [&](const char* name, double v) {
      const db::FieldDesc& f = a.fields()[static_cast<std::size_t>(a.field_index(name))];
      db::format_number(v, rec.data() + f.offset, f.width, f.decimals);
    };
    for (const db::FieldDesc& f : a.fields())
      if (f.type == db::FieldType::Numeric) db::format_number(0, rec.data() + f.offset, f.width, f.decimals);
    std::mt19937 rng(7);
    auto money = [&](int max) { return static_cast<double>(rng() % static_cast<unsigned>(max * 100)) / 100.0; };
    char code[8];
    for (std::uint32_t i = 0; i < kLines; ++i) {
      std::snprintf(code, sizeof code, "A%02d", static_cast<int>(i % kAgencies));
      put_text("AGT_CODE", code);
      put_text("VER_CODE", "V01");
      put_text("SEX", i % 7 == 0 ? "CHD" : "MR");
      put_text("FLG_ART", i % 3 == 0 ? "OW" : "RT");
      put_num("BCH_NR", i + 1);
      const unsigned kind = rng() % 20;
      put_text("BEMERKUNG", kind == 0 ? "STORNO" : kind == 1 ? "LOESCHEN" : "");
      put_text("DI_AGT", kind == 2 ? "J" : "");
      put_num("LST_PRS", money(900));
      put_num("NETTO", money(800));
      put_num("TAX_1", money(60));
      put_num("ZUSCHLAG", money(30));
      put_num("SG_OW", money(10));
      put_num("EK_PRS", money(800));
      put_num("VK_PRS", money(950));
      put_num("AGT_PROVX", money(80));
      put_num("AGT_MWST", money(15));
      put_num("STORNO_GEB", kind == 0 ? money(100) : 0);
      put_num("RCKERST1", kind == 3 ? money(50) : 0);
      put_num("PRS_DIF1", kind == 4 ? money(50) : 0);
      rec[0] = ' ';
      a.append_record(std::string_view(rec.data(), rec.size()), false);
    }
    a.commit();
  }

  fs::path dir;
  sys::VirtualClock clock;
  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas;
};

Year& year() {
  static Year y;
  return y;
}

// F7 of one agency's settlement screen: the whole year read under the
// agency filter, its 2,000 lines totalled.
void BM_AgencyCalculatorOneAgency(benchmark::State& state) {
  db::WorkArea& pl = year().areas.area(1);
  pl.set_filter("AGT_CODE = 'A07' .and. empty(BEMERKUNG)");
  for (auto _ : state) {
    const settlements::Totals t = settlements::total_area(pl, settlements::Side::Agency, {.round_whole = true});
    benchmark::DoNotOptimize(t);
  }
  pl.clear_filter();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLines);
}
BENCHMARK(BM_AgencyCalculatorOneAgency)->Unit(benchmark::kMillisecond);

// The calculator over the whole year without a filter: every line read
// into a plain line and added.
void BM_CalculatorWholeYear(benchmark::State& state) {
  db::WorkArea& pl = year().areas.area(1);
  for (auto _ : state) {
    const settlements::Totals t = settlements::total_area(pl, settlements::Side::Agency, {});
    benchmark::DoNotOptimize(t);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLines);
}
BENCHMARK(BM_CalculatorWholeYear)->Unit(benchmark::kMillisecond);

// The arithmetic alone over lines already in memory.
void BM_CalculationPlainLines(benchmark::State& state) {
  db::WorkArea& pl = year().areas.area(1);
  std::vector<settlements::Line> lines;
  lines.reserve(kLines);
  const settlements::LineReader reader(pl);
  pl.scan([&](const char* rec, std::uint32_t) {
    reader.read(rec, lines.emplace_back());
    return true;
  });
  for (auto _ : state) {
    const settlements::Totals t = settlements::calculate(settlements::Side::Agency, lines, {});
    benchmark::DoNotOptimize(t);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLines);
}
BENCHMARK(BM_CalculationPlainLines)->Unit(benchmark::kMillisecond);

// One collector: the open credits of one agency over the whole year.
void BM_OpenCreditCollector(benchmark::State& state) {
  db::WorkArea& pl = year().areas.area(1);
  for (auto _ : state) {
    const settlements::Collection c = settlements::collect_slots(
        pl, nullptr, settlements::Side::Agency, settlements::SlotKind::Credit, "A07", 0);
    benchmark::DoNotOptimize(c.total);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLines);
}
BENCHMARK(BM_OpenCreditCollector)->Unit(benchmark::kMillisecond);

// The statistics' totals (sums and passenger counts) as its printout
// computes them, under the filter of a statistics form with the agency
// code `agency` (blank: every line not marked for the purge, the whole
// year). Aim: under 50 ms.
void statistics_totals(benchmark::State& state, const char* agency) {
  db::WorkArea& pl = year().areas.area(1);
  settlements::StatVars x;
  x.X_AGT_CODE = agency;
  const core::VarList vars = core::vars_of(x);
  {
    core::FilterScope filter(pl, year().vars, vars);
    filter.set(settlements::stat_filter(vars));
    for (auto _ : state) {
      const settlements::StatTotals t = settlements::statistics_totals(pl);
      benchmark::DoNotOptimize(t);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLines);
}
void BM_StatisticsTotalsWholeYear(benchmark::State& state) { statistics_totals(state, "   "); }
BENCHMARK(BM_StatisticsTotalsWholeYear)->Unit(benchmark::kMillisecond);
// One agency's statistic: its 2,000 lines of the year.
void BM_StatisticsTotalsOneAgency(benchmark::State& state) { statistics_totals(state, "A07"); }
BENCHMARK(BM_StatisticsTotalsOneAgency)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
