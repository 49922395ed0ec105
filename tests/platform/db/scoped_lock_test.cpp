#include "platform/db/scoped_lock.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "db_fixture.h"

namespace pelora::db::testing {
namespace {

class ScopedLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DbfFile::create(dir.path() / "P.DBF", people_fields());
    ASSERT_TRUE(a.areas.use(1, "P", OpenMode::Shared));
    ASSERT_TRUE(b.areas.use(1, "P", OpenMode::Shared));
    add_people(mine(), {{"EINS"}, {"ZWEI"}, {"DREI"}});
  }
  WorkArea& mine() { return a.areas.area(1); }
  WorkArea& theirs() { return b.areas.area(1); }

  ::pelora::testing::TempDir dir;
  Station a{dir.path()}, b{dir.path()};
};

TEST_F(ScopedLockTest, AThrowInsideTheScopeCommitsAndLeavesNoLock) {
  // Record lock: the change made before the throw is written, the lock gone.
  try {
    RecordLock lock(mine(), 2);
    ASSERT_TRUE(lock);
    lock.go();
    mine().set_text("NAME", "GEAENDERT");
    EXPECT_FALSE(theirs().lock_record(2));
    throw std::runtime_error("screen failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(mine().record_locked(2));
  ASSERT_TRUE(theirs().lock_record(2));
  theirs().go_to(2);
  EXPECT_EQ(text::rtrim(theirs().text("NAME")), "GEAENDERT");
  theirs().unlock();

  // File lock.
  try {
    FileLock lock(mine());
    ASSERT_TRUE(lock);
    EXPECT_FALSE(theirs().flock());
    throw std::runtime_error("screen failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(mine().file_locked());
  EXPECT_TRUE(theirs().flock());
  theirs().unlock();
}

TEST_F(ScopedLockTest, OnlyWhatTheObjectTookIsGivenBack) {
  ASSERT_TRUE(mine().lock_record(1));
  { RecordLock inner(mine(), 1); EXPECT_TRUE(inner); }
  EXPECT_TRUE(mine().record_locked(1));  // the outer lock is still ours
  mine().unlock();

  ASSERT_TRUE(mine().flock());
  {
    RecordLock under_file(mine(), 3);  // covered by the file lock
    EXPECT_TRUE(under_file);
    FileLock again(mine());
    EXPECT_TRUE(again);
  }
  EXPECT_TRUE(mine().file_locked());
  mine().unlock();
}

TEST_F(ScopedLockTest, RefusedLocksFollowTheWaitPolicy) {
  ASSERT_TRUE(theirs().lock_record(1));
  struct Case {
    WaitPolicy policy;
    int pauses;  // how often the policy's pause ran
  };
  int pauses = 0;
  auto counting = [&](int tries, bool keep_going) {
    WaitPolicy p;
    p.tries = tries;
    p.pause_ms = 1000;
    p.pause = [&pauses, keep_going](int ms) {
      EXPECT_EQ(ms, 1000);
      ++pauses;
      return keep_going;
    };
    return p;
  };
  const Case cases[] = {
      {WaitPolicy::once(), 0},
      {counting(3, true), 2},                  // three attempts, two pauses between
      {counting(WaitPolicy::kForever, false), 1},  // no limit, until the pause gives up
  };
  for (const Case& c : cases) {
    pauses = 0;
    RecordLock lock(mine(), 1, c.policy);
    EXPECT_FALSE(lock);
    EXPECT_EQ(pauses, c.pauses);
  }
  // Without a pause of its own the wait passes on the station's clock.
  const auto t0 = a.clock.monotonic_ms();
  EXPECT_FALSE(RecordLock(mine(), 1, WaitPolicy::retries(4, 250)));
  EXPECT_EQ(a.clock.monotonic_ms() - t0, 1000);

  // Granted once the other station lets go during the wait.
  WaitPolicy until_free;
  until_free.tries = WaitPolicy::kForever;
  until_free.pause = [&](int) {
    theirs().unlock();
    return true;
  };
  EXPECT_TRUE(RecordLock(mine(), 1, until_free));
}

// The station's notice of a long wait: told once before the first pause of
// a wait that may last longer than a second, and that it ended however it
// ends; a short wait, a free lock and a policy with a message of its own
// tell nothing.
TEST_F(ScopedLockTest, AWaitLongerThanASecondIsToldOnceFromItsFirstPauseToItsEnd) {
  std::vector<bool> told;
  a.areas.set_wait_notice([&](bool waiting) { told.push_back(waiting); });
  ASSERT_TRUE(theirs().lock_record(1));
  WaitPolicy own = WaitPolicy::retries(30);
  own.own_notice = true;
  WaitPolicy freed;  // the other station lets go during the first pause
  freed.tries = WaitPolicy::kForever;
  freed.pause = [&](int) {
    theirs().unlock();
    return true;
  };
  const struct {
    const char* what;
    std::function<bool()> lock;
    std::vector<bool> told;
  } cases[] = {
      {"refused after three seconds", [&] { return RecordLock(mine(), 1, WaitPolicy::retries(30)).held(); },
       {true, false}},
      {"refused after one second", [&] { return RecordLock(mine(), 1, WaitPolicy::retries(10)).held(); }, {}},
      {"the file lock, counted in retries", [&] { return mine().flock(20); }, {true, false}},
      {"a message of its own", [&] { return RecordLock(mine(), 1, own).held(); }, {}},
      {"free at the first try", [&] { return RecordLock(mine(), 2, WaitPolicy::retries(30)).held(); }, {}},
      {"granted during the wait", [&] { return RecordLock(mine(), 1, freed).held(); }, {true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    told.clear();
    c.lock();
    EXPECT_EQ(told, c.told);
    mine().unlock();
  }
}

}  // namespace
}  // namespace pelora::db::testing
