// The posting journal: a posting over two tables killed at each of its
// steps is there whole or not at all once another station has looked; the
// look changes no field someone changed since and appends nothing twice; a
// live station's journal and a journal cut short are left alone; a table a
// waiting posting names is not packed; a wait is logged naming what it
// waits for; a posting the disk refuses is not made, or made whole once
// there is room.

#include "platform/db/journal.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db_fixture.h"
#include "platform/db/field_codec.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "support/full_disk.h"
#include "support/index_check.h"
#include "support/kill_points.h"
#include "support/processes.h"

namespace pelora::db {
namespace {

namespace fs = std::filesystem;
using testing::add_people;
using testing::people_fields;
using testing::Station;

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* t : {"T", "B"}) {
      DbfFile::create(dir / (std::string(t) + ".DBF"), people_fields());
      Station s(dir.path());
      ASSERT_TRUE(s.areas.use(1, t, OpenMode::Exclusive));
      if (std::string(t) == "T") add_people(s.areas.area(1), {{"A", "", 1, 10}, {"B", "", 2, 20}, {"C", "", 3, 30}});
      s.areas.area(1).create_index(dir / (std::string(t) + "_NR.NTX"), "NR");
    }
  }
  // The tables as SetUp made them, for the next run of a test.
  void start_afresh() {
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    SetUp();
  }
  // A station with both tables open (T in 1, B in 2) and its journal placed.
  void open(Station& s) {
    s.areas.journal().place(dir / "JOURNAL", dir.path());
    for (int n : {1, 2}) {
      const char* t = n == 1 ? "T" : "B";
      ASSERT_TRUE(s.areas.use(n, t, OpenMode::Shared));
      ASSERT_TRUE(s.areas.set_index(n, {std::string(t) + "_NR"}));
      s.areas.area(n).set_order(0);
    }
  }
  // The posting: record 2 of T gets 99.50 and record 3 the delete mark,
  // and B two rows, under the lock of record 2, record 3 and B's file lock.
  void post(Station& s) {
    WorkArea& t = s.areas.area(1);
    WorkArea& b = s.areas.area(2);
    RecordLock r2(t, 2), r3(t, 3);
    FileLock book(b);
    ASSERT_TRUE(r2 && r3 && book);
    Intent in("test posting");
    in.lock_record(t, 2);
    in.lock_record(t, 3);
    in.lock_file(b);
    in.change(t, 2).set_num("BETRAG", 99.5);
    in.change(t, 3).delete_record();
    in.append(b).set_text("NAME", "ROW").set_num("NR", 7).set_num("BETRAG", 99.5);
    in.append(b).set_text("NAME", "ROW").set_num("NR", 8).set_num("BETRAG", -99.5);
    s.areas.journal().post(in);
  }
  // "whole", "none" or what is wrong, as the tables and B's index say.
  std::string state() {
    Station s(dir.path());
    open(s);
    WorkArea& t = s.areas.area(1);
    WorkArea& b = s.areas.area(2);
    t.go_to(2);
    const bool changed = t.num("BETRAG") == 99.5;
    t.go_to(3);
    const bool marked = t.deleted();
    const std::uint32_t rows = b.lastrec();
    b.set_order(1);
    const bool seven = b.seek("    7"), eight = b.seek("    8");
    if (changed && marked && rows == 2 && seven && eight) return "whole";
    if (!changed && !marked && rows == 0 && !seven && !eight) return "none";
    return "changed " + std::to_string(changed) + " marked " + std::to_string(marked) + " rows " +
           std::to_string(rows) + " keys " + std::to_string(seven) + std::to_string(eight);
  }
  // A station killed at the n-th step of the posting.
  void kill_posting_at(int n) {
    const pid_t pid = pelora::testing::spawn([&] {
      pelora::testing::KillSwitch kill(n);
      Station s(dir.path());
      open(s);
      kill.arm(s.areas);
      post(s);
      return 0;
    });
    EXPECT_EQ(pelora::testing::exit_code(pid), -SIGKILL);
  }
  // Station `a` opens both tables with its journal in `journals` and posts,
  // on a disk with no room: first `first` on record 1 of T, then 400 rows
  // of B. "posted", "left" (the posting waits in the journal its running
  // station handed over) or "refused".
  std::string post_on_full_disk(Station& a, const fs::path& journals, const std::function<void(Draft&)>& first) {
    open(a);
    a.areas.journal().place(journals, dir.path());
    WorkArea& t = a.areas.area(1);
    WorkArea& b = a.areas.area(2);
    RecordLock r1(t, 1);
    FileLock book(b);
    Intent in("full disk");
    in.lock_record(t, 1);
    in.lock_file(b);
    first(in.change(t, 1));
    for (int n = 1; n <= 400; ++n) in.append(b).set_text("NAME", "ROW").set_num("NR", n);
    try {
      a.areas.journal().post(in);
      return "posted";
    } catch (const PostingLeft&) {
      return "left";
    } catch (const DbError&) {
      return "refused";
    }
  }
  pelora::testing::TempDir dir;
};

