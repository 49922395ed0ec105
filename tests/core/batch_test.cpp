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

}  // namespace
}  // namespace pelora::core
