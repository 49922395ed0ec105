// Copy structure, sort into a table, append from another table, copy to a
// delimited text file.

#include <gtest/gtest.h>

#include "db_fixture.h"
#include "platform/db/table_ops.h"
#include "platform/sys/temp_files.h"

namespace pelora::db {
namespace {

namespace fs = std::filesystem;
using testing::add_people;
using testing::people_fields;
using testing::read_file;
using testing::Station;
using testing::write_file;

// Each test gets a fresh temporary directory holding SRC.DBF with five people, opened shared in
// area 1 of station st. Natural order is MEIER/3, ABEL/-12, MEIER/7, ZANDER/1, ABEL/25, and every
// expected string below uses it.
class TableOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DbfFile::create(dir / "SRC.DBF", people_fields());
    ASSERT_TRUE(st.areas.use(1, "SRC", OpenMode::Shared));
    add_people(src(), {
                          {"MEIER", "HANS", 3, 10.5, "20240105", true},
                          {"ABEL", "ANNA", -12, 0, "", false},
                          {"MEIER", "ANNA", 7, -2.25, "20231231", true},
                          {"ZANDER", "ZOE", 1, 99.99, "20240105", false},
                          {"ABEL", "BERT", 25, 1, "20240301", true},
                      });
  }
  WorkArea& src() { return st.areas.area(1); }
  // NAME/NR of every record of a table, in natural order.
  std::string contents(const std::string& table) {
    // A separate Station reads what the file holds without moving src()'s position or using its
    // filter.
    Station s(dir.path());
    EXPECT_TRUE(s.areas.use(1, table, OpenMode::Shared));
    WorkArea& a = s.areas.area(1);
    std::string out;
    for (a.go_top(); !a.eof(); a.skip()) {
      if (!out.empty()) out += ",";
      out += std::string(text::rtrim(a.text("NAME"))) + "/" + std::to_string(int(a.num("NR")));
      // A deleted record stays in the list and is marked with "*".
      if (a.deleted()) out += "*";
    }
    return out;
  }
  // dir must be declared before st: members are built in declaration order, and st is constructed
  // from dir.path().
  pelora::testing::TempDir dir;
  Station st{dir.path()};
};

TEST_F(TableOpsTest, CopyStructureReplacesAnExistingFile) {
  // A file that is not a table at all still gets replaced.
  write_file(dir / "NEW.DBF", "not a table at all");
  copy_structure(src(), dir / "NEW.DBF");
  Station s(dir.path());
  ASSERT_TRUE(s.areas.use(1, "NEW", OpenMode::Shared));
  // Only the structure is copied, so the new table has no records.
  EXPECT_EQ(s.areas.area(1).lastrec(), 0u);
  ASSERT_EQ(s.areas.area(1).fields().size(), 6u);
  // The fourth field (BETRAG) keeps its two decimals, the same ones the delimited output shows as
  // 10.50.
  EXPECT_EQ(s.areas.area(1).fields()[3].decimals, 2);
  // Copying over a table another open holds is refused, the file kept.
  EXPECT_THROW(copy_structure(src(), dir / "NEW.DBF"), DbError);
  s.areas.close_all();
  // With a field list, the target takes just those fields, in the listed order rather than the
  // source's order.
  copy_structure(src(), dir / "PART.DBF", {"NR", "NAME"});
  ASSERT_TRUE(s.areas.use(1, "PART", OpenMode::Shared));
  EXPECT_EQ(s.areas.area(1).fields()[0].name, "NR");
  EXPECT_EQ(s.areas.area(1).field_count(), 2);
  // A field name the source does not have is refused.
  EXPECT_THROW(copy_structure(src(), dir / "X.DBF", {"NOPE"}), DbError);
}