// The steps of the posting: the intent begun (1) and on disk (2), ...
constexpr int kIntentOnDisk = 2;

TEST_F(JournalTest, APostingKilledAtEachStepIsThereWholeOrNotAtAllAfterTheNextLook) {
  int whole = 0, none = 0;
  std::vector<std::string> logged;
  const int points = pelora::testing::kill_at_each_point(
      [&](int) { start_afresh(); },
      [&](pelora::testing::KillSwitch& kill) {
        Station s(dir.path());
        open(s);
        kill.arm(s.areas);
        post(s);
        return 0;
      },
      [&](int, bool) {
        Station s(dir.path());
        s.areas.journal().place(dir / "JOURNAL", dir.path());
        s.areas.journal().set_log([&](std::string_view line) { logged.emplace_back(line); });
        s.areas.journal().finish_left();
        const std::string st = state();
        if (st == "whole") ++whole;
        else if (st == "none") ++none;
        else ADD_FAILURE() << st;
      });
  EXPECT_GT(points, 5);
  EXPECT_EQ(none, 1) << "only a kill before the intent is written leaves nothing";
  EXPECT_EQ(whole, points);
  ASSERT_FALSE(logged.empty());
  EXPECT_NE(logged.front().find("test posting"), std::string::npos) << logged.front();
}

// A journal brought back by a power cut after its posting was finished
// (its emptying had not reached the disk), whose notes of the writes made
// were lost with it, after other stations changed what the posting wrote:
// finished again, it changes nothing, and appends nothing twice even where
// the first row of its run of appends reads otherwise now.
TEST_F(JournalTest, FinishingChangesNoFieldChangedSinceAndAppendsNothingTwice) {
  // A station killed right after its intent reached the disk.
  kill_posting_at(kIntentOnDisk);
  const fs::path journal = dir / "JOURNAL" / "1.JNL";
  const std::string intent = testing::read_file(journal);
  ASSERT_FALSE(intent.empty());
  {
    Station s(dir.path());
    s.areas.journal().place(dir / "JOURNAL", dir.path());
    EXPECT_EQ(s.areas.journal().finish_left(), 1);
    EXPECT_EQ(fs::file_size(journal), 0u);
  }
  {
    // Then another station gives record 2 another amount and renames the
    // posting's first row.
    Station other(dir.path());
    open(other);
    WorkArea& t = other.areas.area(1);
    t.go_to(2);
    ASSERT_TRUE(t.rlock());
    t.set_num("BETRAG", 5);
    t.unlock();
    WorkArea& b = other.areas.area(2);
    b.go_to(1);
    ASSERT_TRUE(b.rlock());
    b.set_text("NAME", "CHANGED");
    b.unlock();
  }
  testing::write_file(journal, intent);
  {
    Station s(dir.path());
    s.areas.journal().place(dir / "JOURNAL", dir.path());
    EXPECT_EQ(s.areas.journal().finish_left(), 1);
  }
  Station s(dir.path());
  open(s);
  WorkArea& t = s.areas.area(1);
  t.go_to(2);
  EXPECT_EQ(t.num("BETRAG"), 5) << "changed by another station since";
  t.go_to(3);
  EXPECT_TRUE(t.deleted());
  WorkArea& b = s.areas.area(2);
  ASSERT_EQ(b.lastrec(), 2u);
  b.go_to(1);
  EXPECT_EQ(text::rtrim(b.text("NAME")), "CHANGED");
}

