// Browse redraw over a passenger-list-shaped table of 100,000 records: a
// grid of 17 rows by 8 columns on a headless console, through a filter that
// keeps one record in ten (and, for comparison, none and one in a thousand).
// A redraw re-reads every shown row, as the grid does after a handler
// returns "redraw".

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/headless_backend.h"
#include "platform/db/dbf_file.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "platform/text/date.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"
#include "platform/ui/browse.h"
#include "platform/ui/work_area_source.h"

namespace {

using namespace pelora;

constexpr int kRecords = 100000;

// The fields a passenger line browse reads, among others of the record.
std::vector<db::FieldSpec> pax_fields() {
  std::vector<db::FieldSpec> f = {
      {"BCH_NR", db::FieldType::Numeric, 7, 0},    {"BCH_DAT", db::FieldType::Date, 8, 0},
      {"AGT_CODE", db::FieldType::Character, 3, 0}, {"VER_CODE", db::FieldType::Character, 3, 0},
      {"NAME", db::FieldType::Character, 24, 0},   {"VORNAME", db::FieldType::Character, 24, 0},
      {"H_FLG_CODE", db::FieldType::Character, 3, 0}, {"H_FLG_NR", db::FieldType::Character, 4, 0},
      {"H_VON", db::FieldType::Character, 3, 0},   {"H_NACH", db::FieldType::Character, 3, 0},
      {"H_VIA", db::FieldType::Character, 3, 0},   {"H_ABFLGDAT", db::FieldType::Date, 8, 0},
      {"H_FLG_TAG", db::FieldType::Character, 2, 0}, {"BEMERKUNG", db::FieldType::Character, 40, 0},
      {"VK_PRS", db::FieldType::Numeric, 10, 2},   {"NETTO", db::FieldType::Numeric, 10, 2},
  };
  // The rest of a passenger line: return leg, prices, remarks.
  for (int i = 1; i <= 40; ++i) f.push_back({"X" + std::to_string(i), db::FieldType::Character, 8, 0});
  return f;
}

// Writes the table once per process, with raw records in one go.
const std::filesystem::path& table_dir() {
  static const std::filesystem::path dir = [] {
    const auto d = std::filesystem::temp_directory_path() / ("pelora_ui_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    const auto fields = pax_fields();
    db::DbfFile::create(d / "PL_2024.DBF", fields);
    std::unique_ptr<db::DbfFile> file;
    if (!db::DbfFile::open(d / "PL_2024.DBF", db::OpenMode::Exclusive, &file)) std::abort();
    std::vector<char> rec(file->record_length(), ' ');
    auto put = [&](int field, const std::string& value) {
      const db::FieldDesc& f = file->fields()[static_cast<std::size_t>(field)];
      const std::string v = text::padr(value, f.width);
      std::copy(v.begin(), v.end(), rec.begin() + f.offset);
    };
    const text::Date start = *text::Date::from_ymd(2024, 1, 1);
    for (int i = 1; i <= kRecords; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "PASSAGIER%06d", i);
      const text::Date day = start + (i % 300);
      put(0, text::str(i, 7, 0));
      put(1, text::to_dtos(day));
      put(2, "A" + std::to_string(10 + i % 10));  // one agency in ten
      put(3, "V01");
      put(4, name);
      put(5, "VORNAME");
      put(6, "LH");
      put(7, std::to_string(100 + i % 900));
      put(8, "FRA");
      put(9, "PMI");
      put(10, "   ");
      put(11, text::to_dtos(day + 7));
      put(12, text::weekday_code(day + 7));
      put(13, "");
      put(14, text::str(299.0 + i % 100, 10, 2));
      put(15, text::str(250.0, 10, 2));
      rec[0] = ' ';
      file->append(rec.data(), false);
    }
    return d;
  }();
  return dir;
}

struct Fixture {
  explicit Fixture(const char* filter)
      : backend(clock), console(backend, clock), areas(clock, db::ExprContext{&vars, &functions, nullptr}) {
    vars.bind("X_AGT", &agency);
    areas.set_search_path({table_dir()});
    if (!areas.use(1, "PL_2024", db::OpenMode::Shared)) std::abort();
    db::WorkArea& a = areas.area(1);
    if (*filter) a.set_filter(filter);
    a.go_top();
    a.skip(kRecords / 20);  // somewhere in the middle of what the filter shows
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

void redraw(benchmark::State& state, const char* filter) {
  Fixture f(filter);
  for (auto _ : state) {
    f.grid->refresh();
    benchmark::DoNotOptimize(f.console.screen());
  }
}

void BM_BrowseRedraw_FilterOneInTen(benchmark::State& state) { redraw(state, "AGT_CODE = X_AGT"); }
void BM_BrowseRedraw_NoFilter(benchmark::State& state) { redraw(state, ""); }
void BM_BrowseRedraw_FilterOneInThousand(benchmark::State& state) {
  redraw(state, "BCH_NR % 1000 = 7");
}

// Paging down and back up again: two page moves of 17 rows each.
void BM_BrowsePageDownUp_FilterOneInTen(benchmark::State& state) {
  Fixture f("AGT_CODE = X_AGT");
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
BENCHMARK(BM_BrowsePageDownUp_FilterOneInTen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ec;
  std::filesystem::remove_all(table_dir(), ec);
  return 0;
}
