// The passenger list with its seven indexes under stations killed at any
// moment of a booking, a change, a delete mark, a pack, a zap or a
// reindex: after the next open every index agrees with the table (checked
// by reading the index files directly), no committed booking is lost, no
// blank line is left, and no booking number is drawn twice.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/booking_number.h"
#include "core/catalogue.h"
#include "platform/db/dbf_file.h"
#include "platform/db/ntx.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "platform/text/strings.h"
#include "support/index_check.h"
#include "support/temp_dir.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;

const char* const kIndexFiles[] = {"PL_B2026", "PL_N2026", "PL_T2026", "PL_H2026",
                                   "PL_R2026", "PL_V2026", "PL_O2026"};

struct CrashStore {
  explicit CrashStore(const fs::path& dir) : areas(clock, db::ExprContext{&vars, &functions, nullptr}) {
    areas.set_search_path({dir});
  }
  sys::VirtualClock clock;
  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas;

  // The passenger list with its seven indexes; nullptr when it cannot be
  // opened (the reason is in *why).
  db::WorkArea* open(db::OpenMode mode, std::string* why = nullptr) {
    db::OpenResult r = areas.use(1, "PL_2026", mode, "PL");
    if (r) r = areas.set_index(1, {std::begin(kIndexFiles), std::end(kIndexFiles)});
    if (!r) {
      if (why) *why = r.message;
      return nullptr;
    }
    return &areas.area(1);
  }
};

void make_pl_with_indexes(const fs::path& dir) {
  const TableDef* pl = find_table("PL_");
  db::DbfFile::create(dir / "PL_2026.DBF", to_field_specs(pl->fields));
  CrashStore s(dir);
  ASSERT_TRUE(s.areas.use(1, "PL_2026", db::OpenMode::Exclusive));
  for (std::size_t i = 0; i < 7; ++i)
    s.areas.area(1).create_index(dir / (std::string(kIndexFiles[i]) + ".NTX"), pl->indexes[i].key);
}

// What the stations were told by the killed one, through a pipe.
struct Note {
  char what;        // see Worker
  std::int64_t nr;  // booking number where there is one
};

// Kills this process at the n-th step of a commit, pack or zap.
int g_kill_countdown = 0;
void count_down() {
  if (g_kill_countdown > 0 && --g_kill_countdown == 0) ::raise(SIGKILL);
}
void count_down_at(db::CrashPoint) { count_down(); }

// One station doing the passenger list's writes in a loop until killed.
// It tells the parent what it finished: 'C' booking committed, 'd' a line
// about to get its delete mark, 'P'/'p' before/after a pack, 'Z'/'z'
// before/after a zap.
class Worker {
 public:
  Worker(const fs::path& dir, int out, unsigned seed) : dir_(dir), out_(out), rng_(seed), s_(dir) {}

  [[noreturn]] void run() {
    open(db::OpenMode::Shared);
    for (;;) {
      const int op = pick(100);
      if (op < 50) book();
      else if (op < 55) bulk_book();
      else if (op < 75) change();
      else if (op < 87) mark_deleted();
      else if (op < 92) whole_table(op < 90 ? 'P' : 'Z');
      else reindex();
    }
  }

