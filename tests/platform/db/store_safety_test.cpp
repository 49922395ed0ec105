// What keeps a shared table sound beyond one station's view: writes need
// the lock, a failed commit is repeated whole or not at all, replacement
// files keep their permissions, leftovers of stopped rebuilds go, repairs
// are reported, and the durable commit point.

#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "db_fixture.h"
#include "platform/db/durable.h"
#include "platform/db/file_mode.h"
#include "platform/db/ntx.h"
#include "support/full_disk.h"
#include "support/index_check.h"
#include "support/processes.h"

namespace pelora::db {
namespace {

namespace fs = std::filesystem;
using testing::add_people;
using testing::people_fields;
using testing::Station;

class StoreSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DbfFile::create(dir / "T.DBF", people_fields());
    Station s(dir.path());
    ASSERT_TRUE(s.areas.use(1, "T", OpenMode::Exclusive));
    add_people(s.areas.area(1), {{"A", "", 1}, {"B", "", 2}, {"C", "", 3}});
    s.areas.area(1).create_index(dir / "T_NAME.NTX", "NAME+VORNAME");
    s.areas.area(1).create_index(dir / "T_NR.NTX", "NR");
  }
  WorkArea& open(Station& s, OpenMode mode = OpenMode::Shared) {
    EXPECT_TRUE(s.areas.use(1, "T", mode));
    EXPECT_TRUE(s.areas.set_index(1, {"T_NAME", "T_NR"}));
    return s.areas.area(1);
  }
  // Each index against the table: every record once, under its own key.
  void expect_indexes_agree() {
    Station s(dir.path());
    WorkArea& a = open(s);
    for (int order = 1; order <= 2; ++order) {
      std::multiset<std::pair<std::string, std::uint32_t>> want, have;
      std::string key;
      for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
        a.go_to(r);
        a.key_of(order, a.raw_record().data(), key);
        want.emplace(key, r);
      }
      std::unique_ptr<NtxIndex> ix;
      ASSERT_TRUE(NtxIndex::open(a.index_info(order).path, true, &ix));
      NtxCursor c(*ix);
      for (NtxStatus st = c.first(); !c.eof(); st = c.next()) {
        ASSERT_TRUE(st) << st.message();
        have.emplace(std::string(c.key()), c.recno());
      }
      EXPECT_EQ(have, want) << "order " << order;
    }
  }
  pelora::testing::TempDir dir;
};

TEST_F(StoreSafetyTest, AWriteToASharedTableNeedsThisStationsLock) {
  Station s1(dir.path()), s2(dir.path());
  WorkArea& a = open(s1);
  WorkArea& b = open(s2);
  a.set_order(0);
  b.set_order(0);
  a.go_to(2);
  ASSERT_TRUE(a.rlock());
  a.set_text("NAME", "HOLDER");
  b.go_to(2);
  // Without a lock every kind of write is refused, whoever holds the record.
  const std::function<void(WorkArea&)> writes[] = {
      [](WorkArea& w) { w.set_text("NAME", "INTRUDER"); },
      [](WorkArea& w) { w.set_num("NR", 99); },
      [](WorkArea& w) { w.put("NAME", expr::Value()); },
      [](WorkArea& w) { w.delete_record(); },
  };
  for (const auto& write : writes) EXPECT_THROW(write(b), DbError);
  b.go_to(3);
  try {
    b.set_text("NAME", "X");
    ADD_FAILURE() << "a free record written without its lock";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("T.DBF"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("lock"), std::string::npos) << e.what();
  }
  a.unlock();
  b.go_to(2);
  EXPECT_EQ(b.text("NAME"), "HOLDER    ") << "the holder's write stands";
  // Under another station's file lock too; recall is a write like the others.
  ASSERT_TRUE(a.flock());
  a.go_to(1);
  a.delete_record();
  a.commit();
  b.go_to(1);
  EXPECT_THROW(b.recall(), DbError);
  a.unlock();
  // With its own lock (record or file) a station writes; a new record of its
  // own needs none until it is committed.
  ASSERT_TRUE(b.rlock());
  b.recall();
  b.set_text("NAME", "MINE");
  ASSERT_TRUE(b.flock());
  b.go_to(3);
  b.set_num("NR", 33);
  b.unlock();
  ASSERT_TRUE(b.append_blank());
  b.set_text("NAME", "NEW");
  b.unlock();
  b.go_to(4);
  EXPECT_EQ(b.text("NAME"), "NEW       ");
  // An exclusive open needs no lock.
  s1.areas.close(1);
  s2.areas.close(1);
  WorkArea& x = open(s1, OpenMode::Exclusive);
  x.go_to(1);
  x.set_text("NAME", "ALONE");
  x.commit();
}