// A posting whose table write fails after a part of it is written is made:
// its running station hands its journal over, and the next look of any
// station finishes it, saying whose it was. A journal cut short while it
// was written holds no posting and is emptied.
TEST_F(JournalTest, APostingFailedPartWayIsFinishedByAnyStationAndACutJournalIsEmptied) {
  Station live(dir.path());
  open(live);
  {
    // The record is not locked: the table write fails after the intent.
    Intent in("unlocked");
    in.set_by("ANNA");
    in.change(live.areas.area(1), 1).set_num("BETRAG", 11);
    EXPECT_THROW(live.areas.journal().post(in), PostingLeft);
  }
  // A journal cut short while it was written, by a station gone.
  testing::write_file(dir / "JOURNAL" / "7.JNL", "PELORA POSTING 1\nWHAT 41\nTABLE 0 ");

  Station other(dir.path());
  other.areas.journal().place(dir / "JOURNAL", dir.path());
  std::vector<std::string> logged;
  other.areas.journal().set_log([&](std::string_view line) { logged.emplace_back(line); });
  EXPECT_EQ(other.areas.journal().finish_left(), 1);
  EXPECT_EQ(fs::file_size(dir / "JOURNAL" / "7.JNL"), 0u) << "no posting: emptied";
  EXPECT_EQ(fs::file_size(dir / "JOURNAL" / "1.JNL"), 0u);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "posting of a running station, whose write was refused, finished from journal 1.JNL: "
                       "unlocked (ANNA)");
  WorkArea& t = live.areas.area(1);
  t.go_to(1);
  EXPECT_EQ(t.num("BETRAG"), 11);
  // Its station posts on through a journal of its own, which is never the
  // one it handed over while that one is not emptied.
  RecordLock r2(t, 2);
  Intent in("next");
  in.lock_record(t, 2);
  in.change(t, 2).set_num("BETRAG", 22);
  live.areas.journal().post(in);
  EXPECT_EQ(live.areas.journal().number(), 1) << "the emptied one is free again";
}

TEST_F(JournalTest, ATableAWaitingPostingNamesIsNotPacked) {
  kill_posting_at(kIntentOnDisk);
  // Another station edits a row of B: the posting cannot be finished yet.
  Station editor(dir.path());
  ASSERT_TRUE(editor.areas.use(2, "B", OpenMode::Shared));
  ASSERT_TRUE(editor.areas.area(2).flock());
  Station s(dir.path());
  s.areas.journal().place(dir / "JOURNAL", dir.path());
  EXPECT_EQ(s.areas.journal().finish_left(), 0);
  ASSERT_TRUE(s.areas.use(1, "T", OpenMode::Exclusive));
  EXPECT_THROW(s.areas.area(1).pack(), DbError);
  s.areas.close_all();
  editor.areas.close_all();
  EXPECT_EQ(s.areas.journal().finish_left(), 1);
  ASSERT_TRUE(s.areas.use(1, "T", OpenMode::Exclusive));
  s.areas.area(1).pack();
  EXPECT_EQ(s.areas.area(1).lastrec(), 2u);
}

// A posting that waits for a table another station holds: the log names
// the table once. The looking station's own exclusive open is no such
// wait and is not logged (the look after that open finishes the posting).
TEST_F(JournalTest, AWaitIsLoggedWithTheTableOnceAndNeverForTheStationsOwnExclusiveOpen) {
  kill_posting_at(kIntentOnDisk);
  std::vector<std::string> logged;
  Station s(dir.path());
  s.areas.journal().place(dir / "JOURNAL", dir.path());
  s.areas.journal().set_log([&](std::string_view line) { logged.emplace_back(line); });
  {
    Station holder(dir.path());
    ASSERT_TRUE(holder.areas.use(1, "B", OpenMode::Exclusive));
    EXPECT_EQ(s.areas.journal().finish_left(), 0);
  }
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(": B.DBF: table is in exclusive use"), std::string::npos) << logged[0];
  ASSERT_TRUE(s.areas.use(2, "B", OpenMode::Exclusive));
  EXPECT_EQ(s.areas.journal().finish_left(), 0);
  EXPECT_EQ(logged.size(), 1u) << logged.back();
  s.areas.close(2);
  EXPECT_EQ(s.areas.journal().finish_left(), 1);
  EXPECT_EQ(state(), "whole");
}

