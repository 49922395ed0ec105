// The transfer of an imported airline file (aim: 20,000 lines under 0.5 s):
// a work table of 20,000 lines, two per operator booking, moved into a
// passenger list of 20,000 lines with its seven indexes: numbers drawn
// under the file lock and flushed, each line appended and marked, then the
// durable commit point. The list and the work table are made afresh, with
// the clock stopped, before each run, and put on disk first. The work table
// has no index in the first benchmark, the review's seven in the second.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bookings/commit.h"
#include "platform/db/durable.h"
#include "platform/db/table_ops.h"
#include "platform/db/work_areas.h"
#include "platform/expr/variables.h"
#include "platform/sys/checked_copy.h"
#include "platform/sys/clock.h"
#include "support/passenger_table.h"

namespace {

using namespace pelora;
namespace fs = std::filesystem;

constexpr int kLines = 20000;

// With search_indexes, the work table carries the list's seven indexes, as
// it does in the review (its search seeks by them), so that every number
// written moves a key there too.
void transfer(benchmark::State& state, bool search_indexes) {
  const bench::PassengerTable& t = bench::passenger_table(20000);
  const fs::path dir = t.dir / "transfer";
  sys::SystemClock clock;
  expr::Variables vars;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const fs::directory_entry& e : fs::directory_iterator(t.dir))
      if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
    db::WorkAreas areas(clock, db::ExprContext{&vars, nullptr, nullptr});
    areas.set_search_path({dir});
    if (!areas.use(1, t.alias, db::OpenMode::Shared)) {
      state.SkipWithError("list");
      return;
    }
    for (const fs::path& ix : t.index_files) areas.area(1).add_index(dir / ix.filename());
    db::copy_structure(areas.area(1), dir / "BCHX_1.DBF");
    if (!areas.use(2, "BCHX_1", db::OpenMode::Shared)) {
      state.SkipWithError("work table");
      return;
    }
    db::WorkArea& work = areas.area(2);
    for (int i = 0; i < kLines; ++i) {
      work.append_blank();
      work.set_text("BCH_ART", "S");
      work.set_text("VER_BCH_NR", "PX" + std::to_string(i / 2));
      work.set_text("NAME", bench::random_name(static_cast<std::uint32_t>(i)));
      work.set_text("AMS_BEM", "261214.PGS");
      work.set_num("VK_PRS", 260);
      work.commit();
      work.unlock();
    }
    if (search_indexes) {
      std::vector<db::WorkArea::NewIndex> specs;
      for (int k = 1; k <= areas.area(1).index_count(); ++k)
        specs.push_back({dir / ("BCHX_1_" + std::to_string(k) + ".NTX"), areas.area(1).index_info(k).key_expr});
      work.create_indexes(specs);
      work.set_order(0);
    }
    // As after a real import: the list has long been on disk and the import
    // ends with the work table's durable commit, so the transfer writes
    // only its own changes.
    db::durable_commit(areas);
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
      if (e.is_regular_file() && sys::sync_file(e.path())) state.SkipWithError("sync");
    state.ResumeTiming();
    const bookings::CommitResult r = bookings::transfer_work_lines(areas.area(1), work, db::WaitPolicy::once());
    if (r.appended != kLines) state.SkipWithError("not every line transferred");
    state.PauseTiming();
    areas.close_all();
    state.ResumeTiming();
  }
  fs::remove_all(dir);
}
void BM_Transfer20000(benchmark::State& state) { transfer(state, false); }
void BM_Transfer20000SearchIndexed(benchmark::State& state) { transfer(state, true); }
BENCHMARK(BM_Transfer20000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Transfer20000SearchIndexed)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
