// Several stations on one data directory: locks between processes,
// concurrent appends, what one station sees of another's writes, and a
// process killed in the middle of an append.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "db_fixture.h"
#include "support/processes.h"

namespace pelora::db {
namespace {

namespace fs = std::filesystem;
using testing::add_people;
using testing::people_fields;
using testing::Station;
using pelora::testing::exit_code;
using pelora::testing::Pipe;
using pelora::testing::spawn;

class ConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DbfFile::create(dir / "T.DBF", people_fields());
    Station s(dir.path());
    ASSERT_TRUE(s.areas.use(1, "T", OpenMode::Exclusive));
    add_people(s.areas.area(1), {{"A", "", 1}, {"B", "", 2}, {"C", "", 3}});
    s.areas.area(1).create_index(dir / "T_NAME.NTX", "NAME+VORNAME");
    s.areas.area(1).create_index(dir / "T_NR.NTX", "NR");
  }
  OpenResult open(Station& s, OpenMode mode = OpenMode::Shared) {
    OpenResult r = s.areas.use(1, "T", mode);
    if (r) {
      s.areas.area(1).add_index(dir / "T_NAME.NTX");
      s.areas.area(1).add_index(dir / "T_NR.NTX");
    }
    return r;
  }
  pelora::testing::TempDir dir;
};

TEST_F(ConcurrencyTest, FileLockHeldByOneStationMakesTheOthersLocksFail) {
  Station s(dir.path());
  ASSERT_TRUE(open(s));
  WorkArea& a = s.areas.area(1);
  ASSERT_TRUE(a.flock());
  Pipe to_child, to_parent;
  pid_t pid = spawn([&] {
    Station c(dir.path());
    int bad = 0;
    if (!open(c)) return 10;
    WorkArea& b = c.areas.area(1);
    b.go_to(1);
    if (b.rlock()) bad |= 1;
    if (b.flock()) bad |= 2;
    if (b.append_blank()) bad |= 4;
    Station e(dir.path());
    if (e.areas.use(1, "T", OpenMode::Exclusive).status != OpenStatus::InUse) bad |= 8;
    to_parent.send();
    to_child.wait();  // the parent released its locks
    if (!b.rlock()) bad |= 16;
    if (b.flock()) bad |= 32;  // the parent holds record 2 now
    return bad;
  });
  to_parent.wait();
  // Own record locks under own file lock succeed.
  a.go_to(2);
  EXPECT_TRUE(a.rlock());
  a.unlock();  // releases the file lock with the record locks
  EXPECT_FALSE(a.file_locked());
  ASSERT_TRUE(a.rlock());
  to_child.send();
  EXPECT_EQ(exit_code(pid), 0);
}

// A file lock given back on its own (as a station does that meets a
// posting left in a journal and finishes it first) keeps the record locks
// the open took before it, and nothing else: not the records it wrote
// under the file lock, not the write byte its last commit kept.
TEST_F(ConcurrencyTest, AFileLockGivenBackAloneKeepsTheRecordLocksTakenBeforeIt) {
  Station s(dir.path());
  ASSERT_TRUE(open(s));
  WorkArea& a = s.areas.area(1);
  for (std::uint32_t r : {1u, 3u}) ASSERT_TRUE(a.lock_record(r));
  ASSERT_TRUE(a.flock());
  a.go_to(2);
  a.set_num("NR", 22);
  a.commit();
  a.file()->locks().unlock_file();
  EXPECT_FALSE(a.file_locked());

  Station o(dir.path());
  ASSERT_TRUE(open(o));
  WorkArea& b = o.areas.area(1);
  std::string got;
  for (std::uint32_t r : {1u, 2u, 3u}) got += b.lock_record(r) ? "+" : "-";
  EXPECT_EQ(got, "-+-");
  EXPECT_FALSE(b.flock());
  b.go_to(2);
  b.set_num("NR", 23);
  b.commit();  // waits for nobody: the write byte went with the file lock
  b.unlock();
  a.unlock();
  EXPECT_TRUE(b.flock());
}