 private:
  void open(db::OpenMode mode) {
    pl_ = s_.open(mode);
    if (pl_ == nullptr) ::_exit(3);
    pl_->set_crash_hook(&count_down_at);
    pl_->set_append_pause_hook(&count_down);
  }
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  void tell(char what, std::int64_t nr = 0) {
    const Note n{what, nr};
    if (::write(out_, &n, sizeof n) != sizeof n) ::_exit(4);
  }
  std::string word() {
    static const char* const kSyll[] = {"MEI", "ER", "SCHU", "LZ", "BAU", "AB", "EL", "KOCH"};
    std::string w;
    for (int i = 0, k = 1 + pick(3); i < k; ++i) w += kSyll[pick(8)];
    return w;
  }
  void fill(std::int64_t nr) {
    pl_->set_text("NAME", word());
    pl_->set_text("VORNAME", word());
    pl_->set_text("E_TIX_NR", std::to_string(2352000000 + nr * 7 % 1000));
    pl_->set_text("VER_BCH_NR", std::to_string(pick(50)));
    pl_->set_date("OPTION", text::Date::from_day_number(2460000 + pick(30)));
    pl_->set_date("H_ABFLGDAT", text::Date::from_day_number(2460000 + pick(30)));
    pl_->set_text("H_FLG_CODE", pick(2) ? "LH" : "TK");
    pl_->set_date("R_ABFLGDAT", text::Date::from_day_number(2460040 + pick(30)));
  }
  void book() {
    const auto nr = draw_booking_number(*pl_, 0);
    if (!nr) ::_exit(5);
    if (!pl_->append_blank()) ::_exit(6);
    pl_->set_num("BCH_NR", static_cast<double>(nr.number()));
    fill(nr.number());
    pl_->commit();
    tell('C', nr.number());
    pl_->unlock();
  }
  // A run of lines with consecutive numbers in bulk appends (as an import
  // moves its lines in); told once all of them are written.
  void bulk_book() {
    const auto nr = draw_booking_number(*pl_, 0);
    if (!nr) ::_exit(5);
    const int n = 1 + pick(1200);
    {
      db::BulkAppends bulk(*pl_);
      for (int i = 0; i < n; ++i) {
        if (!pl_->append_blank()) ::_exit(6);
        pl_->set_num("BCH_NR", static_cast<double>(nr.number() + i));
        fill(nr.number() + i);
      }
      bulk.finish();
    }
    for (int i = 0; i < n; ++i) tell('C', nr.number() + i);
    pl_->unlock();
  }
  // A random line other than the one with the highest number (so that a
  // pack never lets a number come round again).
  bool to_random_line() {
    const std::uint32_t n = pl_->lastrec();
    if (n < 2) return false;
    pl_->set_order(1);
    pl_->go_bottom();
    const std::uint32_t top = pl_->recno();
    pl_->set_order(0);
    std::uint32_t r = 1 + static_cast<std::uint32_t>(pick(static_cast<int>(n)));
    if (r == top) r = r == 1 ? 2 : r - 1;
    pl_->go_to(r);
    return !pl_->eof() && pl_->rlock();
  }
  void change() {
    if (!to_random_line()) return;
    pl_->set_text("NAME", word());
    pl_->set_text("E_TIX_NR", std::to_string(2352000000 + pick(1000)));
    pl_->set_date("OPTION", text::Date::from_day_number(2460000 + pick(30)));
    pl_->unlock();
  }
  void mark_deleted() {
    if (!to_random_line()) return;
    tell('d', std::llround(pl_->num("BCH_NR")));
    pl_->delete_record();
    pl_->unlock();
  }
  void whole_table(char what) {
    s_.areas.close(1);
    open(db::OpenMode::Exclusive);
    tell(what);
    if (what == 'P') pl_->pack();
    else pl_->zap();
    tell(static_cast<char>(what + ('a' - 'A')));
    s_.areas.close(1);
    open(db::OpenMode::Shared);
  }
  void reindex() {
    if (!pl_->flock()) ::_exit(7);
    pl_->reindex();
    pl_->unlock();
  }

  fs::path dir_;
  int out_;
  std::mt19937 rng_;
  CrashStore s_;
  db::WorkArea* pl_ = nullptr;
};

// What the parent knows of the bookings since the last zap.
struct Model {
  std::set<std::int64_t> committed;   // must be there
  std::set<std::int64_t> maybe_gone;  // a delete mark was under way
  std::int64_t last_drawn = 0;
  bool zap_under_way = false;
  int repeated_draws = 0;

  void take(const Note& n) {
    switch (n.what) {
      case 'C':
        if (n.nr <= last_drawn) ++repeated_draws;
        last_drawn = n.nr;
        committed.insert(n.nr);
        break;
      case 'd': maybe_gone.insert(n.nr); break;
      case 'Z': zap_under_way = true; break;
      case 'z': *this = Model{}; break;
      default: break;
    }
  }
};