// A posting whose table write the disk refuses. When its first writes are
// appends to a table it holds the file lock of, they go in with one write:
// refused, nothing of the posting is in any table, not even a part of a
// record past the end, and it is not made (its journal empty, nothing
// written later when its areas are closed with room again). When a change
// of it was written first, its journal stays, and the next look once
// there is room makes it whole.
TEST_F(JournalTest, APostingTheDiskRefusesIsNotMadeOrFinishedWithRoom) {
  constexpr int kRows = 400;  // far more than the room left
  for (const bool change_first : {false, true}) {
    SCOPED_TRACE(change_first ? "a change first" : "appends only");
    pelora::testing::TempDir journals;
    const fs::path said = journals / "said.txt";
    const std::optional<int> code = pelora::testing::on_full_disk(dir.path(), 0, [&] {
      std::string out;
      {
        Station s(dir.path());
        open(s);
        s.areas.journal().place(journals.path(), dir.path());
        WorkArea& t = s.areas.area(1);
        WorkArea& b = s.areas.area(2);
        RecordLock r2(t, 2);
        FileLock book(b);
        Intent in("full disk");
        in.lock_record(t, 2);
        in.lock_file(b);
        if (change_first) in.change(t, 2).set_num("BETRAG", 99.5);
        for (int n = 1; n <= kRows; ++n) in.append(b).set_text("NAME", "ROW").set_num("NR", n);
        try {
          s.areas.journal().post(in);
          out += "posted ";
        } catch (const DbError&) {
        }
        out += "journal " + std::to_string(fs::file_size(journals / "1.JNL") > 0);
        // Room again before the posting's areas are closed.
        fs::remove(dir / "FILLER");
      }
      const std::string bytes = testing::read_file(dir / "B.DBF");
      const std::size_t header = std::uint8_t(bytes[8]) | std::uint8_t(bytes[9]) << 8;
      Station s(dir.path());
      open(s);
      out += " rows " + std::to_string(s.areas.area(2).lastrec());
      out += " tail " + std::to_string(bytes.size() - header - 41 * s.areas.area(2).lastrec());
      s.areas.journal().place(journals.path(), dir.path());
      out += " finished " + std::to_string(s.areas.journal().finish_left());
      s.areas.area(1).go_to(2);
      out += " rows " + std::to_string(s.areas.area(2).lastrec()) + " amount " +
             std::to_string(s.areas.area(1).num("BETRAG"));
      testing::write_file(said, out);
      return 0;
    });
    if (!code) GTEST_SKIP() << "no process may mount a small file system here";
    ASSERT_EQ(*code, 0);
    EXPECT_EQ(testing::read_file(said), change_first
                                            ? "journal 1 rows 0 tail 1 finished 1 rows 400 amount 99.500000"
                                            : "journal 0 rows 0 tail 1 finished 0 rows 0 amount 20.000000");
  }
}

// A posting whose table write the disk refused after its first change
// was written waits in the journal of a station that is still running
// (it finishes it at its next table open). Meanwhile no other station
// packs a table it names: finished afterwards by record number, the
// posting would mark another row deleted.
TEST_F(JournalTest, ATableTheFailedPostingOfARunningStationNamesIsNotPacked) {
  pelora::testing::TempDir journals;
  const fs::path said = journals / "said.txt";
  const std::optional<int> code = pelora::testing::on_full_disk(dir.path(), 0, [&] {
    Station a(dir.path());
    std::string out = post_on_full_disk(a, journals.path(), [](Draft& c) { c.delete_record(); });
    a.areas.close_all();
    fs::remove(dir / "FILLER");
    {
      Station p(dir.path());
      p.areas.journal().place(journals.path(), dir.path());
      if (p.areas.use(1, "T", OpenMode::Exclusive)) {
        try {
          p.areas.area(1).pack();
          out += " packed";
        } catch (const DbError&) {
          out += " not packed";
        }
      }
    }
    out += " finished " + std::to_string(a.areas.journal().finish_left());
    Station s(dir.path());
    open(s);
    WorkArea& t = s.areas.area(1);
    for (t.go_top(); !t.eof(); t.skip()) out += std::string(" ") + (t.deleted() ? "*" : "") + std::string(text::rtrim(t.text("NAME")));
    out += " rows " + std::to_string(s.areas.area(2).lastrec());
    testing::write_file(said, out);
    return 0;
  });
  if (!code) GTEST_SKIP() << "no process may mount a small file system here";
  ASSERT_EQ(*code, 0);
  EXPECT_EQ(testing::read_file(said), "left not packed finished 1 *A B C rows 400");
}