TEST_F(ConcurrencyTest, RecordLocksAreHeldPerOpenAndVanishWithTheProcess) {
  Pipe to_parent;
  pid_t pid = spawn([&] {
    Station c(dir.path());
    if (!open(c)) return 10;
    c.areas.area(1).go_to(2);
    if (!c.areas.area(1).rlock()) return 11;
    to_parent.send();
    ::pause();  // hold the lock until killed
    return 0;
  });
  ASSERT_EQ(to_parent.wait(), 'x');
  Station s(dir.path());
  ASSERT_TRUE(open(s));
  WorkArea& a = s.areas.area(1);
  a.go_to(2);
  EXPECT_FALSE(a.rlock());
  EXPECT_FALSE(a.flock());
  a.go_to(3);
  EXPECT_TRUE(a.rlock());
  a.unlock();

  // Closing another open of the same table in this process does not drop
  // the locks of the first.
  ASSERT_TRUE(s.areas.use(2, "T", OpenMode::Shared, "T2"));
  s.areas.area(2).go_to(3);
  ASSERT_TRUE(s.areas.area(2).rlock());
  ASSERT_TRUE(s.areas.use(3, "T", OpenMode::Shared, "T3"));
  s.areas.close(3);
  a.go_to(3);
  EXPECT_FALSE(a.rlock());

  ::kill(pid, SIGKILL);
  EXPECT_EQ(exit_code(pid), -SIGKILL);
  a.go_to(2);
  EXPECT_TRUE(a.rlock()) << "a killed station's locks are gone";
}

TEST_F(ConcurrencyTest, ExclusiveOpenFailsWhileAnotherStationHasTheTableOpen) {
  Pipe to_parent, to_child;
  pid_t pid = spawn([&] {
    Station c(dir.path());
    if (!open(c)) return 10;
    to_parent.send();
    to_child.wait();
    return 0;
  });
  to_parent.wait();
  Station s(dir.path());
  OpenResult r = s.areas.use(1, "T", OpenMode::Exclusive);
  EXPECT_EQ(r.status, OpenStatus::InUse);
  EXPECT_NE(r.message.find("T.DBF"), std::string::npos);
  to_child.send();
  EXPECT_EQ(exit_code(pid), 0);
  EXPECT_TRUE(s.areas.use(1, "T", OpenMode::Exclusive));
  // And while it is exclusive, nobody else gets in.
  Station o(dir.path());
  EXPECT_EQ(o.areas.use(1, "T", OpenMode::Shared).status, OpenStatus::InUse);
}

TEST_F(ConcurrencyTest, TwoProcessesAppendingNeverLoseOrDuplicateARecord) {
  constexpr int kPerChild = 1500;
  Pipe go;
  auto appender = [&](int who) {
    return [&, who] {
      Station c(dir.path());
      if (!open(c)) return 10;
      WorkArea& b = c.areas.area(1);
      FieldRef nr = b.field("NR"), name = b.field("NAME");
      go.wait();
      for (int i = 0; i < kPerChild; ++i) {
        if (!b.append_blank()) return 11;
        b.set_num(nr, who * 10000 + i);
        b.set_text(name, std::string(1, static_cast<char>('K' + who)) + std::to_string(i));
        b.unlock();
      }
      return 0;
    };
  };
  pid_t p1 = spawn(appender(1));
  pid_t p2 = spawn(appender(2));
  go.send();
  go.send();
  EXPECT_EQ(exit_code(p1), 0);
  EXPECT_EQ(exit_code(p2), 0);

  Station s(dir.path());
  ASSERT_TRUE(open(s));
  WorkArea& a = s.areas.area(1);
  EXPECT_EQ(a.lastrec(), 3u + 2 * kPerChild);
  std::set<int> seen;
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip()) {
    int n = static_cast<int>(a.num("NR"));
    EXPECT_TRUE(seen.insert(n).second) << "duplicate " << n;
  }
  EXPECT_EQ(seen.size(), 3u + 2 * kPerChild);
  EXPECT_NTX_OK(dir / "T.DBF", dir / "T_NAME.NTX");
  EXPECT_NTX_OK(dir / "T.DBF", dir / "T_NR.NTX");
  a.set_order(2);
  EXPECT_TRUE(a.seek(expr::Value(21499.0)));
}