TEST_F(TableOpsTest, SortIntoATable) {
  struct Case {
    std::vector<SortKey> keys;
    const char* condition;
    const char* expected;
  } cases[] = {
      {{{"NAME"}, {"NR"}}, "", "ABEL/-12,ABEL/25,MEIER/3,MEIER/7,ZANDER/1"},
      {{{"NAME"}, {"NR", true}}, "", "ABEL/25,ABEL/-12,MEIER/7,MEIER/3,ZANDER/1"},
      {{{"NR"}}, "", "ABEL/-12,ZANDER/1,MEIER/3,MEIER/7,ABEL/25"},  // by value
      {{{"DATUM"}}, "", "ABEL/-12,MEIER/7,MEIER/3,ZANDER/1,ABEL/25"},  // empty first, ties stable
      {{{"NAME", true}}, "AKTIV", "MEIER/3,MEIER/7,ABEL/25"},
  };
  for (const Case& c : cases) {
    std::string want = c.expected;
    // The expected record count is the number of commas plus one. Five names have four commas, so
    // sort_to must return 5.
    auto n = static_cast<std::int64_t>(std::count(want.begin(), want.end(), ',') + 1);
    EXPECT_EQ(sort_to(src(), dir / "SORTED.DBF", c.keys, c.condition), n);
    EXPECT_EQ(contents("SORTED"), c.expected);
  }
  // The source's filter applies, and its position stays.
  src().set_filter("NR > 2");
  src().go_to(4);
  EXPECT_EQ(sort_to(src(), dir / "SORTED.DBF", {{"NR"}}), 3);
  EXPECT_EQ(contents("SORTED"), "MEIER/3,MEIER/7,ABEL/25");
  EXPECT_EQ(src().recno(), 4u);
  // Cancelled: no target, an old one kept as it was.
  std::string before = read_file(dir / "SORTED.DBF");
  src().clear_filter();
  // This adds 1100 blank-named records with NR 0 to 1099.
  for (int i = 0; i < 1100; ++i) add_people(src(), {{"X", "", double(i)}});
  // A cancel callback that answers true makes sort_to return -1.
  EXPECT_EQ(sort_to(src(), dir / "SORTED.DBF", {{"NR"}}, "", [] { return true; }), -1);
  EXPECT_EQ(read_file(dir / "SORTED.DBF"), before);
  EXPECT_EQ(sort_to(src(), dir / "NEVER.DBF", {{"NR"}}, "", [] { return true; }), -1);
  EXPECT_FALSE(fs::exists(dir / "NEVER.DBF"));
}

TEST_F(TableOpsTest, SortInPlaceNeedsTheTableAloneAndKeepsEveryRecordAndTheFileMode) {
  src().set_filter("NR > 2");  // a filter must not lose the records it hides
  src().go_to(2);
  ASSERT_TRUE(src().rlock());
  src().delete_record();
  src().unlock();
  // Shared, or with an index attached: refused, the table as it was.
  EXPECT_THROW(sort_in_place(src(), {{"NAME"}}), DbError);
  fs::permissions(dir / "SRC.DBF", fs::perms(0640));
  st.areas.close_all();
  ASSERT_TRUE(st.areas.use(1, "SRC", OpenMode::Exclusive));
  src().create_index(dir / "SRC.NTX", "NAME");
  EXPECT_THROW(sort_in_place(src(), {{"NAME"}}), DbError);
  src().clear_indexes();
  // The filter is set again because the reopen above dropped it.
  src().set_filter("NR > 2");

  // All 5 records are sorted despite the filter, by NAME ascending, then NR descending. Afterwards
  // the area stands on record 1.
  EXPECT_EQ(sort_in_place(src(), {{"NAME"}, {"NR", true}}), 5u);
  EXPECT_EQ(src().recno(), 1u);
  EXPECT_EQ(src().text("NAME").substr(0, 4), "ABEL");
  st.areas.close_all();
  EXPECT_EQ(contents("SRC"), "ABEL/25,ABEL/-12*,MEIER/7,MEIER/3,ZANDER/1");
  EXPECT_EQ(fs::status(dir / "SRC.DBF").permissions() & fs::perms::all, fs::perms(0640));
  // Every temporary file made during the rewrite is gone.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_FALSE(sys::is_temporary_name(e.path().filename().string())) << e.path();
}

