// The backup of a data directory holding a 100,000-line passenger-list year
// (the catalogue's record, 2,354 bytes, with its seven indexes: about 260
// MB), against a plain copy of the same files. The backup takes every
// table's file lock, copies, reads each copy back, flushes the copies to
// disk and then renames; the plain copy only copies. Aim:
// the backup within 1.5 times the plain copy. "PlainCopySynced" flushes
// each plain copy to disk as well, for the cost of the disk alone;
// "BackupAfresh" is a backup with no earlier backup files to write over.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "office/backup.h"
#include "core/station.h"
#include "platform/console/console.h"
#include "platform/console/headless_backend.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "support/passenger_table.h"

namespace {

using namespace pelora;
namespace fs = std::filesystem;

constexpr std::uint32_t kRecords = 100000;

// A program root whose data directory holds the generated year (linked, not
// copied), and its empty backup directory.
struct Office {
  fs::path root;
  std::vector<std::string> names;
  Office() {
    const bench::PassengerTable& t = bench::passenger_table(kRecords);
    root = t.dir / "office";
    fs::create_directories(root / "PLRDAT");
    fs::create_directories(root / "PLRDAT.BAK");
    fs::create_directories(root / "PLAIN");
    for (const auto& e : fs::directory_iterator(t.dir)) {
      if (!e.is_regular_file()) continue;
      const fs::path to = root / "PLRDAT" / e.path().filename();
      if (!fs::exists(to)) fs::create_hard_link(e.path(), to);
      names.push_back(e.path().filename().string());
    }
  }
};

const Office& office() {
  static const Office o;
  return o;
}

// `reuse`: each backup writes over the files the one before replaced, as
// every backup but the first does. Without, those files are deleted (and
// the deletion flushed to disk) while the clock is stopped, so each backup
// makes its copies afresh, as the first one does.
void backup(benchmark::State& state, bool reuse) {
  const Office& o = office();
  sys::VirtualClock clock;
  console::HeadlessBackend backend(clock);
  console::Console con(backend, clock);
  core::Station st(con, clock, o.root);
  st.g.P_JAHR = "2024";
  const fs::path bak = o.root / "PLRDAT.BAK";
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    if (!reuse) {
      state.PauseTiming();
      for (const auto& e : fs::directory_iterator(bak))
        if (office::is_backup_scratch(e.path().filename().string())) fs::remove(e.path());
      const int fd = ::open(bak.c_str(), O_RDONLY | O_DIRECTORY);
      if (fd < 0 || ::syncfs(fd) != 0) std::abort();
      ::close(fd);
      state.ResumeTiming();
    }
    const office::FileOpResult r = office::backup_files(st, o.names);
    if (!r.ok()) state.SkipWithError(("backup refused: " + r.file).c_str());
  }
  for (const std::string& n : o.names) bytes += fs::file_size(o.root / "PLRDAT" / n);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_Backup(benchmark::State& state) { backup(state, true); }
void BM_BackupAfresh(benchmark::State& state) { backup(state, false); }

void plain_copy(benchmark::State& state, bool synced) {
  const Office& o = office();
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& n : o.names) {
      const fs::path to = o.root / "PLAIN" / n;
      fs::copy_file(o.root / "PLRDAT" / n, to, fs::copy_options::overwrite_existing);
      if (synced) {
        const int fd = ::open(to.c_str(), O_RDONLY);
        if (fd < 0 || ::fdatasync(fd) != 0) std::abort();
        ::close(fd);
      }
    }
  }
  for (const std::string& n : o.names) bytes += fs::file_size(o.root / "PLRDAT" / n);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_PlainCopy(benchmark::State& state) { plain_copy(state, false); }
void BM_PlainCopySynced(benchmark::State& state) { plain_copy(state, true); }

}  // namespace

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PlainCopySynced)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BackupAfresh)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