// A run of appends the disk refuses takes its keys out of the indexes
// again: while the disk stays full, the table still opens with its index,
// which agrees with it (a key left in would have the index rebuilt by every
// open, which the full disk refuses).
TEST_F(JournalTest, ARunTheDiskRefusesLeavesTheIndexesUsable) {
  {
    Station s(dir.path());
    open(s);
    WorkArea& b = s.areas.area(2);
    FileLock book(b);
    for (int n = 1; n <= 300; ++n) {
      ASSERT_TRUE(b.append_blank());
      b.set_text("NAME", "OLD");
      b.set_num("NR", 1000 + n);
    }
    b.commit();
  }
  pelora::testing::TempDir journals;
  const fs::path said = journals / "said.txt";
  const std::optional<int> code = pelora::testing::on_full_disk(dir.path(), 0, [&] {
    std::string out;
    {
      Station s(dir.path());
      open(s);
      s.areas.journal().place(journals.path(), dir.path());
      WorkArea& b = s.areas.area(2);
      FileLock book(b);
      Intent in("full disk");
      in.lock_file(b);
      for (int n = 1; n <= 150; ++n) in.append(b).set_text("NAME", "NEW").set_num("NR", n);
      try {
        s.areas.journal().post(in);
        out += "posted";
      } catch (const DbError& e) {
        out += std::string(e.what()).starts_with("B.DBF: ") ? "table refused" : e.what();
      }
    }
    Station s(dir.path());
    try {
      s.areas.journal().place(journals.path(), dir.path());
      if (s.areas.use(2, "B", OpenMode::Shared) && s.areas.set_index(2, {"B_NR"})) {
        WorkArea& b = s.areas.area(2);
        out += " rows " + std::to_string(b.lastrec()) + " index \"" + pelora::testing::index_disagreement(b) + "\"";
      } else {
        out += " not opened";
      }
    } catch (const std::exception& e) {
      out += std::string(" ") + e.what();
    }
    testing::write_file(said, out);
    return 0;
  });
  if (!code) GTEST_SKIP() << "no process may mount a small file system here";
  ASSERT_EQ(*code, 0);
  EXPECT_EQ(testing::read_file(said), "table refused rows 300 index \"\"");
}

// The highest NR of B, counting the rows a posting not yet finished
// appends (as a number draw counts them).
int highest_nr(WorkArea& b) {
  int highest = 0;
  for (std::uint32_t r = 1; r <= b.lastrec(); ++r) {
    b.go_to(r);
    highest = std::max(highest, static_cast<int>(b.num("NR")));
  }
  const FieldDesc& nr = b.field_desc(b.field("NR"));
  b.owner().journal().waiting_appends(b.table_path(), [&](std::string_view record) {
    highest = std::max(highest, static_cast<int>(parse_number(record.substr(nr.offset, nr.width))));
  });
  return highest;
}