TEST_F(StoreSafetyTest, AppendedRecordReachesTheFileOnlyAtItsCommit) {
  Station s1(dir.path()), s2(dir.path());
  WorkArea& a = open(s1);
  WorkArea& b = open(s2);
  ASSERT_TRUE(a.append_blank());
  a.set_text("NAME", "FIRST");
  EXPECT_EQ(a.recno(), 4u);
  EXPECT_EQ(a.lastrec(), 4u) << "counted by its own station";
  EXPECT_EQ(b.lastrec(), 3u) << "not in the file yet";
  // Another station's append meanwhile is not refused; the first commit
  // takes the next free number.
  ASSERT_TRUE(b.append_blank());
  b.set_text("NAME", "SECOND");
  b.unlock();
  a.unlock();
  EXPECT_EQ(a.recno(), 5u);
  EXPECT_EQ(b.lastrec(), 5u);
  b.go_to(5);
  EXPECT_EQ(b.text("NAME"), "FIRST     ");
  // Under another station's file lock an append is refused at once.
  ASSERT_TRUE(a.flock());
  EXPECT_FALSE(b.append_blank());
  a.unlock();
  expect_indexes_agree();
}

// A commit whose second index cannot grow (disk full) changes nothing and
// is repeated whole later: no index gets the record twice.
TEST_F(StoreSafetyTest, ACommitThatFailsOnAnIndexIsRepeatedWhole) {
  // A long key makes its index much larger than the table.
  {
    Station s(dir.path());
    WorkArea& a = open(s, OpenMode::Exclusive);
    std::vector<testing::Person> rows;
    for (int i = 0; i < 1500; ++i) rows.push_back({"P" + std::to_string(i), "X", 7});
    add_people(a, rows);
    a.create_index(dir / "T_LONG.NTX", "NAME+VORNAME+NAME+VORNAME+NAME+VORNAME+NAME+VORNAME");
  }
  const auto limit = static_cast<rlim_t>(fs::file_size(dir / "T_LONG.NTX"));
  ASSERT_LT(fs::file_size(dir / "T.DBF") + 4096, limit);
  ASSERT_LT(fs::file_size(dir / "T_NR.NTX") + 64 * 1024, limit);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int rc = 0;
    try {
      ::signal(SIGXFSZ, SIG_IGN);
      Station s(dir.path());
      WorkArea& a = open(s);
      if (!s.areas.set_index(1, {"T_NR", "T_NAME", "T_LONG"})) ::_exit(10);
      struct rlimit rl {limit, RLIM_INFINITY};
      if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(11);
      // Fill the long index's free pages first, so that it must grow.
      for (int i = 0;; ++i) {
        if (!a.append_blank()) ::_exit(12);
        a.set_text("NAME", "Z" + std::to_string(i));
        a.set_num("NR", 1000 + i);
        try {
          a.commit();
        } catch (const DbError&) {
          break;  // the long index is full
        }
        a.unlock();
        if (i > 5000) ::_exit(13);
      }
      rl.rlim_cur = RLIM_INFINITY;
      if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(14);
      a.unlock();  // the commit again, whole
      a.close();
    } catch (...) {
      rc = 20;
    }
    ::_exit(rc);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  expect_indexes_agree();
  Station s(dir.path());
  WorkArea& a = open(s);
  ASSERT_TRUE(s.areas.set_index(1, {"T_LONG"}));
  std::unique_ptr<NtxIndex> ix;
  ASSERT_TRUE(NtxIndex::open(dir / "T_LONG.NTX", true, &ix));
  std::uint64_t n = 0;
  ASSERT_TRUE(ix->verify(&n));
  EXPECT_EQ(n, a.lastrec());
}