TEST_F(ConcurrencyTest, AStationSeesAnotherStationsWritesAfterEachMove) {
  Station s1(dir.path()), s2(dir.path());
  ASSERT_TRUE(open(s1));
  ASSERT_TRUE(open(s2));
  WorkArea& a = s1.areas.area(1);
  WorkArea& b = s2.areas.area(1);
  a.set_order(0);
  a.go_bottom();
  EXPECT_EQ(a.recno(), 3u);
  // Appends elsewhere show at the end of the table and in LASTREC().
  add_people(b, {{"D", "", 4}, {"E", "", 5}});
  EXPECT_EQ(a.lastrec(), 5u);
  a.skip();
  EXPECT_EQ(a.recno(), 4u);
  EXPECT_EQ(a.text("NAME"), "D         ");
  // A record changed elsewhere is read again when the area moves onto it
  // or locks it.
  b.go_to(4);
  ASSERT_TRUE(b.rlock());
  b.set_text("NAME", "DD");
  b.unlock();
  a.skip(0);
  EXPECT_EQ(a.text("NAME"), "DD        ");
  b.go_to(4);
  ASSERT_TRUE(b.rlock());
  b.set_text("NAME", "AAA");
  b.unlock();
  ASSERT_TRUE(a.rlock());
  EXPECT_EQ(a.text("NAME"), "AAA       ");
  a.unlock();
  // Index order: the other station's key change is followed.
  a.set_order(1);
  a.go_top();
  EXPECT_EQ(a.text("NAME"), "A         ");
  a.skip();
  EXPECT_EQ(a.text("NAME"), "AAA       ");
  EXPECT_NTX_OK(dir / "T.DBF", dir / "T_NAME.NTX");
  // A reindex elsewhere (under its file lock) replaces the index file; this
  // station follows the new file.
  ASSERT_TRUE(b.flock());
  b.reindex();
  b.unlock();
  add_people(b, {{"AB", "", 6}});
  a.go_top();
  a.skip(2);
  EXPECT_EQ(a.text("NAME"), "AB        ");
}

// An append whose commit meets another station's file lock is dropped
// whole: the next commit and the close have nothing left to write.
TEST_F(ConcurrencyTest, AnAppendTurnedAwayByAFileLockLeavesNothingToWrite) {
  Station s(dir.path()), other(dir.path());
  ASSERT_TRUE(open(s));
  ASSERT_TRUE(open(other));
  WorkArea& a = s.areas.area(1);
  ASSERT_TRUE(a.append_blank());
  a.set_text("NAME", "D");
  ASSERT_TRUE(other.areas.area(1).flock());
  EXPECT_THROW(a.commit(), DbError);
  other.areas.area(1).unlock();
  EXPECT_NO_THROW(a.commit());
  EXPECT_NO_THROW(s.areas.close_all());
  EXPECT_EQ(other.areas.area(1).lastrec(), 3u);
}

// The same with the file lock in another process that has committed under
// it and so keeps the table's write lock until it unlocks: the append is
// turned away at once instead of waiting for that.
TEST_F(ConcurrencyTest, AnAppendMeetingAFileLockAfterItsCommitsIsTurnedAwayAtOnce) {
  Station s(dir.path());
  ASSERT_TRUE(open(s));
  WorkArea& a = s.areas.area(1);
  ASSERT_TRUE(a.append_blank());
  a.set_text("NAME", "D");
  pelora::testing::Pipe ready, done;
  const pid_t pid = spawn([&] {
    Station o(dir.path());
    if (!open(o)) return 2;
    WorkArea& b = o.areas.area(1);
    if (!b.flock() || !b.append_blank()) return 3;
    b.set_text("NAME", "E");
    b.commit();
    ready.send();
    // Held until the other station is done, or given up late (which the
    // test then reports).
    const bool answered = done.ready(10000);
    b.unlock();
    return answered ? 0 : 4;
  });
  ASSERT_EQ(ready.wait(), 'x');
  EXPECT_THROW(a.commit(), DbError);
  done.send();
  EXPECT_EQ(pelora::testing::exit_code(pid), 0);
  EXPECT_NO_THROW(s.areas.close_all());
  ASSERT_TRUE(open(s));
  EXPECT_EQ(s.areas.area(1).lastrec(), 4u);
}

