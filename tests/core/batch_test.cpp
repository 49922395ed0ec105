// A posting over several tables, with a second station on the same data
// directory holding one of its records.

#include "core/batch.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/tables.h"
#include "core_fixture.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

using testing::CoreStation;
using testing::OtherStation;

void add_names(db::WorkArea& a, std::string_view field, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    ASSERT_TRUE(a.append_blank());
    a.set_text(field, n);
  }
  a.unlock();
}

std::string name_at(db::WorkArea& a, std::string_view field, std::uint32_t recno) {
  a.go_to(recno);
  return std::string(text::rtrim(a.text(field)));
}

TEST(Batch, ARefusedLockWritesNothingAndHoldsNothing) {
  CoreStation cs;
  testing::install_sample(cs.st, 2026);
  Station& st = cs.st;
  ASSERT_TRUE(open_tables(st, {{"VER"}, {"AGT"}}));
  db::WorkArea& ver = st.areas.area(51);
  db::WorkArea& agt = st.areas.area(50);
  add_names(ver, "VERANST", {"ALPHA"});
  add_names(agt, "AGENTUR", {"SONNE"});

  OtherStation other(st.data_dir());
  ASSERT_TRUE(other.areas.use(1, "AGT", db::OpenMode::Shared));
  ASSERT_TRUE(other.areas.area(1).lock_record(1));

  int writes = 0;
  const auto posting = [&](Batch& b, const char* agency) {
    b.lock_record(ver, 1).lock_file(agt);
    b.write([&] {
       ++writes;
       ver.go_to(1);
       ver.set_text("VERANST", "GEBUCHT");
     }).write([&, agency] {
      ++writes;
      agt.go_to(1);
      agt.set_text("AGENTUR", agency);
      if (std::string_view(agency) == "FEHLER") throw std::runtime_error("disk gone");
    });
  };
  Batch refused(st);
  posting(refused, "GEBUCHT");
  EXPECT_EQ(refused.run(db::WaitPolicy::retries(2)), BatchResult::LockRefused);
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(name_at(ver, "VERANST", 1), "ALPHA");
  EXPECT_FALSE(ver.record_locked(1));  // the lock taken first was given back

  other.areas.area(1).unlock();
  Batch saved(st);
  posting(saved, "GEBUCHT");
  EXPECT_EQ(saved.run(), BatchResult::Saved);
  EXPECT_FALSE(ver.record_locked(1));
  EXPECT_FALSE(agt.file_locked());
  ASSERT_TRUE(other.areas.use(2, "VER", db::OpenMode::Shared));
  EXPECT_EQ(name_at(other.areas.area(2), "VERANST", 1), "GEBUCHT");
  EXPECT_EQ(name_at(other.areas.area(1), "AGENTUR", 1), "GEBUCHT");

  // A write that throws: the fault goes on to the boundary, no lock stays.
  Batch failing(st);
  posting(failing, "FEHLER");
  EXPECT_THROW(failing.run(), std::runtime_error);
  EXPECT_FALSE(ver.record_locked(1));
  EXPECT_FALSE(agt.file_locked());
  EXPECT_TRUE(other.areas.area(1).flock());
}

// A posting whose refusals read differently: each lock may wait under a
// policy of its own and carries a tag, a check runs at its place among the
// locks (here one opens the table the next lock is taken on, one says
// whether what was totalled still holds), and the step that stopped the
// batch is named, with nothing written and no lock kept.
TEST(Batch, TheLockOrCheckThatStopsItIsNamedAndNothingIsWritten) {
  enum : int { kOpened = 1, kVerLocked = 2, kStillSame = 3, kAgtLocked = 4 };
  struct Case {
    const char* what;
    bool ver_held, agt_held;  // another station holds VER record 1 / AGT record 1
    bool still_same;          // the check's answer
    BatchResult result;
    int refused;
    int own_pauses, run_pauses;  // waits under the VER lock's policy / under run()'s
  };
  const Case cases[] = {
      {"every lock had", false, false, true, BatchResult::Saved, 0, 0, 0},
      {"the record lock refused, under its own wait", true, false, true, BatchResult::LockRefused, kVerLocked, 3,
       0},
      {"the check stops it before the next lock is tried", false, true, false, BatchResult::Stopped, kStillSame,
       0, 0},
      {"the file lock refused, under run()'s wait", false, true, true, BatchResult::LockRefused, kAgtLocked, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoreStation cs;
    testing::install_sample(cs.st, 2026);
    Station& st = cs.st;
    ASSERT_TRUE(open_tables(st, {{"VER"}, {"AGT"}}));
    db::WorkArea& ver = st.areas.area(51);
    db::WorkArea& agt = st.areas.area(50);
    add_names(ver, "VERANST", {"ALPHA"});
    add_names(agt, "AGENTUR", {"SONNE"});
    st.areas.close(50);  // opened again by the batch, at its turn

    OtherStation other(st.data_dir());
    ASSERT_TRUE(other.areas.use(1, "VER", db::OpenMode::Shared));
    ASSERT_TRUE(other.areas.use(2, "AGT", db::OpenMode::Shared));
    if (c.ver_held) {
      ASSERT_TRUE(other.areas.area(1).lock_record(1));
    }
    if (c.agt_held) {
      ASSERT_TRUE(other.areas.area(2).lock_record(1));
    }

    int own_pauses = 0, run_pauses = 0, writes = 0;
    db::WaitPolicy own = db::WaitPolicy::retries(3);
    own.pause = [&](int) { return ++own_pauses, true; };
    db::WaitPolicy others = db::WaitPolicy::retries(2);
    others.pause = [&](int) { return ++run_pauses, true; };

    Batch b(st);
    b.lock_record(ver, 1, {own, kVerLocked})
        .check([&] { return open_tables(st, {{"AGT"}}); }, kOpened)
        .check([&] { return c.still_same; }, kStillSame)
        .lock_file(agt, {std::nullopt, kAgtLocked});
    b.write([&] {
       ++writes;
       ver.go_to(1);
       ver.set_text("VERANST", "GEBUCHT");
     }).write([&] {
      ++writes;
      agt.go_to(1);
      agt.set_text("AGENTUR", "GEBUCHT");
    });
    EXPECT_EQ(b.run(others), c.result);
    EXPECT_EQ(b.refused(), c.refused);
    EXPECT_EQ(own_pauses, c.own_pauses);
    EXPECT_EQ(run_pauses, c.run_pauses);
    EXPECT_FALSE(ver.record_locked(1));
    EXPECT_FALSE(agt.file_locked());
    const bool saved = c.result == BatchResult::Saved;
    EXPECT_EQ(writes, saved ? 2 : 0);
    EXPECT_EQ(name_at(other.areas.area(1), "VERANST", 1), saved ? "GEBUCHT" : "ALPHA");
    EXPECT_EQ(name_at(other.areas.area(2), "AGENTUR", 1), saved ? "GEBUCHT" : "SONNE");
  }
}

}  // namespace
}  // namespace pelora::core
