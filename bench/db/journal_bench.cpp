// What the posting journal costs one posting: an invoice payment's writes
// (two passenger lines' paid flag in the 100,000-line list with its seven
// indexes, two rows appended to a cash book) written directly and passed
// through the durable commit point, or posted through the journal. The
// counter "durable_writes" is the number of flushes a posting waits for
// (the tables' and the journal's). And the look for postings that stopped
// stations left, which every table open makes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/db/durable.h"
#include "platform/db/journal.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_areas.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "support/passenger_table.h"

namespace {

namespace fs = std::filesystem;
using namespace pelora;

constexpr std::uint32_t kLines = 100000;

int g_durable_writes = 0;
void count_durable(db::CrashPoint p) {
  if (p == db::CrashPoint::Synced || p == db::CrashPoint::JournalWritten) ++g_durable_writes;
}

// A station with the passenger list (area 1) and a cash book (area 2) open.
struct PostingSession {
  PostingSession() : areas(clock, db::ExprContext{&vars, nullptr, nullptr}) {
    const bench::PassengerTable& t = bench::passenger_table(kLines);
    areas.set_search_path({t.dir});
    if (!areas.use(1, t.alias, db::OpenMode::Shared)) std::abort();
    for (const fs::path& ix : t.index_files)
      if (!areas.area(1).add_index(ix)) std::abort();
    const fs::path book = t.dir / "BOOK.DBF";
    if (!fs::exists(book))
      db::DbfFile::create(book, {{"ART", db::FieldType::Character, 40, 0},
                                 {"BETRAG", db::FieldType::Numeric, 10, 2},
                                 {"EINNAHME", db::FieldType::Numeric, 10, 2}});
    if (!areas.use(2, "BOOK", db::OpenMode::Shared)) std::abort();
    areas.area(1).set_order(0);
    areas.journal().place(t.dir / "JOURNAL", t.dir);
    areas.set_crash_hook(&count_durable);
  }
  sys::SystemClock clock;
  expr::Variables vars;
  db::WorkAreas areas;
};

// Arg 0: written directly, then the durable commit point (as before the
// journal); arg 1: posted through the journal.
void BM_InvoicePaymentPosting(benchmark::State& state) {
  PostingSession s;
  db::WorkArea& pl = s.areas.area(1);
  db::WorkArea& book = s.areas.area(2);
  const bool journal = state.range(0) != 0;
  // Other lines for each way: the list is shared by the runs of one
  // program, and the same lines set to the same flags would change nothing
  // in the second run.
  std::mt19937 rng(journal ? 11 : 7);
  g_durable_writes = 0;
  for (auto _ : state) {
    const std::uint32_t line = 1 + rng() % (kLines - 1);
    db::RecordLock l1(pl, line), l2(pl, line + 1);
    db::FileLock lb(book);
    if (!l1 || !l2 || !lb) std::abort();
    if (journal) {
      db::Intent in("payment");
      in.lock_record(pl, line);
      in.lock_record(pl, line + 1);
      in.lock_file(book);
      for (std::uint32_t r : {line, line + 1}) in.change(pl, r).set_text("BEZ_KND", rng() % 2 ? "+" : "-");
      for (int i = 0; i < 2; ++i) in.append(book).set_text("ART", "BCH-NR:1").set_num("EINNAHME", 617.40);
      s.areas.journal().post(in);
    } else {
      for (std::uint32_t r : {line, line + 1}) {
        pl.go_to(r);
        pl.set_text("BEZ_KND", rng() % 2 ? "+" : "-");
        pl.commit();
      }
      for (int i = 0; i < 2; ++i) {
        if (!book.append_blank()) std::abort();
        book.set_text("ART", "BCH-NR:1");
        book.set_num("EINNAHME", 617.40);
        book.commit();
      }
      db::durable_commit(s.areas);
    }
  }
  state.counters["durable_writes"] =
      benchmark::Counter(static_cast<double>(g_durable_writes) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InvoicePaymentPosting)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The journal files of `n` stations as an office has them after a while:
// every file claimed once (its byte in the map), one station posting now
// (its journal holds an intent, its lock held by the returned descriptor).
int office_journals(const fs::path& dir, int n) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  sys::SystemClock clock;
  expr::Variables vars;
  db::WorkAreas areas(clock, db::ExprContext{&vars, nullptr, nullptr});
  // A posting of nothing claims no file: the map is written as a claim
  // writes it.
  std::ofstream(dir / "PENDING.MAP") << std::string(static_cast<std::size_t>(n) + 1, '0');
  for (int i = 1; i <= n; ++i) std::ofstream(dir / (std::to_string(i) + ".JNL"));
  // The working station: its map byte set, its file holding an intent and
  // locked by it.
  {
    std::fstream map(dir / "PENDING.MAP", std::ios::in | std::ios::out | std::ios::binary);
    map.seekp(1);
    map.put('1');
  }
  std::ofstream(dir / "1.JNL") << "PELORA POSTING 1\nWHAT 41\nSUM 0\n";
  const int fd = ::open((dir / "1.JNL").c_str(), O_RDWR);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &fl) != 0) std::abort();
  return fd;
}

// The look for postings left in journals, with the journal files of `n`
// stations of which one is posting: the quick look through the map that
// every table open makes, or the look over every journal file of the folder
// that the login makes.
void look_for_left_postings(benchmark::State& state, bool every_file) {
  const fs::path dir = bench::passenger_table(kLines).dir / "LOOK";
  const int working = office_journals(dir, static_cast<int>(state.range(0)));
  sys::SystemClock clock;
  expr::Variables vars;
  db::WorkAreas areas(clock, db::ExprContext{&vars, nullptr, nullptr});
  areas.journal().place(dir, dir);
  for (auto _ : state) benchmark::DoNotOptimize(areas.journal().finish_left(db::WaitPolicy::once(), every_file));
  ::close(working);
}
void BM_LookForLeftPostings(benchmark::State& state) { look_for_left_postings(state, false); }
BENCHMARK(BM_LookForLeftPostings)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
void BM_LoginLookForLeftPostings(benchmark::State& state) { look_for_left_postings(state, true); }
BENCHMARK(BM_LoginLookForLeftPostings)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// What every lock a station takes costs on top: a record lock taken and
// given back with the look whether a posting left in a journal writes the
// record. Arg 0: no journal file at all; 32: the journal files of 32
// stations of which one is posting.
void BM_LookAtALock(benchmark::State& state) {
  PostingSession s;
  const fs::path dir = bench::passenger_table(kLines).dir / "LOOK";
  const int working = office_journals(dir, static_cast<int>(std::max<std::int64_t>(state.range(0), 1)));
  if (state.range(0) == 0) {
    ::close(working);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  s.areas.journal().place(dir, dir);
  db::WorkArea& book = s.areas.area(2);
  std::uint32_t r = 0;
  for (auto _ : state) {
    db::RecordLock lock(s.areas.area(1), 1 + (r++ % 1000));
    if (!lock) std::abort();
  }
  (void)book;
  if (state.range(0) != 0) ::close(working);
}
BENCHMARK(BM_LookAtALock)->Arg(0)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