// A station appends two rows numbered after the highest, under B's file
// lock, and is stopped at each of its writes in turn while a second station
// waits for that lock; then it is killed. The second station, once it has
// the lock, finishes the stopped posting (its rows, its index keys) before
// it draws its own number: every row once, under a number of its own, and
// B's index in step with B, whatever the stopped write left half done.
TEST_F(JournalTest, AStationThatGetsTheLockOfAStoppedOneFinishesItsPostingBeforeItDraws) {
  int stopped_runs = 0;
  const int points = pelora::testing::stop_at_each_point(
      [&](int) { start_afresh(); },
      [&](pelora::testing::KillSwitch& kill) {
        Station s(dir.path());
        open(s);
        WorkArea& b = s.areas.area(2);
        FileLock book(b);
        kill.arm(s.areas);
        const int next = highest_nr(b) + 1;
        Intent in("A");
        in.lock_file(b);
        in.append(b).set_text("NAME", "A").set_num("NR", next);
        in.append(b).set_text("NAME", "A").set_num("NR", next + 1);
        s.areas.journal().post(in);
        return 0;
      },
      [&](int, const std::function<void()>& kill) {
        ++stopped_runs;
        pelora::testing::Pipe waiting;
        const pid_t second = pelora::testing::spawn([&] {
          // On its way: its open waits too while the stopped station is in
          // the middle of a write.
          waiting.send();
          Station s(dir.path());
          open(s);
          WorkArea& b = s.areas.area(2);
          pelora::testing::Patience patience;
          for (;;) {
            FileLock book(b);
            if (book) {
              const int next = highest_nr(b) + 1;
              Intent in("C");
              in.lock_file(b);
              in.append(b).set_text("NAME", "C").set_num("NR", next);
              s.areas.journal().post(in);
              return 0;
            }
            if (!patience.again()) return 2;
          }
        });
        waiting.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill();
        EXPECT_EQ(pelora::testing::exit_code(second), 0);
      },
      [&](int, bool killed) {
        Station s(dir.path());
        s.areas.journal().place(dir / "JOURNAL", dir.path());
        s.areas.journal().finish_left();
        open(s);
        WorkArea& b = s.areas.area(2);
        std::string rows;
        std::set<int> numbers;
        for (std::uint32_t r = 1; r <= b.lastrec(); ++r) {
          b.go_to(r);
          rows += std::string(text::rtrim(b.text("NAME"))) + std::to_string(static_cast<int>(b.num("NR"))) + " ";
          numbers.insert(static_cast<int>(b.num("NR")));
        }
        if (killed) EXPECT_TRUE(rows == "A1 A2 C3 " || rows == "C1 ") << rows;
        else EXPECT_EQ(rows, "A1 A2 ") << "the last run goes to its end unstopped";
        EXPECT_EQ(numbers.size(), b.lastrec()) << rows;
        EXPECT_EQ(pelora::testing::index_disagreement(b), "");
      });
  EXPECT_GT(points, 4);
  EXPECT_EQ(stopped_runs, points);
  std::printf("stopped while another station waits: %d points\n", points);
}

// A posting whose write the disk refused after its first change waits in
// a journal its running station handed over. Until it is finished, a lock
// on a record it writes, or on the file of a table it names, is refused as
// "still being booked" (and a record it does not touch is not); a number
// drawn from the table counts the rows it appends. Once there is room, the
// next station to take such a lock finishes it first.
TEST_F(JournalTest, ALockOnWhatAHandedOverPostingWritesIsRefusedUntilItIsFinished) {
  pelora::testing::TempDir journals;
  const fs::path said = journals / "said.txt";
  const std::optional<int> code = pelora::testing::on_full_disk(dir.path(), 0, [&] {
    Station a(dir.path());
    std::string out = post_on_full_disk(a, journals.path(), [](Draft& c) { c.set_num("BETRAG", 77); });
    Station other(dir.path());
    open(other);
    other.areas.journal().place(journals.path(), dir.path());
    WorkArea& t = other.areas.area(1);
    WorkArea& b = other.areas.area(2);
    auto lock_record = [&](std::uint32_t r) {
      RecordLock l(t, r);
      return std::string(l ? " granted" : t.lock_pending().empty() ? " held" : " pending:" + t.lock_pending());
    };
    out += lock_record(1) + lock_record(2);
    {
      FileLock book(b);
      out += book ? " book granted" : " book pending:" + b.lock_pending();
    }
    out += " highest " + std::to_string(highest_nr(b));
    fs::remove(dir / "FILLER");
    {
      FileLock book(b);
      out += book ? " book granted" : " book pending";
    }
    t.go_to(1);
    out += " rows " + std::to_string(b.lastrec()) + " amount " + std::to_string(static_cast<int>(t.num("BETRAG")));
    out += lock_record(1);
    testing::write_file(said, out);
    return 0;
  });
  if (!code) GTEST_SKIP() << "no process may mount a small file system here";
  ASSERT_EQ(*code, 0);
  EXPECT_EQ(testing::read_file(said),
            "left pending:full disk granted book pending:full disk highest 400 book granted rows 400 amount 77 granted");
}

}  // namespace
}  // namespace pelora::db
