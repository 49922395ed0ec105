// The table store on the passenger list as the catalogue defines it: 264
// fields, 2,354 bytes per record, 100,000 records and its seven indexes.
// The table is generated once per process in a temporary directory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/db/durable.h"
#include "platform/db/work_areas.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "support/passenger_table.h"

namespace {

namespace fs = std::filesystem;
using namespace pelora;

constexpr std::uint32_t kRecords = 100000;

const char* const kAirlines[] = {"LH ", "TK ", "XQ ", "PC ", "AB ", "DE ", "X3 ", "4U "};
const char* const kAirports[] = {"FRA", "MUC", "DUS", "HAM", "STR", "CGN", "AYT", "IST",
                                 "ADB", "DLM", "BJV", "ESB", "SAW", "HAJ", "NUE", "BER"};

struct Gen {
  std::mt19937 rng{42};
  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  std::string name() { return bench::random_name(rng()); }
  std::string code(const char* const* list, int n) { return list[pick(n)]; }
};

const bench::PassengerTable& table() { return bench::passenger_table(kRecords); }

// One station with the passenger list open and its seven indexes.
struct Session {
  explicit Session(db::OpenMode mode = db::OpenMode::Shared, int indexes = 7)
      : areas(clock, db::ExprContext{&vars, nullptr, nullptr}) {
    const bench::PassengerTable& t = table();
    areas.set_search_path({t.dir});
    if (!areas.use(1, t.alias, mode)) std::abort();
    for (int i = 0; i < indexes; ++i)
      if (!a().add_index(t.index_files[static_cast<std::size_t>(i)])) std::abort();
  }
  db::WorkArea& a() { return areas.area(1); }
  sys::SystemClock clock;
  expr::Variables vars;
  db::WorkAreas areas;
};

// The process's own memory; pages of the table file mapped for reading
// are the shared page cache and do not count.
long rss_kb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
  return 0;
}


