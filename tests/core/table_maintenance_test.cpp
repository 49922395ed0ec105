/*
 * Tests of sorting, packing and reindexing tables of a sample installation. A second station on
 * the same data directory holds a table open or locks one of its records. While it does, each
 * routine must refuse and change nothing. Once that station closes its areas, the same call must
 * succeed.
 */
#include "core/table_maintenance.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/tables.h"
#include "core_fixture.h"
#include "platform/db/scoped_lock.h"

namespace pelora::core {
namespace {

using testing::CoreStation;
using testing::OtherStation;

// Appends a record with the two key values, optionally marked deleted, then commits and unlocks it
// so that no lock of this station blocks the later sort.
void add(db::WorkArea& a, std::string_view ver, std::string_view von, bool deleted = false) {
  ASSERT_TRUE(a.append_blank());
  a.set_text("VER_CODE", ver);
  a.set_text("VON", von);
  if (deleted) a.delete_record();
  a.commit();
  a.unlock();
}

TEST(TableMaintenance, SortsInPlaceKeepingMarksAndRefusesWhileOthersHaveTheTableOpen) {
  CoreStation cs;
  testing::install_sample(cs.st);
  OtherStation other(cs.st.data_dir());
  ASSERT_TRUE(other.areas.use(1, "FLGTAX", db::OpenMode::Shared));
  db::WorkArea& t = other.areas.area(1);
  add(t, "TUI", "HAM");
  // This record is appended second but sorts first (LTU before TUI), so the test can see its
  // deletion mark move with it.
  add(t, "LTU", "DUS", true);
  add(t, "TUI", "DUS");

  // Another station holds it open: nothing changes.
  EXPECT_EQ(sort_table(cs.st, "FLGTAX", {{"VER_CODE"}, {"VON"}}).outcome, MaintenanceOutcome::InUse);
  t.go_top();
  EXPECT_EQ(t.text("VON"), "HAM");
  other.areas.close_all();

  // Keys compare in the order given, VER_CODE then VON, so TUI/DUS comes before TUI/HAM.
  const MaintenanceResult r = sort_table(cs.st, "FLGTAX", {{"VER_CODE"}, {"VON"}});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_FALSE(cs.st.areas.area(34).used());
  ASSERT_TRUE(other.areas.use(1, "FLGTAX", db::OpenMode::Shared));
  db::WorkArea& s = other.areas.area(1);
  ASSERT_EQ(s.lastrec(), 3u);
  const char* order[][2] = {{"LTU", "DUS"}, {"TUI", "DUS"}, {"TUI", "HAM"}};
  for (std::uint32_t i = 1; i <= 3; ++i) {
    s.go_to(i);
    EXPECT_EQ(s.text("VER_CODE"), order[i - 1][0]);
    EXPECT_EQ(s.text("VON"), order[i - 1][1]);
    EXPECT_EQ(s.deleted(), i == 1);
  }
  // No work file is left beside the table.
  for (const auto& e : std::filesystem::directory_iterator(cs.st.data_dir()))
    EXPECT_EQ(e.path().string().find(".srt"), std::string::npos) << e.path();
}

TEST(TableMaintenance, TablesWithIndexesAreNotSortedInPlace) {
  CoreStation cs;
  testing::install_sample(cs.st);
  // AGT has indexes in the sample and no other station has it open, so the refusal is Failed, not
  // InUse.
  const MaintenanceResult r = sort_table(cs.st, "AGT", {{"AGT_CODE"}});
  EXPECT_EQ(r.outcome, MaintenanceOutcome::Failed);
}

TEST(TableMaintenance, PackNeedsTheTableAloneAndReindexNeedsTheFileLock) {
  CoreStation cs("{Enter}");
  testing::install_sample(cs.st);
  Station& st = cs.st;
  db::WorkArea* ver = open_table(st, {"VER"});
  ASSERT_NE(ver, nullptr);
  for (const char* name : {"ALPHA", "BETA", "GAMMA"}) {
    ASSERT_TRUE(ver->append_blank());
    ver->set_text("VERANST", name);
  }
  ver->unlock();
  {
    // Record 2 (BETA) is deleted under a record lock that is released at the block's end, and the
    // later pack drops it.
    db::RecordLock lock(*ver, 2);
    lock.go();
    ver->delete_record();
  }
  {
    OtherStation other(st.data_dir());
    ASSERT_TRUE(other.areas.use(1, "VER", db::OpenMode::Shared));
    // Another station has the table open: the open-error message, the mark stays.
    EXPECT_EQ(pack_table(st, "VER"), PackResult::InUse);
    EXPECT_EQ(cs.hs.backend.keys_left(), 0u);  // the message took its key
    // A record lock of the other station refuses the file lock: nothing rebuilt.
    ASSERT_TRUE(other.areas.area(1).lock_record(1));
    ver = open_table(st, {"VER"});
    ASSERT_NE(ver, nullptr);
    EXPECT_FALSE(reindex_locked(*ver));
  }
  // With the other station gone, the file lock is taken and released again; lastrec still counts
  // the deleted record, so reindexing drops nothing.
  EXPECT_TRUE(reindex_locked(*ver));
  EXPECT_FALSE(ver->file_locked());
  EXPECT_EQ(ver->lastrec(), 3u);
  // Alone with it: packed, open shared again in its fixed area with both indexes.
  ASSERT_EQ(pack_table(st, "VER"), PackResult::Packed);
  // Pack reopens VER in area 51; with BETA gone, GAMMA has become record 2.
  db::WorkArea& again = st.areas.area(51);
  EXPECT_FALSE(again.exclusive());
  EXPECT_EQ(again.lastrec(), 2u);
  EXPECT_EQ(again.index_count(), 2);
  again.go_to(2);
  EXPECT_EQ(again.text("VERANST").substr(0, 5), "GAMMA");
}

}  // namespace
}  // namespace pelora::core