// What runs while an open of this process has found the table by its name
// and not yet locked it (DbfFile::set_open_pause_hook), once.
std::function<void()> g_between_find_and_lock;
void run_between_find_and_lock() {
  DbfFile::set_open_pause_hook(nullptr);
  std::function<void()> fn = std::move(g_between_find_and_lock);
  g_between_find_and_lock = nullptr;
  fn();
}

// A pack renames the packed copy over the table and lets go of the old file
// while another station is between finding the table by its name and
// locking it. That station must work on the packed table: on the old file
// its appends would be lost to every other station, while their keys,
// which go into the table's indexes, would lead other stations' walks to a
// blank record past the end, or to another record, shown twice and out of
// order.
TEST_F(ConcurrencyTest, AnOpenThatMeetsAPackWorksOnThePackedTable) {
  Station packer(dir.path());
  ASSERT_TRUE(open(packer, OpenMode::Exclusive));
  WorkArea& p = packer.areas.area(1);
  add_people(p, {{"D", "", 4}, {"E", "", 5}, {"F", "", 6}});
  for (std::uint32_t r : {2u, 3u, 4u}) {
    p.go_to(r);
    p.delete_record();
  }
  p.commit();
  // Still packing: told that the table is in use, as a moment later.
  Station early(dir.path());
  g_between_find_and_lock = [&] { p.pack(); };
  DbfFile::set_open_pause_hook(&run_between_find_and_lock);
  EXPECT_EQ(open(early).status, OpenStatus::InUse);
  early.areas.close_all();

  // Packed and closed: the open goes on with the packed table (A F, where
  // the old file holds A E F with E deleted).
  p.go_to(2);
  p.delete_record();
  Station appender(dir.path()), other(dir.path()), reader(dir.path());
  g_between_find_and_lock = [&] {
    p.pack();
    packer.areas.close_all();
  };
  DbfFile::set_open_pause_hook(&run_between_find_and_lock);
  ASSERT_TRUE(open(appender));
  add_people(appender.areas.area(1), {{"Z", "", 26}});
  // The name order as a browse shows it.
  auto names = [&] {
    WorkArea& r = reader.areas.area(1);
    std::vector<std::string> out;
    for (r.go_top(); !r.eof(); r.skip()) out.emplace_back(text::rtrim(r.text("NAME")));
    return out;
  };
  ASSERT_TRUE(open(reader));
  EXPECT_EQ(reader.areas.area(1).lastrec(), 3u);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "F", "Z"}));
  // Another station's appends take the next numbers after Z's.
  ASSERT_TRUE(open(other));
  add_people(other.areas.area(1), {{"M1", "", 7}, {"M2", "", 8}});
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "F", "M1", "M2", "Z"}));
  appender.areas.close_all();
  other.areas.close_all();
  EXPECT_NTX_OK(dir / "T.DBF", dir / "T_NAME.NTX");
  EXPECT_NTX_OK(dir / "T.DBF", dir / "T_NR.NTX");
}

// The crash test's child kills itself between writing the record and the
// header count of its third append.
int g_appends_before_kill = 0;
void kill_on_third_append() {
  if (++g_appends_before_kill == 3) ::kill(::getpid(), SIGKILL);
}

