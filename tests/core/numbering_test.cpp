#include "core/numbering.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "platform/db/dbf_file.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "core_fixture.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace pelora::core {
namespace {

namespace fs = std::filesystem;

using Store = testing::RealClockStation;

// A numbered table of the catalogue and how it is numbered.
struct Numbered {
  std::string_view table;
  NumberSpec spec;
};

const Numbered kNumbered[] = {
    {"PL_", {"BCH_NR", 1, 0}},     // booking numbers
    {"VER", {"VER_CODE", 1, 3}},   // operator codes
    {"AGT", {"AGT_CODE", 1, 3}},   // agency codes
    {"KND", {"KND_NR", 2, 0}},     // customer numbers (second index)
    {"ABRA", {"ABR_A_NR", 1, 0}},  // agency settlement numbers
};

std::string file_of(std::string_view table) {
  return *table_file_name(*find_table(table), NameArgs{.year = 2026});
}

// The empty table with its indexes, as the installation makes it.
void make_table(const fs::path& dir, std::string_view table) {
  const TableDef* def = find_table(table);
  ASSERT_NE(def, nullptr) << table;
  db::DbfFile::create(dir / file_of(table), to_field_specs(def->fields));
  Store s(dir);
  ASSERT_TRUE(s.areas.use(1, file_of(table), db::OpenMode::Exclusive));
  for (const IndexDef& ix : def->indexes)
    s.areas.area(1).create_index(dir / *index_file_name(ix, NameArgs{.year = 2026}), ix.key);
}

db::WorkArea& open(Store& s, std::string_view table) {
  const TableDef* def = find_table(table);
  EXPECT_TRUE(s.areas.use(1, file_of(table), db::OpenMode::Shared));
  std::vector<std::string> idx;
  for (const IndexDef& ix : def->indexes) idx.push_back(*index_file_name(ix, NameArgs{.year = 2026}));
  EXPECT_TRUE(s.areas.set_index(1, idx));
  return s.areas.area(1);
}

// Draws a value and appends the record that carries it, as an insertion or
// a commit does; the lock is held from the draw to the append.
std::int64_t draw_and_append(db::WorkArea& a, const NumberSpec& spec) {
  NumberDraw n = draw_next(a, spec, db::WaitPolicy::retries(200, 20));
  if (!n) return 0;
  if (!a.append_blank()) return 0;
  if (spec.digits > 0)
    a.set_text(spec.field, n.code());
  else
    a.set_num(spec.field, static_cast<double>(n.number()));
  n.release();
  return n.number();
}

TEST(Numbering, TwoProcessesDrawingAtOnceGetConsecutiveNumbers) {
  for (const Numbered& t : kNumbered) {
    SCOPED_TRACE(std::string(t.table));
    pelora::testing::TempDir dir;
    make_table(dir.path(), t.table);
    constexpr int kPerProcess = 30;
    EXPECT_TRUE(pelora::testing::run_in_processes(2, [&](int) {
      Store s(dir.path());
      db::WorkArea& a = open(s, t.table);
      for (int i = 0; i < kPerProcess; ++i)
        if (draw_and_append(a, t.spec) == 0) return 1;
      return 0;
    }));
    Store s(dir.path());
    db::WorkArea& a = open(s, t.table);
    a.set_order(0);
    std::set<std::string> seen;
    int records = 0;
    const db::FieldRef f = a.field(t.spec.field);
    a.for_each([&] {
      seen.insert(std::string(a.text(f)));
      ++records;
      return true;
    });
    EXPECT_EQ(records, 2 * kPerProcess);
    EXPECT_EQ(static_cast<int>(seen.size()), 2 * kPerProcess);  // no value twice
    EXPECT_EQ(highest_number(a, t.spec), 2 * kPerProcess);     // and no gap
  }
}

TEST(Numbering, CodesKeepTheirDigitsAndNeverWrap) {
  pelora::testing::TempDir dir;
  make_table(dir.path(), "VER");
  Store s(dir.path());
  db::WorkArea& a = open(s, "VER");
  const NumberSpec code{"VER_CODE", 1, 3};
  {
    NumberDraw n = draw_next(a, code);
    ASSERT_TRUE(n);
    EXPECT_EQ(n.code(), "001");  // empty table
  }
  EXPECT_FALSE(a.file_locked());  // a draw not followed by an append lets go too
  // A code of letters typed by hand sorts after the digits and is passed over.
  for (const char* stored : {"998", "041", "A12"}) {
    ASSERT_TRUE(a.append_blank());
    a.set_text("VER_CODE", stored);
    a.unlock();
  }
  {
    NumberDraw n = draw_next(a, code);
    ASSERT_TRUE(n);
    EXPECT_EQ(n.code(), "999");
    ASSERT_TRUE(a.append_blank());
    a.set_text("VER_CODE", n.code());
  }
  // "999" is the last code: the next draw refuses instead of giving "000".
  NumberDraw n = draw_next(a, code);
  EXPECT_EQ(n.status(), DrawStatus::Exhausted);
  EXPECT_FALSE(a.file_locked());
}

TEST(Numbering, TheHighestRecordCountsWhateverTheScreenShows) {
  pelora::testing::TempDir dir;
  make_table(dir.path(), "VER");
  Store s(dir.path());
  db::WorkArea& a = open(s, "VER");
  for (const char* stored : {"001", "007", "003"}) {
    ASSERT_TRUE(a.append_blank());
    a.set_text("VER_CODE", stored);
    if (std::string(stored) == "007") a.delete_record();  // deleted records count
    a.unlock();
  }
  a.set_filter("VER_CODE='001'");  // a search in force
  a.set_order(0);
  a.go_top();
  const std::uint32_t before = a.recno();
  {
    NumberDraw n = draw_next(a, {"VER_CODE", 1, 3});
    ASSERT_TRUE(n);
    EXPECT_EQ(n.code(), "008");
  }
  // The screen's filter, order and record are as they were.
  EXPECT_EQ(a.filter_text(), "VER_CODE='001'");
  EXPECT_EQ(a.order(), 0);
  EXPECT_EQ(a.recno(), before);
}

TEST(Numbering, ARefusedLockDrawsNothing) {
  pelora::testing::TempDir dir;
  make_table(dir.path(), "PL_");
  Store holder(dir.path()), other(dir.path());
  db::WorkArea& held = open(holder, "PL_");
  NumberDraw first = draw_next(held, {"BCH_NR", 1, 0});
  ASSERT_TRUE(first);
  NumberDraw second = draw_next(open(other, "PL_"), {"BCH_NR", 1, 0}, db::WaitPolicy::once());
  EXPECT_EQ(second.status(), DrawStatus::LockRefused);
}

}  // namespace
}  // namespace pelora::core