// Checks the list after a kill; returns the problems found.
std::string check_after_kill(const fs::path& dir, Model& m) {
  CrashStore s(dir);
  std::string why;
  db::WorkArea* pl = s.open(db::OpenMode::Shared, &why);
  if (pl == nullptr) return "open failed: " + why;
  if (m.zap_under_way) {
    if (pl->lastrec() == 0) m = Model{};
    m.zap_under_way = false;
  }
  std::string out = pelora::testing::index_disagreement(*pl);
  std::set<std::int64_t> seen;
  pl->set_order(0);
  for (pl->go_top(); !pl->eof(); pl->skip()) {
    const auto nr = std::llround(pl->num("BCH_NR"));
    if (nr == 0) out += "blank line at record " + std::to_string(pl->recno()) + "\n";
    else if (!seen.insert(nr).second) out += "booking number " + std::to_string(nr) + " twice\n";
  }
  for (std::int64_t nr : m.committed)
    if (!seen.count(nr) && !m.maybe_gone.count(nr))
      out += "committed booking " + std::to_string(nr) + " lost\n";
  if (m.repeated_draws > 0) out += std::to_string(m.repeated_draws) + " numbers drawn again\n";
  return out;
}

struct Child {
  pid_t pid;
  int fd;
};

// Starts a worker; with `kill_at` > 0 it kills itself at that step.
Child start_worker(const fs::path& dir, unsigned seed, int kill_at) {
  int p[2];
  EXPECT_EQ(::pipe(p), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    g_kill_countdown = kill_at;
    Worker(dir, p[1], seed).run();
  }
  ::close(p[1]);
  return {pid, p[0]};
}

// Reads what the child said until it is gone.
void drain(Child c, Model& m) {
  Note n{};
  while (::read(c.fd, &n, sizeof n) == sizeof n) m.take(n);
  ::close(c.fd);
}

// Runs `rounds` kills at random points; returns the number of rounds that
// found a problem, and prints the first few.
int kill_loop(int rounds, unsigned seed) {
  pelora::testing::TempDir dir;
  make_pl_with_indexes(dir.path());
  std::mt19937 rng(seed);
  Model m;
  int bad = 0;
  for (int round = 0; round < rounds; ++round) {
    // Half of the kills land exactly on a step of a commit, pack or zap;
    // the others at a random instant.
    const bool at_step = round % 2 == 0;
    Child c = start_worker(dir.path(), rng(), at_step ? 1 + static_cast<int>(rng() % 60) : 0);
    if (!at_step) {
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 6000));
      ::kill(c.pid, SIGKILL);
    }
    // A step kill that has not come yet after a while is made a timed one.
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (::waitpid(c.pid, &status, WNOHANG) == c.pid) {
        if (!WIFSIGNALED(status)) ADD_FAILURE() << "worker ended with " << status;
        c.pid = 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (c.pid != 0) {
      ::kill(c.pid, SIGKILL);
      ::waitpid(c.pid, nullptr, 0);
    }
    drain(c, m);
    const std::string problems = check_after_kill(dir.path(), m);
    if (!problems.empty()) {
      if (++bad <= 5) ADD_FAILURE() << "round " << round << ":\n" << problems;
      m.repeated_draws = 0;
    }
  }
  return bad;
}

TEST(StoreCrash, KillLoopLeavesIndexesThatAgreeAndNumbersThatNeverRepeat) {
  const char* env = std::getenv("PELORA_KILL_ROUNDS");
  const int rounds = env != nullptr ? std::atoi(env) : 300;
  const unsigned seed = std::getenv("PELORA_KILL_SEED") ? static_cast<unsigned>(std::atoi(std::getenv("PELORA_KILL_SEED"))) : 20261214u;
  const int bad = kill_loop(rounds, seed);
  std::printf("kill loop: %d kills, %d rounds with a problem\n", rounds, bad);
  EXPECT_EQ(bad, 0);
}

// ---- The known gaps, each killed at exactly its step ----------------------