TEST_F(ConcurrencyTest, AProcessKilledMidAppendLeavesAnIntactTable) {
  pid_t pid = spawn([&] {
    Station c(dir.path());
    if (!open(c)) return 10;
    WorkArea& b = c.areas.area(1);
    b.set_append_pause_hook(&kill_on_third_append);
    for (int i = 0; i < 5; ++i) {
      b.append_blank();
      b.set_text("NAME", "NEW" + std::to_string(i));
      b.set_num("NR", 100 + i);
      b.unlock();
    }
    return 0;
  });
  EXPECT_EQ(exit_code(pid), -SIGKILL);
  Station s(dir.path());
  ASSERT_TRUE(open(s));
  WorkArea& a = s.areas.area(1);
  EXPECT_EQ(a.lastrec(), 5u) << "the two finished appends are there, the third is not";
  a.set_order(0);
  a.go_to(5);
  EXPECT_EQ(a.text("NAME"), "NEW1      ");
  EXPECT_EQ(a.num("NR"), 101);
  // The next append takes the place of the lost one.
  add_people(a, {{"NEXT", "", 7}});
  EXPECT_EQ(a.lastrec(), 6u);
  a.go_to(6);
  EXPECT_EQ(a.text("NAME"), "NEXT      ");
}

// Killed while appending, with a record lock per append or (odd rounds)
// under the file lock, where the record is written on a thread of its own
// while the keys go in: every counted record is whole, and the indexes
// hold every counted record once (rebuilt where the kill left them marked).
TEST_F(ConcurrencyTest, KilledAtAnyMomentEveryCountedRecordIsWhole) {
  for (int round = 0; round < 8; ++round) {
    const bool flocked = round % 2 == 1;
    Pipe started;
    pid_t pid = spawn([&] {
      Station c(dir.path());
      if (!open(c)) return 10;
      WorkArea& b = c.areas.area(1);
      for (int i = 0;; ++i) {
        if (flocked && i % 50 == 0 && !b.flock()) return 11;
        b.append_blank();
        b.set_text("NAME", "R" + std::to_string(i));
        b.set_num("NR", i);
        b.set_text("VORNAME", "R" + std::to_string(i));
        if (flocked && i % 50 != 49)
          b.commit();
        else
          b.unlock();
        // After the first append, so that a busy machine still kills a
        // station that has appended.
        if (i == 0) started.send();
      }
    });
    started.wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * round));
    ::kill(pid, SIGKILL);
    exit_code(pid);
    Station s(dir.path());
    ASSERT_TRUE(s.areas.use(1, "T", OpenMode::Shared));
    WorkArea& a = s.areas.area(1);
    std::uint32_t n = a.lastrec();
    EXPECT_GT(n, 3u);
    for (a.go_top(); !a.eof(); a.skip()) {
      if (a.recno() <= 3) continue;
      // Every counted record is one the child committed, whole: an
      // appended record reaches the file only with its fields.
      std::string name(text::rtrim(a.text("NAME")));
      std::string vorname(text::rtrim(a.text("VORNAME")));
      EXPECT_EQ(name, vorname) << "record " << a.recno();
      EXPECT_EQ(name, "R" + std::to_string(static_cast<int>(a.num("NR")))) << a.recno();
    }
    s.areas.close_all();
    ASSERT_TRUE(open(s));
    for (int order = 1; order <= 2; ++order) {
      WorkArea& x = s.areas.area(1);
      x.set_order(order);
      std::set<std::uint32_t> seen;
      for (x.go_top(); !x.eof(); x.skip()) EXPECT_TRUE(seen.insert(x.recno()).second) << x.recno();
      EXPECT_EQ(seen.size(), x.lastrec()) << "order " << order << (flocked ? ", file lock" : "");
    }
  }
}

