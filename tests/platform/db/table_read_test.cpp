// Reading a whole table file with plain reads: the records a shared open
// sees, whole, and the refusals an open gives.

#include <gtest/gtest.h>

#include <string>

#include "db_fixture.h"
#include "platform/db/table_read.h"

namespace pelora::db {
namespace {

using testing::add_people;
using testing::people_fields;
using testing::read_file;
using testing::Station;
using testing::write_file;

// NAME/NR of every record read, "*" after a deleted one.
std::string names(const TableRead& t) {
  std::string out;
  for (std::uint32_t i = 1; i <= t.count(); ++i) {
    const char* r = t.record(i);
    if (!out.empty()) out += ",";
    out += std::string(text::rtrim(std::string_view(r + 1, 10))) + "/" +
           std::string(text::alltrim(std::string_view(r + 19, 5)));
    if (r[0] == kDeletedMark) out += "*";
  }
  return out;
}

TEST(TableRead, ReadsWhatASharedOpenSees) {
  pelora::testing::TempDir dir;
  Station st(dir.path());
  DbfFile::create(dir / "P.DBF", people_fields());
  ASSERT_TRUE(st.areas.use(1, "P", OpenMode::Shared));
  WorkArea& a = st.areas.area(1);
  add_people(a, {{"MEIER", "HANS", 3}, {"ABEL", "ANNA", -12}, {"ZANDER", "ZOE", 1}});
  a.go_to(2);
  ASSERT_TRUE(a.rlock());
  a.delete_record();
  a.unlock();

  // Read while the shared open holds the table, deleted records included.
  TableRead t;
  ASSERT_TRUE(read_table(dir / "P.DBF", t));
  EXPECT_EQ(names(t), "MEIER/3,ABEL/-12*,ZANDER/1");
  ASSERT_EQ(t.fields().size(), 6u);
  EXPECT_EQ(t.fields()[2].name, "NR");
  EXPECT_EQ(t.fields()[2].offset, 19);

  // The same reader again after more appends: the buffer is reused, the new
  // records are seen.
  add_people(a, {{"XAVER", "X", 9}});
  ASSERT_TRUE(read_table(dir / "P.DBF", t));
  EXPECT_EQ(names(t), "MEIER/3,ABEL/-12*,ZANDER/1,XAVER/9");
}

TEST(TableRead, ATableLargerThanTheFirstReadAndACrashRemnant) {
  pelora::testing::TempDir dir;
  Station st(dir.path());
  DbfFile::create(dir / "BIG.DBF", people_fields());
  ASSERT_TRUE(st.areas.use(1, "BIG", OpenMode::Exclusive));
  WorkArea& a = st.areas.area(1);
  // 2,500 records of 41 bytes: past the first read of 64 KB.
  constexpr int kRows = 2500;
  {
    BulkAppends bulk(a);
    for (int i = 1; i <= kRows; ++i) {
      ASSERT_TRUE(a.append_blank());
      a.set_text("NAME", "N" + std::to_string(i));
      a.set_num("NR", i);
      a.commit();
    }
    bulk.finish();
  }
  st.areas.close_all();
  TableRead t;
  ASSERT_TRUE(read_table(dir / "BIG.DBF", t));
  ASSERT_EQ(t.count(), static_cast<std::uint32_t>(kRows));
  EXPECT_EQ(std::string(t.record(kRows) + 1, 5), "N2500");
  EXPECT_EQ(std::string(t.record(1600) + 1, 5), "N1600");

  // A count beyond the records the file holds (a writer killed between the
  // count and the record, or a cut file): only the whole records.
  std::string bytes = read_file(dir / "BIG.DBF");
  bytes.resize(bytes.size() - 1 - 41 - 20);  // the end mark, one record and part of another
  write_file(dir / "BIG.DBF", bytes);
  ASSERT_TRUE(read_table(dir / "BIG.DBF", t));
  EXPECT_EQ(t.count(), static_cast<std::uint32_t>(kRows - 2));
  EXPECT_EQ(std::string(t.record(kRows - 2) + 1, 5), "N2498");
}

TEST(TableRead, RefusedAsAnOpenIs) {
  pelora::testing::TempDir dir;
  Station st(dir.path());
  DbfFile::create(dir / "P.DBF", people_fields());
  write_file(dir / "JUNK.DBF", "not a table at all, not at all, not even close");
  write_file(dir / "SHORT.DBF", "abc");
  std::filesystem::create_directory(dir / "DIR.DBF");
  ASSERT_TRUE(st.areas.use(1, "P", OpenMode::Exclusive));

  struct Case {
    const char* file;
    OpenStatus status;
  } cases[] = {
      {"P.DBF", OpenStatus::InUse},  // exclusive open elsewhere
      {"NONE.DBF", OpenStatus::NotFound},
      {"JUNK.DBF", OpenStatus::BadTable},
      {"SHORT.DBF", OpenStatus::BadTable},
      {"DIR.DBF", OpenStatus::BadTable},
  };
  for (const Case& c : cases) {
    TableRead t;
    const OpenResult r = read_table(dir / c.file, t);
    EXPECT_EQ(r.status, c.status) << c.file << ": " << r.message;
    EXPECT_NE(r.message.find(c.file), std::string::npos) << r.message;
    EXPECT_EQ(t.count(), 0u) << c.file;
  }
  st.areas.close_all();
  TableRead t;
  EXPECT_TRUE(read_table(dir / "P.DBF", t));
  EXPECT_EQ(t.count(), 0u);
}

}  // namespace
}  // namespace pelora::db