TEST_F(StoreSafetyTest, PackZapAndRecreationKeepModeAndGroup) {
  // A group of ours other than the one files get by default, when there is one.
  gid_t other = ::getegid();
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))));
  if (!groups.empty()) groups.resize(static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
  for (gid_t g : groups)
    if (g != ::getegid()) other = g;
  const fs::path files[] = {dir / "T.DBF", dir / "T_NAME.NTX", dir / "T_NR.NTX"};
  for (const auto& f : files) {
    ASSERT_EQ(::chmod(f.c_str(), 0640), 0);
    ASSERT_EQ(::chown(f.c_str(), static_cast<uid_t>(-1), other), 0);
  }
  auto expect_kept = [&](const char* after) {
    for (const auto& f : files) {
      struct stat st {};
      ASSERT_EQ(::stat(f.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u) << f.filename() << " after " << after;
      EXPECT_EQ(st.st_gid, other) << f.filename() << " after " << after;
    }
  };
  {
    Station s(dir.path());
    WorkArea& a = open(s, OpenMode::Exclusive);
    a.go_to(2);
    a.delete_record();
    a.pack();
    expect_kept("pack");
    a.zap();
    expect_kept("zap");
  }
  DbfFile::create(dir / "T.DBF", people_fields());
  expect_kept("re-creation");
}

TEST_F(StoreSafetyTest, ExclusiveOpenRemovesLeftoversAndReportsARepairedHeader) {
  // A pid that is surely gone: a child that has been waited for.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string d = std::to_string(dead), me = std::to_string(::getpid());
  // A copy or index left unmarked is a stopped writer's, whatever process
  // id its name holds (the id may be of another machine); one being written
  // carries its writer's mark.
  const std::string gone[] = {"T.DBF.pack", "T.DBF.tmp" + d, "T_NAME.NTX." + d + ".a1B2c3",
                              "T_NAME.NTX." + me + ".q1W2e3"};
  const std::string kept[] = {"T.DBF.tmp" + me, "T.DBF.bak"};
  for (const auto& n : gone) testing::write_file(dir / n, "x");
  for (const auto& n : kept) testing::write_file(dir / n, "x");
  fs::path writing;
  const int writer = create_marked_temp(dir / "T_NAME.NTX", &writing);
  ASSERT_GE(writer, 0);
  // A header that counts two records more than the file holds.
  std::string t = testing::read_file(dir / "T.DBF");
  t[4] = static_cast<char>(t[4] + 2);
  testing::write_file(dir / "T.DBF", t);
  {
    Station s(dir.path());
    OpenResult r = s.areas.use(1, "T", OpenMode::Shared);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.notice, "") << "a shared open repairs nothing";
    for (const auto& n : gone) EXPECT_TRUE(fs::exists(dir / n)) << n;
  }
  Station s(dir.path());
  OpenResult r = s.areas.use(1, "T", OpenMode::Exclusive);
  ASSERT_TRUE(r);
  EXPECT_NE(r.notice.find("T.DBF"), std::string::npos) << r.notice;
  EXPECT_NE(r.notice.find("5"), std::string::npos) << r.notice;
  EXPECT_NE(r.notice.find("3"), std::string::npos) << r.notice;
  ASSERT_TRUE(s.areas.set_index(1, {"T_NAME"}));
  for (const auto& n : gone) EXPECT_FALSE(fs::exists(dir / n)) << n;
  for (const auto& n : kept) EXPECT_TRUE(fs::exists(dir / n)) << n;
  EXPECT_TRUE(fs::exists(writing)) << "a file being written stays";
  ::close(writer);
  EXPECT_EQ(s.areas.area(1).lastrec(), 3u);
}