// A station browses the table again and again while another process
// appends in a loop (opening and closing the table around each batch, so
// that an exclusive open can slip in); between the browsing station's opens
// the table is packed or zapped. Every open reads the file as it is then:
// nothing packed or zapped away shows again, and every record is whole,
// whether browsed or handed out by a pass over the whole table.
// Both stations keep the views of the table they closed (see TableViews):
// a view kept of the old file after a pack, or a view that kept the old
// open's locks alive, fails here.
TEST_F(ConcurrencyTest, AReaderFollowsAnotherStationsAppendsAcrossPacksAndZaps) {
  Pipe stop, running;
  pid_t appender = spawn([&] {
    Station c(dir.path());
    int next = 10000;  // numbers above any the fixture gave, never reused
    for (bool told = false; !stop.ready();) {
      OpenResult r = open(c);
      if (!r) {
        if (r.status != OpenStatus::InUse) return 10;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      WorkArea& b = c.areas.area(1);
      for (int i = 0; i < 20 && next < 99999; ++i) {
        if (!b.append_blank()) return 11;
        ++next;
        b.set_num("NR", next);
        b.set_text("NAME", "P" + std::to_string(next));
        b.set_text("VORNAME", std::to_string(next));
        b.unlock();
      }
      c.areas.close_all();
      if (!told) running.send();
      told = true;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return 0;
  });
  running.wait();

  // The browsing station, and the one that packs and zaps between its opens.
  Station s(dir.path()), packer(dir.path());
  std::set<int> gone;  // numbers of records packed or zapped away
  for (int round = 0; round < 16; ++round) {
    ASSERT_TRUE(open(s));
    WorkArea& a = s.areas.area(1);
    for (int order : {0, 1}) {
      a.set_order(order);
      std::string last_key;
      for (a.go_top(); !a.eof(); a.skip()) {
        const int nr = static_cast<int>(a.num("NR"));
        EXPECT_EQ(gone.count(nr), 0u) << "record " << nr << " shown after it was removed";
        const std::string name(text::rtrim(a.text("NAME")));
        if (nr > 10000) {
          EXPECT_EQ(name, "P" + std::to_string(nr));
          EXPECT_EQ(text::rtrim(a.text("VORNAME")), std::to_string(nr));
        }
        if (order == 1) {
          EXPECT_LE(last_key, name) << "index order broken at record " << nr;
          last_key = name;
        }
      }
    }
    // A whole-table pass reads each record in place through the same view,
    // while the appender keeps growing the file.
    a.set_order(0);
    const std::uint32_t before = a.lastrec();
    const FieldRef nr_f = a.field("NR"), name_f = a.field("NAME"), vorname_f = a.field("VORNAME");
    std::uint32_t passed = 0;
    a.scan([&](const char*, std::uint32_t recno) {
      EXPECT_EQ(recno, ++passed);
      const int nr = static_cast<int>(a.num(nr_f));
      EXPECT_EQ(gone.count(nr), 0u) << "record " << nr << " passed after it was removed";
      if (nr > 10000) {
        EXPECT_EQ(text::rtrim(a.text(name_f)), "P" + std::to_string(nr));
        EXPECT_EQ(text::rtrim(a.text(vorname_f)), std::to_string(nr));
      }
      return true;
    });
    EXPECT_GE(passed, before);
    s.areas.close(1);
    if (round % 4 != 1 && round % 4 != 3) continue;
    // The table to itself: wait for the appender to be between two batches.
    OpenResult x;
    for (int tries = 0; tries < 20000 && !(x = open(packer, OpenMode::Exclusive)); ++tries)
      std::this_thread::sleep_for(std::chrono::microseconds(250));
    ASSERT_TRUE(x) << x.message;
    WorkArea& e = packer.areas.area(1);
    e.set_order(0);
    const bool zap = round % 4 == 3;
    for (e.go_top(); !e.eof(); e.skip()) {
      const int nr = static_cast<int>(e.num("NR"));
      if (zap || nr % 3 == 0) {
        gone.insert(nr);
        e.delete_record();
      }
    }
    if (zap)
      e.zap();
    else
      e.pack();
    packer.areas.close(1);
  }
  stop.send();
  EXPECT_EQ(exit_code(appender), 0);
  EXPECT_GT(gone.size(), 0u);
  ASSERT_TRUE(open(s));
  EXPECT_NTX_OK(dir / "T.DBF", dir / "T_NAME.NTX");
  EXPECT_NTX_OK(dir / "T.DBF", dir / "T_NR.NTX");
}

}  // namespace
}  // namespace pelora::db