// Books `n` lines numbered 1..n in the parent.
void book_lines(const fs::path& dir, int n, bool delete_even = false) {
  CrashStore s(dir);
  db::WorkArea* pl = s.open(db::OpenMode::Shared);
  ASSERT_NE(pl, nullptr);
  for (int i = 1; i <= n; ++i) {
    const auto nr = draw_booking_number(*pl, 0);
    ASSERT_TRUE(nr);
    ASSERT_TRUE(pl->append_blank());
    pl->set_num("BCH_NR", static_cast<double>(nr.number()));
    pl->set_text("NAME", "NAME" + std::to_string(nr.number()));
    if (delete_even && nr.number() % 2 == 0) pl->delete_record();
    pl->unlock();
  }
}

// Runs `step` in a child that kills itself at the kill_at-th crash point.
void killed_at(const fs::path& dir, int kill_at, db::OpenMode mode,
               const std::function<void(db::WorkArea&)>& step) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    g_kill_countdown = kill_at;
    CrashStore s(dir);
    db::WorkArea* pl = s.open(mode);
    if (pl == nullptr) ::_exit(3);
    pl->set_crash_hook(&count_down_at);
    pl->set_append_pause_hook(&count_down);
    step(*pl);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

TEST(StoreCrash, BulkAppendsKilledAnywhereLeaveWholeBatches) {
  // 1,000 lines of 2,354 bytes make three batches (446 + 446 + 108).
  // Crash points: 1 the indexes marked, then one per key (7 per line), the
  // pause between the batch's write and its count, 'record written' after
  // the count.
  constexpr int kLines = 1000, kBatch = 446;
  constexpr int kFirstWrite = 1 + 7 * kBatch + 1;
  const struct {
    const char* what;
    int kill_at;
  } cases[] = {
      {"indexes marked", 1},
      {"among the keys of the first batch", 1000},
      {"the first batch written, not yet counted", kFirstWrite},
      {"the first batch counted, its indexes still marked", kFirstWrite + 1},
      {"inside the second batch", kFirstWrite + 500},
      {"the last batch written, not yet counted", 2 * (kFirstWrite + 1) + 1 + 7 * (kLines - 2 * kBatch) + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pelora::testing::TempDir dir;
    make_pl_with_indexes(dir.path());
    book_lines(dir.path(), 100);
    killed_at(dir.path(), c.kill_at, db::OpenMode::Shared, [](db::WorkArea& pl) {
      ASSERT_TRUE(pl.flock());
      db::BulkAppends bulk(pl);
      for (int i = 1; i <= kLines; ++i) {
        ASSERT_TRUE(pl.append_blank());
        pl.set_num("BCH_NR", 100 + i);
        pl.set_text("NAME", "BULK" + std::to_string(i));
      }
      bulk.finish();
      ::raise(SIGKILL);  // never reached when a case's kill point is right
    });
    CrashStore s(dir.path());
    db::WorkArea* pl = s.open(db::OpenMode::Shared);
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pelora::testing::index_disagreement(*pl), "");
    // Whole batches or nothing of a batch, each line where it was appended.
    const std::uint32_t n = pl->lastrec();
    EXPECT_EQ((n - 100) % kBatch, 0u) << n;
    EXPECT_LT(n, 100u + kLines);
    pl->set_order(0);
    for (pl->go_top(); !pl->eof(); pl->skip())
      ASSERT_EQ(std::llround(pl->num("BCH_NR")), pl->recno());
    // The list takes bookings again, numbered after the last line there.
    EXPECT_EQ(draw_booking_number(*pl, 0).number(), static_cast<std::int64_t>(n) + 1);
    pl->unlock();
  }
}

