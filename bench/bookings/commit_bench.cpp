// Booking commits under contention: four stations (processes) commit
// bookings of two lines each at the same time into a passenger list of
// 20,000 lines with its seven indexes; every commit draws its number under
// the list's file lock, appends both lines and passes the durable commit
// point. Reports the commits per second of the whole run.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bookings/commit.h"
#include "platform/db/table_ops.h"
#include "platform/db/work_areas.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "support/passenger_table.h"

namespace {

using namespace pelora;

constexpr int kStations = 4;
constexpr int kBookingsPerStation = 50;

// One station: its own work table, a booking after another.
int station(int n) {
  sys::SystemClock clock;
  expr::Variables vars;
  db::WorkAreas areas(clock, db::ExprContext{&vars, nullptr, nullptr});
  const bench::PassengerTable& t = bench::passenger_table(20000);
  areas.set_search_path({t.dir});
  if (!areas.use(1, t.alias, db::OpenMode::Shared)) return 1;
  for (const auto& ix : t.index_files)
    if (!areas.area(1).add_index(ix)) return 2;
  const auto work_file = t.dir / ("BCHX_" + std::to_string(n) + ".DBF");
  for (int b = 0; b < kBookingsPerStation; ++b) {
    areas.close(2);
    db::copy_structure(areas.area(1), work_file);
    if (const db::OpenResult o = areas.use(2, "BCHX_" + std::to_string(n), db::OpenMode::Shared); !o) {
      std::fprintf(stderr, "work table: %s\n", o.message.c_str());
      return 3;
    }
    db::WorkArea& work = areas.area(2);
    for (int l = 0; l < 2; ++l) {
      if (!work.append_blank()) return 4;
      work.set_text("NAME", bench::random_name(static_cast<std::uint32_t>(n * 100000 + b * 2 + l)));
      work.set_text("SEX", "MR");
      work.commit();
      work.unlock();
    }
    const auto r = bookings::commit_work_table(areas.area(1), work, db::WaitPolicy{db::WaitPolicy::kForever, 2, {}});
    if (r.status != bookings::CommitStatus::Stored) return 5;
  }
  return 0;
}

void BM_CommitFourStations(benchmark::State& state) {
  bench::passenger_table(20000);  // made before the fork, shared by all
  double commits = 0, seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pids[kStations];
    for (int i = 0; i < kStations; ++i) {
      pids[i] = fork();
      if (pids[i] == 0) _exit(station(i + 1));
    }
    bool ok = true;
    for (pid_t p : pids) {
      int status = 0;
      waitpid(p, &status, 0);
      ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "station: status %d\n", status);
    }
    if (!ok) state.SkipWithError("a station failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    commits += kStations * kBookingsPerStation;
  }
  state.counters["commits_per_s"] = commits / seconds;
}
BENCHMARK(BM_CommitFourStations)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