TEST_F(StoreSafetyTest, WhatAKilledPackOrIndexBuildLeftGoesAtTheNextStartButNotWhatAWriterStillWrites) {
  // A pack killed with its copy written, an index build killed while
  // writing its file, and a build of another process still writing.
  const pid_t pack = pelora::testing::spawn([&] {
    Station s(dir.path());
    WorkArea& a = open(s, OpenMode::Exclusive);
    a.set_crash_hook([](CrashPoint p) {
      if (p == CrashPoint::CopyWritten) ::raise(SIGKILL);
    });
    a.pack();
    return 3;
  });
  ASSERT_EQ(pelora::testing::exit_code(pack), -SIGKILL);
  const pid_t build = pelora::testing::spawn([&] {
    fs::path p;
    if (create_marked_temp(dir / "T_NR.NTX", &p) < 0) return 2;
    ::raise(SIGKILL);
    return 3;
  });
  ASSERT_EQ(pelora::testing::exit_code(build), -SIGKILL);
  pelora::testing::Pipe ready, done;
  const pid_t live = pelora::testing::spawn([&] {
    fs::path p;
    if (create_marked_temp(dir / "T_NAME.NTX", &p) < 0) return 2;
    ready.send();
    done.wait();
    ::unlink(p.c_str());
    return 0;
  });
  ASSERT_EQ(ready.wait(), 'x');
  auto temporary = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (is_temporary_name(e.path().filename().string())) names.insert(e.path().filename().string());
    return names;
  };
  const std::set<std::string> left = temporary();
  ASSERT_EQ(left.size(), 3u) << "the pack's copy, the killed build's file, the live build's file";
  EXPECT_EQ(remove_abandoned_files(dir.path()), 2);
  const std::set<std::string> after = temporary();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after.begin()->rfind("T_NAME.NTX.", 0), 0u) << *after.begin();
  done.send();
  EXPECT_EQ(pelora::testing::exit_code(live), 0);
  // The table and its indexes are whole: the pack never took the name.
  Station s(dir.path());
  EXPECT_EQ(open(s).lastrec(), 3u);
  expect_indexes_agree();
}

// A pack refused part way leaves the old table with its old indexes, whole
// and in step, and names the file it was refused: by a full disk (with
// room for the packed copy or less), or at the rename of the second index
// after the first took its name (the second a mount point, which no rename
// replaces). Nothing of the pack is left behind.
TEST_F(StoreSafetyTest, ARefusedPackLeavesTheOldTableWithItsOldIndexes) {
  {
    Station s(dir.path());
    WorkArea& a = open(s, OpenMode::Exclusive);
    a.go_to(2);
    a.delete_record();
    a.commit();
  }
  struct Case {
    std::size_t room;
    bool mounted;  // T_NR.NTX a mount point of itself
  };
  std::set<std::string> named;
  for (const Case c : {Case{0, false}, Case{4096, false}, Case{8192, false}, Case{1 << 20, true}}) {
    SCOPED_TRACE("room " + std::to_string(c.room) + (c.mounted ? ", T_NR.NTX mounted" : ""));
    const fs::path said = dir.path().parent_path() / (dir.path().filename().string() + ".said");
    const std::optional<int> code = pelora::testing::on_full_disk(dir.path(), c.room, [&] {
      const std::string nr = (dir / "T_NR.NTX").string();
      if (c.mounted && ::mount(nr.c_str(), nr.c_str(), nullptr, MS_BIND, nullptr) != 0) return 2;
      std::string refusal = "packed";
      {
        Station s(dir.path());
        try {
          open(s, OpenMode::Exclusive).pack();
        } catch (const DbError& e) {
          refusal = e.what();
        }
      }
      // As the next station finds it: the old table with record 2 marked,
      // its indexes in step, nothing of the pack left.
      Station s(dir.path());
      WorkArea& a = open(s);
      std::string wrong;
      a.go_to(2);
      if (a.lastrec() != 3 || !a.deleted()) wrong += "not the old table; ";
      wrong += pelora::testing::index_disagreement(a);
      for (const auto& e : fs::directory_iterator(dir.path()))
        if (is_temporary_name(e.path().filename().string())) wrong += "left " + e.path().filename().string() + "; ";
      std::ofstream(said) << wrong << "\n" << refusal << "\n";
      return 0;
    });
    if (!code) GTEST_SKIP() << "no process may mount a small file system here";
    ASSERT_EQ(*code, 0);
    std::istringstream in(testing::read_file(said));
    fs::remove(said);
    std::string wrong, refusal;
    std::getline(in, wrong);
    std::getline(in, refusal);
    EXPECT_EQ(wrong, "");
    EXPECT_NE(refusal.find(c.mounted ? "T_NR.NTX: cannot replace: Device or resource busy" : ": No space left on device"),
              std::string::npos)
        << refusal;
    named.insert(fs::path(refusal.substr(0, refusal.find(": "))).filename().string());
  }
  EXPECT_TRUE(named.contains("T_NAME.NTX")) << "the disk refused an index";
}

