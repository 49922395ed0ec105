// The two changes of the dated-flight screens that touch booked passengers:
// a time change of one dated flight over a 100,000-line passenger list (a
// year of 20 daily flights with about 14 passengers each), and the mass
// change of 500 passenger lines from one dated flight to another.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "platform/db/dbf_file.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "products/dated_flights.h"
#include "products/flight_change.h"
#include "products/flight_keys.h"

namespace {

namespace fs = std::filesystem;
using namespace pelora;

// 1 January 2026, day 0 of every date below.
text::Date day0() { return *text::Date::from_ymd(2026, 1, 1); }
// Slot n of a day is flight XQ 800 + n from DUS to AYT; flight(3) is XQ 803.
products::FlightId flight(int n) { return {"XQ", std::to_string(800 + n), "DUS", "AYT", ""}; }

// 6 is the length of "<year>". A name without the placeholder comes back unchanged.
std::string with_year(std::string_view name) {
  std::string s(name);
  const std::size_t at = s.find("<year>");
  if (at != std::string::npos) s.replace(at, 6, "2026");
  return s;
}

// A data directory with FLGKONT, FLGKONTA and PL_2026 and their indexes.
struct Year {
  // The directory is named by process id and emptied first. Each table is created from its
  // catalogue definition, filled while open exclusively, indexed over the full data, then reopened
  // shared with those indexes. Areas 1, 2 and 3 follow the loop order, as flights(), allotments()
  // and pl() expect.
  Year(int flights_per_day, int lines_per_flight, int lines)
      : dir(fs::temp_directory_path() / ("pelora_change_" + std::to_string(::getpid()))),
        areas(clock, db::ExprContext{&vars, &functions, nullptr}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    areas.set_search_path({dir});
    int area = 1;
    // FLGKONTA is created and indexed but gets no records.
    for (std::string_view name : {"FLGKONT", "FLGKONTA", "PL_"}) {
      const core::TableDef* t = core::find_table(name);
      const std::string file = with_year(t->file);
      db::DbfFile::create(dir / (file + ".DBF"), core::to_field_specs(t->fields));
      areas.use(area, file, db::OpenMode::Exclusive);
      std::vector<std::string> indexes;
      for (const core::IndexDef& ix : t->indexes) indexes.push_back(with_year(ix.file));
      if (name == "PL_") fill_lines(areas.area(area), flights_per_day, lines_per_flight, lines);
      if (name == "FLGKONT") fill_flights(areas.area(area), flights_per_day);
      for (std::size_t i = 0; i < indexes.size(); ++i)
        areas.area(area).create_index(dir / (indexes[i] + ".NTX"), t->indexes[i].key);
      areas.close(area);
      areas.use(area, file, db::OpenMode::Shared);
      areas.set_index(area, indexes);
      ++area;
    }
  }
  // The tables are closed before their files are removed.
  ~Year() {
    areas.close_all();
    fs::remove_all(dir);
  }
  db::WorkArea& flights() { return areas.area(1); }
  db::WorkArea& allotments() { return areas.area(2); }
  db::WorkArea& pl() { return areas.area(3); }

  // 365 days, each with per_day flights, all leaving at 6.45 with 1000 seats each way.
  static void fill_flights(db::WorkArea& a, int per_day) {
    for (int d = 0; d < 365; ++d)
      for (int n = 0; n < per_day; ++n) {
        a.append_blank();
        const products::FlightId id = flight(n);
        a.set_text("FLG_CODE", id.code);
        a.set_text("FLG_NR", id.nr);
        a.set_text("VON", id.von);
        a.set_text("NACH", id.nach);
        a.set_date("G_DAT", day0() + d);
        a.set_num("ABFLUG", 6.45);
        a.set_num("KONT_G", 1000);
        a.set_num("KONT_R", 1000);
      }
    a.commit();
  }
  // Line i flies slot i % per_day on day (i / (per_day × per_flight)) % 365. With 20 and 14, a day
  // holds 280 lines, so 100000 lines fill days 0 to 357.
  static void fill_lines(db::WorkArea& a, int per_day, int per_flight, int lines) {
    for (int i = 0; i < lines; ++i) {
      a.append_blank();
      const products::FlightId id = flight(i % per_day);
      a.set_num("BCH_NR", 1000 + i);
      a.set_text("SEX", "MR");
      a.set_text("NAME", "PASSAGIER");
      a.set_text("H_FLG_CODE", id.code);
      a.set_text("H_FLG_NR", id.nr);
      a.set_text("H_VON", id.von);
      a.set_text("H_NACH", id.nach);
      a.set_date("H_ABFLGDAT", day0() + (i / (per_day * per_flight)) % 365);
      a.set_num("H_ABFLUG", 6.45);
    }
    a.commit();
  }

  fs::path dir;
  sys::SystemClock clock;
  expr::Variables vars;
  expr::Functions functions;
  // Declared after clock, vars and functions, so those already exist when the constructor hands
  // them to areas.
  db::WorkAreas areas;
};

void BM_TimeChangeOverAYearOf100000Lines(benchmark::State& state) {
  // The record of XQ 803 on day 100.
  Year y(20, 14, 100000);
  db::WorkArea& f = y.flights();
  f.seek(products::flight_key(day0() + 100, flight(3)), db::SeekMode::Exact);
  const std::uint32_t recno = f.recno();
  // The departure alternates between 7.00 and 7.15, and both differ from the 6.45 stored at the
  // start, so every iteration is a real change.
  double abflug = 7.00;
  int lines = 0;
  for (auto _ : state) {
    const products::TimeChangeResult r = products::change_flight_times(
        f, recno, y.pl(), &y.allotments(), abflug, 11.00, db::WaitPolicy::once());
    lines = r.lines;
    abflug = abflug == 7.00 ? 7.15 : 7.00;
  }
  state.counters["lines_changed"] = lines;
}
BENCHMARK(BM_TimeChangeOverAYearOf100000Lines)->Unit(benchmark::kMillisecond);

void BM_MassChangeOf500Lines(benchmark::State& state) {
  // One flight a day: 500 lines on each of the first days.
  Year y(1, 500, 1000);
  std::vector<std::uint32_t> lines(500);
  for (std::uint32_t i = 0; i < 500; ++i) lines[i] = i + 1;  // all on 1 January
  products::MassChange to_second, back;
  to_second.leg = back.leg = 'H';
  y.flights().seek(products::flight_key(day0() + 1, flight(0)), db::SeekMode::Exact);
  to_second.target = products::target_of(y.flights());
  y.flights().seek(products::flight_key(day0(), flight(0)), db::SeekMode::Exact);
  back.target = products::target_of(y.flights());
  // Moving forth and back in turns means each iteration moves the 500 lines from the flight they
  // are actually on.
  bool forth = true;
  int moved = 0;
  for (auto _ : state) {
    const products::MassChangeResult r = products::change_flights(
        y.pl(), y.flights(), lines, forth ? to_second : back, db::WaitPolicy::once());
    moved = r.moved;
    forth = !forth;
  }
  state.counters["lines_moved"] = moved;
}
BENCHMARK(BM_MassChangeOf500Lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
