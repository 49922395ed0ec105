// The F6 passenger counts over a 100,000-line year (the catalogue's record,
// 2,354 bytes): the whole year in natural order without a filter, and
// through the filter form's filter for one agency (one line in ten). One
// iteration is one count of the year (aim: under 30 ms).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/form_vars.h"
#include "passengerlist/browse.h"
#include "passengerlist/passengerlist.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "support/passenger_table.h"

namespace {

using namespace pelora;

constexpr std::uint32_t kRecords = 100000;

// The generated year, as a station finds a year it did not just write
// itself: read back from the disk once, then counted from the page cache.
// Its pages as this process wrote them (record by record) take about four
// times as long to read as pages the kernel read ahead from the disk, which
// would make the cache's state, not the count, what is measured.
const bench::PassengerTable& year_as_read_back() {
  const bench::PassengerTable& t = bench::passenger_table(kRecords);
  const std::string file = (t.dir / (t.alias + ".DBF")).string();
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0 || ::fdatasync(fd) != 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) std::abort();
  std::vector<char> block(1 << 20);
  while (::read(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
  return t;
}

void count(benchmark::State& state, bool filtered) {
  sys::VirtualClock clock;
  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas(clock, db::ExprContext{&vars, &functions, nullptr});
  const bench::PassengerTable& t = year_as_read_back();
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

  int lines = 0;
  for (auto _ : state) {
    const passengerlist::PassengerTally tally = passengerlist::count_passengers(pl);
    lines = tally.counts.adults_and_children(passengerlist::PaxCount::G);
    benchmark::DoNotOptimize(tally);
  }
  state.counters["lines"] = lines;
}

// The floor: the same pass over the year with nothing done per line.
void BM_PassengerYearScanOnly(benchmark::State& state) {
  sys::VirtualClock clock;
  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas(clock, db::ExprContext{&vars, &functions, nullptr});
  const bench::PassengerTable& t = year_as_read_back();
  areas.set_search_path({t.dir});
  if (!areas.use(1, t.alias, db::OpenMode::Shared)) std::abort();
  db::WorkArea& pl = areas.area(1);
  for (auto _ : state) {
    std::uint32_t n = 0;
    pl.scan([&](const char*, std::uint32_t) {
      ++n;
      return true;
    });
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_PassengerYearScanOnly)->Unit(benchmark::kMillisecond);

void BM_PassengerCounts_NoFilter(benchmark::State& state) { count(state, false); }
void BM_PassengerCounts_OneAgency(benchmark::State& state) { count(state, true); }

BENCHMARK(BM_PassengerCounts_NoFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassengerCounts_OneAgency)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