// Where the pack below is killed: the n-th time it passes that step.
CrashPoint g_pack_kill_at = CrashPoint::CopyWritten;
int g_pack_kill_nth = 0;

// A pack killed at each of its steps (its copy written, each new index in
// its place, the table in its place) leaves the old table or the packed
// one, and the next station to open it finds indexes that agree with
// whichever it is; the next start removes what the pack was writing.
TEST_F(StoreSafetyTest, APackKilledAtEachStepLeavesATableWhoseIndexesAgreeWithIt) {
  struct Case {
    CrashPoint at;
    int nth;
    std::uint32_t records;  // 3 the old table, 2 the packed one
  } cases[] = {{CrashPoint::CopyWritten, 1, 3},
               {CrashPoint::IndexPlaced, 1, 3},
               {CrashPoint::IndexPlaced, 2, 3},
               {CrashPoint::TableReplaced, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("killed at step " + std::to_string(static_cast<int>(c.at)) + " #" + std::to_string(c.nth));
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
    SetUp();
    {
      Station s(dir.path());
      WorkArea& a = open(s, OpenMode::Exclusive);
      a.go_to(2);
      a.delete_record();
      a.commit();
    }
    g_pack_kill_at = c.at;
    g_pack_kill_nth = c.nth;
    const pid_t pack = pelora::testing::spawn([&] {
      Station s(dir.path());
      WorkArea& a = open(s, OpenMode::Exclusive);
      a.set_crash_hook([](CrashPoint p) {
        if (p == g_pack_kill_at && --g_pack_kill_nth == 0) ::raise(SIGKILL);
      });
      a.pack();
      return 3;
    });
    ASSERT_EQ(pelora::testing::exit_code(pack), -SIGKILL);
    {
      // A shared open, as every screen opens it.
      Station s(dir.path());
      WorkArea& a = open(s);
      EXPECT_EQ(a.lastrec(), c.records);
      a.go_to(2);
      EXPECT_EQ(a.deleted(), c.records == 3);
      EXPECT_EQ(pelora::testing::index_disagreement(a), "");
    }
    expect_indexes_agree();
    remove_abandoned_files(dir.path());
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_FALSE(is_temporary_name(e.path().filename().string())) << e.path().filename();
  }
}

TEST(TemporaryNames, OnlyTheStoresOwnTemporaryNames) {
  for (std::string_view n : {"PL_2026.DBF.pack", "PL_B2026.NTX.123.a1B2c3", "X.DBF.1.zzzzzz"})
    EXPECT_TRUE(is_temporary_name(n)) << n;
  for (std::string_view n : {"PL_2026.DBF", "PL_B2026.NTX", ".pack", "PL_B2026.NTX.12a.a1B2c3",
                             "PL_B2026.NTX.123.a1B2c", "SICHERUNG.MAN", "A.B.C"})
    EXPECT_FALSE(is_temporary_name(n)) << n;
}

TEST_F(StoreSafetyTest, MisleadingFilesAreNamedForWhatTheyAre) {
  fs::create_directory(dir / "FOLDER.DBF");
  // A table renamed to an index name, of whole pages and with an odd byte
  // where an index keeps its change counter.
  std::string t = testing::read_file(dir / "T.DBF");
  t.resize(2048, ' ');
  t[1008] = 1;
  testing::write_file(dir / "T_COPY.NTX", t);
  Station s(dir.path());
  OpenResult r = s.areas.use(1, "FOLDER", OpenMode::Shared);
  EXPECT_EQ(r.status, OpenStatus::BadTable);
  EXPECT_NE(r.message.find("folder"), std::string::npos) << r.message;
  ASSERT_TRUE(s.areas.use(1, "T", OpenMode::Shared));
  r = s.areas.set_index(1, {"T_COPY"});
  EXPECT_FALSE(r);
  EXPECT_EQ(r.message.find("half-written"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("not an index"), std::string::npos) << r.message;
}

TEST_F(StoreSafetyTest, DurableCommitWritesOutWhatIsPendingAndWhatWasClosed) {
  Station s1(dir.path()), s2(dir.path());
  WorkArea& a = open(s1);
  a.go_to(1);
  ASSERT_TRUE(a.rlock());
  a.set_text("NAME", "SAVED");
  // Another table written and closed before the commit point, one created
  // outside the areas, and one deleted meanwhile: none of them is a fault.
  DbfFile::create(dir / "U.DBF", people_fields());
  ASSERT_TRUE(s1.areas.use(2, "U", OpenMode::Exclusive));
  add_people(s1.areas.area(2), {{"U", "", 1}});
  s1.areas.close(2);
  DbfFile::create(dir / "V.DBF", people_fields());
  ASSERT_TRUE(s1.areas.use(3, "V", OpenMode::Exclusive));
  add_people(s1.areas.area(3), {{"V", "", 1}});
  s1.areas.close(3);
  fs::remove(dir / "V.DBF");
  DbfFile::create(dir / "W.DBF", people_fields());
  const fs::path created[] = {dir / "W.DBF"};
  durable_commit(s1.areas, created);
  WorkArea& b = open(s2);
  b.go_to(1);
  EXPECT_EQ(b.text("NAME"), "SAVED     ") << "the pending write is committed";
  a.unlock();
  durable_commit(s1.areas);
}

// A run of records written at once: the keys that change follow (a number
// in one index, a name in the other, a deletion mark in none), what the
// area had read is read again, and a station killed between the records
// and the keys leaves indexes that the next open rebuilds.
TEST_F(StoreSafetyTest, ARunOfRecordsWrittenAtOnceKeepsTheIndexes) {
  // Records 1..3 as they are, with NR of 1 set to 9, 2 marked deleted and
  // NAME of 3 changed.
  const auto changed_run = [](WorkArea& a, const std::string& name3) {
    const std::size_t len = a.file()->record_length();
    std::string run(3 * len, ' ');
    EXPECT_EQ(a.file()->read_records(1, 3, run.data()), 3u);
    const FieldDesc& nr = a.field_desc(a.field("NR"));
    const FieldDesc& name = a.field_desc(a.field("NAME"));
    run.replace(nr.offset, nr.width, "    9");
    run[len] = '*';
    run.replace(2 * len + name.offset, name.width, (name3 + "          ").substr(0, name.width));
    return run;
  };
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed before the keys" : "whole");
    const std::string name3 = killed ? "KILLED" : "ZETA";
    if (!killed) {
      Station s(dir.path());
      WorkArea& a = open(s);
      a.set_order(0);
      a.go_to(2);
      EXPECT_FALSE(a.deleted());
      const std::string run = changed_run(a, name3);
      EXPECT_THROW(a.write_run(1, 3, run.data()), DbError) << "without the file lock";
      ASSERT_TRUE(a.flock());
      EXPECT_THROW(a.write_run(2, 3, run.data()), DbError) << "beyond the table";
      a.write_run(1, 3, run.data());
      EXPECT_TRUE(a.deleted()) << "the current record is read again";
      a.unlock();
    } else {
      const pid_t pid = pelora::testing::spawn([&] {
        Station s(dir.path());
        WorkArea& a = open(s);
        if (!a.flock()) return 2;
        a.set_crash_hook([](CrashPoint p) {
          if (p == CrashPoint::RecordWritten) ::raise(SIGKILL);
        });
        const std::string run = changed_run(a, name3);
        a.write_run(1, 3, run.data());
        return 3;
      });
      ASSERT_EQ(pelora::testing::exit_code(pid), -SIGKILL);
    }
    Station s2(dir.path());
    WorkArea& b = open(s2);
    ASSERT_TRUE(b.seek(name3));
    EXPECT_EQ(b.recno(), 3u);
    b.set_order(2);
    ASSERT_TRUE(b.seek(expr::Value(9.0)));
    EXPECT_EQ(b.recno(), 1u);
    b.go_to(2);
    EXPECT_TRUE(b.deleted());
    s2.areas.close_all();
    expect_indexes_agree();
  }
}

// Under the file lock an append's record is written on a thread of its own
// while its keys go in. When that write fails (here: the file may grow no
// further), the keys come out again and nothing is counted: the commit is
// repeated whole once the file can grow, as when the write fails first.
TEST_F(StoreSafetyTest, AnAppendWhoseWriteFailsLeavesNoKeyAndIsRepeatedWhole) {
  const pid_t pid = pelora::testing::spawn([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    Station s(dir.path()), other(dir.path());
    WorkArea& a = open(s);
    WorkArea& o = open(other);
    if (!a.flock() || !a.append_blank()) return 2;
    a.set_text("NAME", "FIRST");
    a.commit();
    // Index pages for the next insert are on hand now, so only the
    // table's write can meet the limit.
    rlimit lim{};
    if (::getrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
    const rlimit old = lim;
    lim.rlim_cur = static_cast<rlim_t>(fs::file_size(dir / "T.DBF") - 1);
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
    if (!a.append_blank()) return 4;
    a.set_text("NAME", "FULL");
    bool refused = false;
    try {
      a.commit();
    } catch (const DbError&) {
      refused = true;
    }
    if (!refused) return 5;
    if (o.lastrec() != 4 || o.seek("FULL") || !o.seek("FIRST")) return 6;
    if (::setrlimit(RLIMIT_FSIZE, &old) != 0) return 3;
    a.commit();
    a.unlock();
    return o.lastrec() == 5 && o.seek("FULL") ? 0 : 7;
  });
  EXPECT_EQ(pelora::testing::exit_code(pid), 0);
  expect_indexes_agree();
}

// A commit paused after its first index took the new key, while the other
// index is still marked; it then goes on, or its station is killed.
struct PausedCommit {
  static inline int ready_fd = -1;
  static inline bool killed = false;
  static inline bool paused = false;
  static void at(CrashPoint p) {
    if (p != CrashPoint::IndexChanged || paused) return;
    paused = true;
    const char c = 'x';
    if (::write(ready_fd, &c, 1) != 1) ::_exit(30);
    ::usleep(300 * 1000);
    if (killed) ::raise(SIGKILL);
  }
};

ino_t inode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_ino;
}

// A commit holds the table's write lock for all its index updates, not the
// index files' own locks. Another station that finds an index marked
// half-written must wait for that lock before it calls the index crashed:
// a running commit is waited for (the index is kept), a killed one's
// index is rebuilt. Both ways of meeting the mark: a station already open
// moving in the index, and a station opening it; and both kinds of writer:
// one with a record lock, and one under the file lock, which keeps the
// write lock from its earlier commit.
TEST_F(StoreSafetyTest, AnIndexUpdateInProgressIsWaitedForAndOnlyAStoppedOneRebuilt) {
  struct Case {
    bool killed;
    bool opens;    // meets the mark opening the index (else seeking in it)
    bool flocked;  // the writer holds the file lock and committed before
  };
  for (const Case c : {Case{false, false, false}, Case{false, true, false}, Case{true, false, false},
                       Case{true, true, false}, Case{false, false, true}, Case{false, true, true},
                       Case{true, false, true}, Case{true, true, true}}) {
    SCOPED_TRACE(std::string(c.killed ? "killed" : "finishing") + (c.opens ? ", opening" : ", seeking") +
                 (c.flocked ? ", file lock" : ""));
    PausedCommit::paused = false;
    Station early(dir.path());
    WorkArea& e = open(early);
    const ino_t before = inode_of(dir / "T_NAME.NTX");
    const std::string name = c.killed ? "KILLED" : "PAUSED";
    pelora::testing::Pipe ready;
    const pid_t pid = pelora::testing::spawn([&] {
      Station s(dir.path());
      WorkArea& a = open(s);
      PausedCommit::ready_fd = ready.fd[1];
      PausedCommit::killed = c.killed;
      if (c.flocked) {
        if (!a.flock() || !a.append_blank()) return 2;
        a.set_text("NAME", "EARLIER");
        a.commit();
        if (!a.file_locked()) return 3;
      }
      a.set_crash_hook(&PausedCommit::at);
      if (!a.append_blank()) return 2;
      a.set_text("NAME", name);
      if (c.flocked) {
        a.commit();
        // Kept past the commit: a station that waits for it waits until here.
        ::usleep(100 * 1000);
      }
      a.unlock();
      return 0;
    });
    ASSERT_EQ(ready.wait(), 'x');
    Station late(dir.path());
    if (c.opens) {
      WorkArea& l = open(late);
      EXPECT_TRUE(l.seek(name));
    } else {
      EXPECT_TRUE(e.seek(name));
    }
    EXPECT_EQ(pelora::testing::exit_code(pid), c.killed ? -SIGKILL : 0);
    EXPECT_EQ(inode_of(dir / "T_NAME.NTX") != before, c.killed) << "rebuilt";
    EXPECT_TRUE(e.seek(name));
    late.areas.close_all();
    early.areas.close_all();
    expect_indexes_agree();
  }
}

// A station under the file lock keeps the table's write lock between its
// commits. Another open of the same table in the same process must not
// wait for it (nobody would release it): an append it began before the
// file lock was taken is refused as from any other station, and both
// opens go on.
TEST_F(StoreSafetyTest, AKeptWriteLockNeverStopsAnotherOpenOfTheSameProcess) {
  const pid_t pid = pelora::testing::spawn([&] {
    ::alarm(20);  // a wait that never ends fails the test
    Station one(dir.path()), two(dir.path());
    WorkArea& a = open(one);
    WorkArea& b = open(two);
    if (!b.append_blank()) return 2;
    b.set_text("NAME", "LATE");
    if (!a.flock() || !a.append_blank()) return 3;
    a.set_text("NAME", "HELD");
    a.commit();
    bool refused = false;
    try {
      b.commit();
    } catch (const DbError&) {
      refused = true;
    }
    if (!refused) return 4;
    if (!b.seek("HELD")) return 5;
    if (!a.append_blank()) return 6;
    a.set_text("NAME", "AFTER");
    a.commit();
    a.unlock();
    if (!b.append_blank()) return 7;
    b.set_text("NAME", "LAST");
    b.unlock();
    return b.seek("AFTER") && b.seek("LAST") && !b.seek("LATE") ? 0 : 8;
  });
  EXPECT_EQ(pelora::testing::exit_code(pid), 0);
  expect_indexes_agree();
}

}  // namespace
}  // namespace pelora::db
