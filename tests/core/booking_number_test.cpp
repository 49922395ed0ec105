#include "core/booking_number.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <vector>

#include "core/catalogue.h"
#include "platform/db/dbf_file.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;

// One station's table store on the data directory, with the real clock so
// that lock retries wait.
struct PlStore {
  explicit PlStore(const fs::path& dir) : areas(clock, db::ExprContext{&vars, &functions, nullptr}) {
    areas.set_search_path({dir});
  }
  sys::SystemClock clock;
  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas;

  db::WorkArea& open_pl() {
    EXPECT_TRUE(areas.use(1, "PL_2026", db::OpenMode::Shared, "PL"));
    EXPECT_TRUE(areas.set_index(1, {"PL_B2026"}));
    return areas.area(1);
  }
};

// An empty passenger list of 2026 with its booking-number index.
void make_pl(const fs::path& dir) {
  const TableDef* pl = find_table("PL_");
  db::DbfFile::create(dir / "PL_2026.DBF", to_field_specs(pl->fields));
  PlStore s(dir);
  ASSERT_TRUE(s.areas.use(1, "PL_2026", db::OpenMode::Exclusive));
  s.areas.area(1).create_index(dir / "PL_B2026.NTX", pl->indexes[0].key);
}

// Draws a number and appends one line with it, as a booking commit does.
std::int64_t book_one(db::WorkArea& pl, bool deleted = false) {
  const auto n = draw_booking_number(pl);
  if (!n) return 0;
  if (!pl.append_blank()) return 0;
  pl.set_num("BCH_NR", static_cast<double>(n.number()));
  if (deleted) pl.delete_record();
  pl.commit();
  pl.unlock();
  return n.number();
}

TEST(BookingNumber, EmptyListGivesOneAndTheLockIsHeld) {
  pelora::testing::TempDir dir;
  make_pl(dir.path());
  PlStore s(dir.path());
  db::WorkArea& pl = s.open_pl();
  const auto n = draw_booking_number(pl);
  ASSERT_TRUE(n);
  EXPECT_EQ(n.number(), 1);
  EXPECT_TRUE(pl.file_locked());
  // Another station cannot draw while the lock is held.
  PlStore other(dir.path());
  EXPECT_FALSE(draw_booking_number(other.open_pl(), 0));
  pl.unlock();
  EXPECT_TRUE(draw_booking_number(other.open_pl(), 0));
}

TEST(BookingNumber, ContinuesAboveADeletedSeedLine) {
  pelora::testing::TempDir dir;
  make_pl(dir.path());
  PlStore s(dir.path());
  db::WorkArea& pl = s.open_pl();
  // The year rollover's seed: one deleted line at the old last number + 1000.
  ASSERT_TRUE(pl.append_blank());
  pl.set_num("BCH_NR", 4711 + 1000);
  pl.delete_record();
  pl.unlock();
  EXPECT_EQ(book_one(pl), 5712);
  EXPECT_EQ(book_one(pl), 5713);
  // Without an index every record is read.
  pl.clear_indexes();
  EXPECT_EQ(draw_booking_number(pl).number(), 5714);
  pl.unlock();
}

TEST(BookingNumber, ALineAppendedWithoutTheIndexIsNotDrawnAgain) {
  pelora::testing::TempDir dir;
  make_pl(dir.path());
  PlStore s(dir.path());
  db::WorkArea& pl = s.open_pl();
  EXPECT_EQ(book_one(pl), 1);
  // Another station without the booking-number index attached.
  PlStore other(dir.path());
  ASSERT_TRUE(other.areas.use(1, "PL_2026", db::OpenMode::Shared, "PL"));
  db::WorkArea& bare = other.areas.area(1);
  ASSERT_TRUE(bare.append_blank());
  bare.set_num("BCH_NR", 2);
  bare.unlock();
  EXPECT_EQ(book_one(pl), 3);
}

TEST(BookingNumber, TwoProcessesNeverDrawTheSameNumber) {
  pelora::testing::TempDir dir;
  make_pl(dir.path());
  constexpr int kPerProcess = 40;
  EXPECT_TRUE(pelora::testing::run_in_processes(2, [&](int) {
    int status = 0;
    PlStore s(dir.path());
    db::WorkArea& pl = s.open_pl();
    for (int i = 0; i < kPerProcess; ++i)
      if (book_one(pl) == 0) status = 1;
    return status;
  }));
  PlStore s(dir.path());
  db::WorkArea& pl = s.open_pl();
  std::set<std::int64_t> seen;
  int lines = 0;
  pl.set_order(0);
  pl.for_each([&] {
    seen.insert(static_cast<std::int64_t>(pl.num("BCH_NR")));
    ++lines;
    return true;
  });
  EXPECT_EQ(lines, 2 * kPerProcess);
  EXPECT_EQ(static_cast<int>(seen.size()), 2 * kPerProcess);
  EXPECT_EQ(*seen.rbegin(), 2 * kPerProcess);
}

}  // namespace
}  // namespace pelora::core