void BM_ReindexSeven(benchmark::State& state) {
  Session s(db::OpenMode::Exclusive);
  for (auto _ : state) s.a().reindex();
  state.SetItemsProcessed(state.iterations() * s.a().lastrec() * 7);
}
BENCHMARK(BM_ReindexSeven)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SeekBookingNumber(benchmark::State& state) {
  Session s;
  s.a().set_order(1);
  std::mt19937 rng(7);
  for (auto _ : state) {
    double n = 1 + rng() % (kRecords / 2);
    bool f = s.a().seek(expr::Value(n));
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_SeekBookingNumber)->Unit(benchmark::kMicrosecond);

void BM_SeekName(benchmark::State& state) {
  Session s;
  s.a().set_order(2);
  Gen g;
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back(g.name());
  std::size_t i = 0;
  for (auto _ : state) {
    bool f = s.a().seek(names[i++ % names.size()]);
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_SeekName)->Unit(benchmark::kMicrosecond);

void BM_SeekNameAndReadField(benchmark::State& state) {
  Session s;
  s.a().set_order(2);
  db::FieldRef vorname = s.a().field("VORNAME");
  Gen g;
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back(g.name());
  std::size_t i = 0;
  for (auto _ : state) {
    s.a().seek(names[i++ % names.size()]);
    benchmark::DoNotOptimize(s.a().text(vorname));
  }
}
BENCHMARK(BM_SeekNameAndReadField)->Unit(benchmark::kMicrosecond);

// skip(1) through a whole index order; arg 1 also reads a field of each
// record (which reads the record).
void BM_SkipIndexOrder(benchmark::State& state) {
  Session s;
  s.a().set_order(2);
  db::FieldRef name = s.a().field("NAME");
  std::uint64_t keys = 0;
  for (auto _ : state) {
    for (s.a().go_top(); !s.a().eof(); s.a().skip()) {
      if (state.range(0)) benchmark::DoNotOptimize(s.a().text(name));
      ++keys;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(keys));
}
BENCHMARK(BM_SkipIndexOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// A full scan in natural order with a filter of three conditions, one
// skip() per record shown. Arg 0: a selective filter (most records skipped
// inside one skip call); arg 1: a filter that shows nearly every record.
// The station keeps the table open, as it does while its user works on the
// list: the first pass, which maps the file in, is not timed (see
// BM_FullScanFilterFreshOpen for it).
void BM_FullScanFilter(benchmark::State& state) {
  Session s;
  s.a().set_order(0);
  double x_min = state.range(0) ? 0 : 990;
  std::string x_von = "XXX";
  expr::Binding b1 = s.vars.bind_scoped("X_MIN", &x_min);
  expr::Binding b2 = s.vars.bind_scoped("X_VON", &x_von);
  s.a().set_filter("VK_PRS >= X_MIN .and. H_VON # X_VON .and. BCH_NR > 0");
  long rss0 = rss_kb(), rss_max = rss0;
  for (s.a().go_top(); !s.a().eof(); s.a().skip()) {
  }
  std::uint64_t records = 0, shown = 0;
  for (auto _ : state) {
    for (s.a().go_top(); !s.a().eof(); s.a().skip()) {
      ++shown;
      if ((shown & 1023) == 0) rss_max = std::max(rss_max, rss_kb());
    }
    records += s.a().lastrec();
  }
  rss_max = std::max(rss_max, rss_kb());
  state.SetItemsProcessed(static_cast<std::int64_t>(records));
  state.counters["shown"] = static_cast<double>(shown) / static_cast<double>(state.iterations());
  state.counters["rss_growth_MB"] = static_cast<double>(rss_max - rss0) / 1024.0;
}
BENCHMARK(BM_FullScanFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same scan with the nearly-all filter right after opening the table,
// the open included.
void BM_FullScanFilterFreshOpen(benchmark::State& state) {
  std::uint64_t records = 0;
  for (auto _ : state) {
    Session s(db::OpenMode::Shared, 0);
    double x_min = 0;
    std::string x_von = "XXX";
    expr::Binding b1 = s.vars.bind_scoped("X_MIN", &x_min);
    expr::Binding b2 = s.vars.bind_scoped("X_VON", &x_von);
    s.a().set_filter("VK_PRS >= X_MIN .and. H_VON # X_VON .and. BCH_NR > 0");
    for (s.a().go_top(); !s.a().eof(); s.a().skip()) {
    }
    records += s.a().lastrec();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(records));
}
BENCHMARK(BM_FullScanFilterFreshOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same pass as a station makes it on its second and later entries into
// a screen: the main menu closes every table between two entries, so each
// pass opens the table again (in the same station). The station's first
// entry is not timed.
void BM_FullScanFilterReopen(benchmark::State& state) {
  Session s(db::OpenMode::Shared, 0);
  double x_min = 0;
  std::string x_von = "XXX";
  expr::Binding b1 = s.vars.bind_scoped("X_MIN", &x_min);
  expr::Binding b2 = s.vars.bind_scoped("X_VON", &x_von);
  const bench::PassengerTable& t = table();
  auto pass = [&] {
    if (!s.areas.use(1, t.alias, db::OpenMode::Shared)) std::abort();
    s.a().set_filter("VK_PRS >= X_MIN .and. H_VON # X_VON .and. BCH_NR > 0");
    for (s.a().go_top(); !s.a().eof(); s.a().skip()) {
    }
    std::uint32_t n = s.a().lastrec();
    s.areas.close(1);
    return n;
  };
  s.areas.close(1);
  pass();
  std::uint64_t records = 0;
  for (auto _ : state) records += pass();
  state.SetItemsProcessed(static_cast<std::int64_t>(records));
}
BENCHMARK(BM_FullScanFilterReopen)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same scan with count(), one pass over the whole table in record
// order. The table is kept open; its first pass, which maps the file in,
// is not timed (BM_CountFreshOpen times it).
void BM_CountWithCondition(benchmark::State& state) {
  Session s;
  s.a().set_order(0);
  benchmark::DoNotOptimize(s.a().count("VK_PRS >= 990 .and. 'FRA' $ H_VON .and. BCH_NR > 0"));
  std::uint64_t records = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.a().count("VK_PRS >= 990 .and. 'FRA' $ H_VON .and. BCH_NR > 0"));
    records += s.a().lastrec();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(records));
}
BENCHMARK(BM_CountWithCondition)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same count as a station's first pass over the table: opened in a new
// station (no view of the file kept yet), the open included.
void BM_CountFreshOpen(benchmark::State& state) {
  std::uint64_t records = 0;
  for (auto _ : state) {
    Session s(db::OpenMode::Shared, 0);
    benchmark::DoNotOptimize(s.a().count("VK_PRS >= 990 .and. 'FRA' $ H_VON .and. BCH_NR > 0"));
    records += s.a().lastrec();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(records));
}
BENCHMARK(BM_CountFreshOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// A business step's save: one booking line changed (its name, so one of
// the seven indexes changes too) under its record lock. Arg 1: followed by
// the durable commit point, as a step that says "saved" does; the
// difference to arg 0 is the cost of one durable commit.
void BM_ChangeAndDurableCommit(benchmark::State& state) {
  Session s;
  db::WorkArea& a = s.a();
  a.set_order(0);
  db::FieldRef name = a.field("NAME");
  Gen g;
  const bool durable = state.range(0) != 0;
  for (auto _ : state) {
    a.go_to(1 + static_cast<std::uint32_t>(g.pick(static_cast<int>(kRecords))));
    if (!a.rlock()) std::abort();
    a.set_text(name, g.name());
    a.unlock();
    if (durable) db::durable_commit(s.areas);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChangeAndDurableCommit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(300);

// Last, as it grows the table.
// Args: how many of the seven indexes are attached (7 is the real case),
// and whether the appends run under the file lock.
void BM_AppendWithSevenIndexes(benchmark::State& state) {
  Session s(db::OpenMode::Shared, static_cast<int>(state.range(0)));
  db::WorkArea& a = s.a();
  db::FieldRef bch = a.field("BCH_NR"), name = a.field("NAME"), vorname = a.field("VORNAME"),
               etix = a.field("E_TIX_NR"), ver = a.field("VER_BCH_NR"), opt = a.field("OPTION"),
               hdat = a.field("H_ABFLGDAT"), hcode = a.field("H_FLG_CODE"),
               hnr = a.field("H_FLG_NR"), hvon = a.field("H_VON"), hnach = a.field("H_NACH"),
               rdat = a.field("R_ABFLGDAT"), rcode = a.field("R_FLG_CODE"),
               rnr = a.field("R_FLG_NR"), rvon = a.field("R_VON"), rnach = a.field("R_NACH"),
               n0 = a.field("VK_PRS"), n1 = a.field("NETTO");
  Gen g;
  std::uint32_t nr = 900000;
  // Arg 2 = 1: under the file lock, as bookings are appended; 2: under the
  // file lock with bulk appends, as imports and exports append.
  bool under_flock = state.range(1) != 0;
  if (under_flock && !a.flock()) std::abort();
  if (state.range(1) == 2) a.begin_bulk_appends();
  for (auto _ : state) {
    if (!a.append_blank()) std::abort();
    a.set_num(bch, ++nr);
    a.set_text(name, g.name());
    a.set_text(vorname, g.name());
    a.set_text(etix, std::to_string(2352000000000ULL + nr));
    a.set_text(ver, std::to_string(nr) + "B");
    a.set_date(opt, text::Date::from_day_number(2460000 + g.pick(300)));
    a.set_date(hdat, text::Date::from_day_number(2460000 + g.pick(300)));
    a.set_text(hcode, g.code(kAirlines, 8));
    a.set_text(hnr, "1234");
    a.set_text(hvon, g.code(kAirports, 16));
    a.set_text(hnach, g.code(kAirports, 16));
    a.set_date(rdat, text::Date::from_day_number(2460000 + g.pick(300)));
    a.set_text(rcode, g.code(kAirlines, 8));
    a.set_text(rnr, "4321");
    a.set_text(rvon, g.code(kAirports, 16));
    a.set_text(rnach, g.code(kAirports, 16));
    a.set_num(n0, 123.45);
    a.set_num(n1, 67.5);
    if (under_flock) {
      a.commit();
    } else {
      a.unlock();
    }
  }
  a.end_bulk_appends();
  a.unlock();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendWithSevenIndexes)->Args({7, 0})->Args({7, 1})->Args({7, 2})->Args({0, 0})->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