TEST_F(TableOpsTest, AppendFromMatchesFieldsByName) {
  // A target with another field order, a narrower number, an extra field
  // and no DATUM; one source record deleted.
  DbfFile::create(dir / "DST.DBF", {{"EXTRA", FieldType::Character, 3, 0},
                                    {"NR", FieldType::Numeric, 6, 1},
                                    {"NAME", FieldType::Character, 4, 0},
                                    {"AKTIV", FieldType::Character, 1, 0}});
  // Source record 2 is deleted, so a deleted record gets carried over.
  src().go_to(2);
  ASSERT_TRUE(src().rlock());
  src().delete_record();
  src().unlock();
  ASSERT_TRUE(st.areas.use(2, "DST", OpenMode::Shared));
  WorkArea& dst = st.areas.area(2);
  dst.create_index(dir / "DST.NTX", "NAME");
  // NR > 0 selects source records 1, 3, 4 and 5. They become DST records 1 to 4.
  EXPECT_EQ(append_from(dst, dir / "SRC.DBF", "NR > 0"), 4u);
  // All 5 records are copied with NAME only, becoming DST records 5 to 9. Record 6 comes from the
  // deleted source record 2.
  EXPECT_EQ(append_from(dst, dir / "SRC.DBF", "", {"NAME"}), 5u);
  EXPECT_FALSE(dst.file_locked());
  EXPECT_FALSE(dst.record_locked(9)) << "appended records are released";
  dst.set_order(0);
  dst.go_to(1);
  // "MEIER" is cut to the 4-wide NAME field. NR 3 is written right-aligned at width 6 with one
  // decimal.
  EXPECT_EQ(dst.text("NAME"), "MEIE");
  EXPECT_EQ(dst.text("NR"), "   3.0");
  EXPECT_EQ(dst.text("AKTIV"), " ") << "types differ: not carried over";
  EXPECT_EQ(dst.text("EXTRA"), "   ");
  dst.go_to(6);
  EXPECT_TRUE(dst.deleted()) << "deletion marks are kept";
  EXPECT_EQ(dst.num("NR"), 0) << "only the listed fields";
  EXPECT_NTX_OK(dir / "DST.DBF", dir / "DST.NTX");
  dst.set_order(1);
  dst.go_top();
  EXPECT_EQ(dst.text("NAME"), "ABEL");

  // Appending the current record of another area.
  src().go_to(4);
  // The current record (4, ZANDER) is appended and left locked, which is why dst.unlock() follows.
  ASSERT_TRUE(dst.append_from_record(src()));
  EXPECT_EQ(dst.text("NAME"), "ZAND");
  EXPECT_EQ(dst.num("NR"), 1);
  dst.unlock();
  EXPECT_NTX_OK(dir / "DST.DBF", dir / "DST.NTX");
  EXPECT_THROW(append_from(dst, dir / "MISSING.DBF"), DbError);
  // From the table itself: what it held when the append began, once.
  EXPECT_EQ(append_from(src(), dir / "SRC.DBF"), 5u);
  EXPECT_EQ(src().lastrec(), 10u);
}

TEST_F(TableOpsTest, CopyToDelimitedText) {
  // The filter drops ABEL/-12. The condition then keeps records 1, 3 and 5 (AKTIV) and record 4
  // (NR = 1).
  src().set_filter("NR > 0");
  EXPECT_EQ(copy_to_delimited(src(), dir / "OUT.TXT", {"NAME", "NR", "BETRAG", "DATUM", "AKTIV"},
                              "AKTIV .or. NR = 1"),
            4u);
  // Text is quoted, numbers carry their field's decimals, dates come out as yyyymmdd and logicals
  // as T/F. Each line ends in CRLF.
  EXPECT_EQ(read_file(dir / "OUT.TXT"),
            "\"MEIER\",3,10.50,20240105,T\r\n"
            "\"MEIER\",7,-2.25,20231231,T\r\n"
            "\"ZANDER\",1,99.99,20240105,F\r\n"
            "\"ABEL\",25,1.00,20240301,T\r\n");
  src().clear_filter();
  // Without a field list every field is written, in table order.
  EXPECT_EQ(copy_to_delimited(src(), dir / "ALL.TXT"), 5u);
  EXPECT_EQ(read_file(dir / "ALL.TXT").substr(0, 38), "\"MEIER\",\"HANS\",3,10.50,20240105,T\r\n\"AB");
}

}  // namespace
}  // namespace pelora::db