TEST(StoreCrash, EachKnownGapIsClosed) {
  struct Case {
    const char* what;
    bool delete_even;
    db::OpenMode mode;
    int kill_at;  // crash points: 1 indexes marked, 2 record written, 3.. one index each
    std::function<void(db::WorkArea&)> step;
    std::function<void(db::WorkArea&)> check;
  };
  auto book = [](db::WorkArea& pl) {
    const auto nr = draw_booking_number(pl, 0);
    ASSERT_TRUE(nr);
    ASSERT_TRUE(pl.append_blank());
    pl.set_num("BCH_NR", static_cast<double>(nr.number()));
    pl.set_text("NAME", "NEW");
    pl.unlock();
  };
  auto draws_are_new = [](db::WorkArea& pl) {
    std::set<std::int64_t> nrs;
    for (int i = 0; i < 5; ++i) {
      const auto nr = draw_booking_number(pl, 0);
      ASSERT_TRUE(nr);
      EXPECT_TRUE(nrs.insert(nr.number()).second) << nr.number();
      ASSERT_TRUE(pl.append_blank());
      pl.set_num("BCH_NR", static_cast<double>(nr.number()));
      pl.unlock();
    }
  };
  const Case cases[] = {
      {"killed after the record, before its keys", false, db::OpenMode::Shared, 3, book,
       [&](db::WorkArea& pl) {
         EXPECT_EQ(draw_booking_number(pl, 0).number(), 102) << "101 is taken";
         pl.unlock();
       }},
      {"killed between two of the seven index updates", false, db::OpenMode::Shared, 6, book,
       [&](db::WorkArea& pl) {
         EXPECT_EQ(draw_booking_number(pl, 0).number(), 102);
         pl.unlock();
       }},
      {"killed between append and commit", false, db::OpenMode::Shared, 1,
       [](db::WorkArea& pl) {
         ASSERT_TRUE(pl.append_blank());
         ::raise(SIGKILL);
       },
       [](db::WorkArea& pl) { EXPECT_EQ(pl.lastrec(), 100u) << "no blank line left"; }},
      {"killed during a change of the name", false, db::OpenMode::Shared, 2,
       [](db::WorkArea& pl) {
         pl.set_order(0);
         pl.go_to(40);
         ASSERT_TRUE(pl.rlock());
         pl.set_text("NAME", "CHANGED");
         pl.unlock();
       },
       [](db::WorkArea& pl) {
         pl.set_order(2);
         EXPECT_TRUE(pl.seek("CHANGED"));
         EXPECT_FALSE(pl.seek("NAME40 ")) << "the old key is gone";
         ASSERT_TRUE(pl.seek("CHANGED"));
         ASSERT_TRUE(pl.rlock());
         pl.set_text("NAME", "AGAIN");
         pl.unlock();
         EXPECT_EQ(pl.count("alltrim(NAME) == \"AGAIN\""), 1u) << "listed once";
       }},
      // A pack passes nine crash points: 1 its copy written, 2 to 8 its
      // seven new indexes in place, 9 the copy in place.
      {"killed after a pack, before its reindex", true, db::OpenMode::Exclusive, 9,
       [](db::WorkArea& pl) { pl.pack(); },
       [&](db::WorkArea& pl) {
         EXPECT_EQ(pl.lastrec(), 50u);
         pl.set_order(1);
         ASSERT_TRUE(pl.seek(expr::Value(51.0)));
         EXPECT_EQ(pl.num("BCH_NR"), 51);
         draws_are_new(pl);
       }},
      {"killed after a zap, before its reindex", false, db::OpenMode::Exclusive, 1,
       [](db::WorkArea& pl) { pl.zap(); },
       [](db::WorkArea& pl) {
         pl.set_order(1);
         pl.go_top();
         EXPECT_TRUE(pl.eof()) << "no phantom records";
         EXPECT_EQ(draw_booking_number(pl, 0).number(), 1);
         pl.unlock();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pelora::testing::TempDir dir;
    make_pl_with_indexes(dir.path());
    book_lines(dir.path(), 100, c.delete_even);
    killed_at(dir.path(), c.kill_at, c.mode, c.step);
    CrashStore s(dir.path());
    db::WorkArea* pl = s.open(db::OpenMode::Shared);
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pelora::testing::index_disagreement(*pl), "");
    c.check(*pl);
    EXPECT_EQ(pelora::testing::index_disagreement(*pl), "");
  }
}

}  // namespace
}  // namespace pelora::core
