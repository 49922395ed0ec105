// Work areas: opening, navigation, seeks, filters, writes and the indexes
// that follow them, whole-table operations.

#include <gtest/gtest.h>

#include <set>

#include "db_fixture.h"
#include "platform/db/table_ops.h"
#include "platform/expr/error.h"

namespace pelora::db {
namespace {

namespace fs = std::filesystem;
using testing::add_people;
using testing::people_fields;
using testing::Person;
using testing::Station;

class WorkAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DbfFile::create(dir / "PEOPLE.DBF", people_fields());
    ASSERT_TRUE(st.areas.use(1, "PEOPLE", OpenMode::Shared));
    add_people(a(), {
                        {"MEIER", "HANS", 3, 10.5, "20240105", true},
                        {"ABEL", "ANNA", 12, 0, "", false},
                        {"MEIERHOF", "KARL", 7, -2.25, "20231231", true},
                        {"ZANDER", "ZOE", 1, 99.99, "20240105", false},
                        {"MEIER", "ANNA", 25, 1, "20240301", true},
                    });
  }
  WorkArea& a() { return st.areas.area(1); }
  std::string names() {
    std::string out;
    for (a().go_top(); !a().eof(); a().skip()) {
      if (!out.empty()) out += ",";
      out += std::string(text::rtrim(a().text("NAME"))) + "/" +
             std::string(text::rtrim(a().text("VORNAME")));
    }
    return out;
  }
  std::vector<std::uint32_t> recnos() {
    std::vector<std::uint32_t> out;
    for (a().go_top(); !a().eof(); a().skip()) out.push_back(a().recno());
    return out;
  }
  void index_all() {
    a().create_index(dir / "P_NAME.NTX", "NAME+VORNAME");
    a().create_index(dir / "P_NR.NTX", "NR");
    a().create_index(dir / "P_DAT.NTX", "dtos(DATUM)");
    a().set_order(1);
  }
  void check_indexes() {
    a().commit();
    for (const char* n : {"P_NAME.NTX", "P_NR.NTX", "P_DAT.NTX"})
      EXPECT_NTX_OK(dir / "PEOPLE.DBF", dir / n);
  }

  pelora::testing::TempDir dir;
  Station st{dir.path()};
};

TEST_F(WorkAreaTest, NaturalOrderNavigation) {
  EXPECT_EQ(recnos(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  a().go_bottom();
  EXPECT_EQ(a().recno(), 5u);
  a().skip(-2);
  EXPECT_EQ(a().recno(), 3u);
  a().skip(-10);
  EXPECT_EQ(a().recno(), 1u);
  EXPECT_TRUE(a().bof());
  a().skip(10);
  EXPECT_TRUE(a().eof());
  EXPECT_EQ(a().recno(), 6u);
  EXPECT_EQ(a().text("NAME"), "          ") << "EOF shows a blank record";
  a().skip(-1);
  EXPECT_EQ(a().recno(), 5u);
  a().go_to(2);
  EXPECT_EQ(a().text("NAME"), "ABEL      ");
  a().go_to(99);
  EXPECT_TRUE(a().eof());
  EXPECT_EQ(a().lastrec(), 5u);
}

TEST_F(WorkAreaTest, TypedFieldAccess) {
  a().go_to(3);
  EXPECT_EQ(a().text("name"), "MEIERHOF  ");
  EXPECT_EQ(a().num("NR"), 7);
  EXPECT_EQ(a().num("BETRAG"), -2.25);
  EXPECT_EQ(text::to_dtos(a().date("DATUM")), "20231231");
  EXPECT_TRUE(a().logical("AKTIV"));
  a().go_to(2);
  EXPECT_TRUE(a().date("DATUM").empty());
  EXPECT_EQ(a().get("NR"), expr::Value(12.0));
  EXPECT_EQ(a().get("AKTIV"), expr::Value(false));
  EXPECT_THROW(a().text("NOSUCH"), DbError);
  // Names are found whatever their case and blanks around them; the first
  // and the last field, and a name longer than any field name can be.
  EXPECT_EQ(a().field_index(" vorName "), 1);
  EXPECT_EQ(a().field_index("name"), 0);
  EXPECT_EQ(a().field_index("AKTIV"), a().field_count() - 1);
  EXPECT_EQ(a().field_index("NAMEVORNAMEX"), -1);
  EXPECT_EQ(a().field_index(""), -1);
  EXPECT_THROW(a().set_num("NAME", 1), DbError);

  // Generic writes as the raw editor makes them.
  ASSERT_TRUE(a().rlock());
  a().put("NR", expr::Value("  42"));
  a().put("DATUM", expr::Value("24.12.24"));
  a().put("AKTIV", expr::Value("J"));
  a().put("BETRAG", expr::Value(3.14159));
  EXPECT_THROW(a().put("DATUM", expr::Value(5.0)), DbError);
  a().unlock();
  a().go_to(2);
  EXPECT_EQ(a().text("NR"), "   42");
  EXPECT_EQ(text::to_dtos(a().date("DATUM")), "20241224");
  EXPECT_TRUE(a().logical("AKTIV"));
  EXPECT_EQ(a().text("BETRAG"), "    3.14");

  // A field handle belongs to its table.
  FieldRef nr = a().field("NR");
  ASSERT_TRUE(st.areas.use(1, "PEOPLE", OpenMode::Shared));
  EXPECT_THROW(a().num(nr), DbError);
}

TEST_F(WorkAreaTest, IndexOrderAndSeekRules) {
  index_all();
  EXPECT_EQ(names(), "ABEL/ANNA,MEIER/ANNA,MEIER/HANS,MEIERHOF/KARL,ZANDER/ZOE");

  struct Case {
    const char* key;
    SeekMode mode;
    bool found;
    const char* lands;  // NAME/VORNAME, or "EOF"
  } cases[] = {
      {"MEIER", SeekMode::Soft, true, "MEIER/ANNA"},          // shorter text: leading part
      {"MEIER     HANS", SeekMode::Soft, true, "MEIER/HANS"},  // whole key
      {"MEIERH", SeekMode::Soft, true, "MEIERHOF/KARL"},
      {"MEIER     B", SeekMode::Soft, false, "MEIER/HANS"},     // next greater key
      {"MUELLER", SeekMode::Soft, false, "ZANDER/ZOE"},
      {"ZZZ", SeekMode::Soft, false, "EOF"},
      {"MUELLER", SeekMode::Exact, false, "EOF"},
      {"ABEL", SeekMode::Exact, true, "ABEL/ANNA"},
      {"abel", SeekMode::Soft, false, "EOF"},  // case matters: 'a' sorts after 'Z'
  };
  for (const Case& c : cases) {
    EXPECT_EQ(a().seek(c.key, c.mode), c.found) << c.key;
    EXPECT_EQ(a().found(), c.found) << c.key;
    std::string at = a().eof() ? "EOF"
                               : std::string(text::rtrim(a().text("NAME"))) + "/" +
                                     std::string(text::rtrim(a().text("VORNAME")));
    EXPECT_EQ(at, c.lands) << c.key;
  }

  // "Seek, then walk while the key is equal".
  a().seek("MEIER ");
  int n = 0;
  while (!a().eof() && a().text("NAME") == "MEIER     ") {
    ++n;
    a().skip();
  }
  EXPECT_EQ(n, 2);

  // Numeric key: right-aligned text of the field width sorts by value.
  a().set_order(2);
  EXPECT_EQ(recnos(), (std::vector<std::uint32_t>{4, 1, 3, 2, 5}));
  EXPECT_TRUE(a().seek(expr::Value(7.0)));
  EXPECT_EQ(a().recno(), 3u);
  EXPECT_FALSE(a().seek(expr::Value(8.0)));
  EXPECT_EQ(a().recno(), 2u);  // 12 is the next greater number
}

TEST_F(WorkAreaTest, EmptyDatesSortFirstAndDateSeeks) {
  index_all();
  a().set_order(3);
  a().go_top();
  EXPECT_EQ(a().recno(), 2u) << "the empty date comes before every date";
  EXPECT_TRUE(a().seek(expr::Value(*text::Date::from_ymd(2024, 1, 5))));
  EXPECT_EQ(a().recno(), 1u) << "equal keys in record-number order";
  a().skip();
  EXPECT_EQ(a().recno(), 4u);
  EXPECT_FALSE(a().seek(expr::Value(*text::Date::from_ymd(2024, 2, 1))));
  EXPECT_EQ(a().recno(), 5u);
  EXPECT_TRUE(a().seek("2024"));  // partial date key
  EXPECT_EQ(a().recno(), 1u);
}

TEST_F(WorkAreaTest, OrderSwitchKeepsTheRecordAndSkipsFromIt) {
  index_all();
  a().set_order(0);
  a().go_to(3);  // MEIERHOF
  a().set_order(1);
  EXPECT_EQ(a().recno(), 3u);
  a().skip();
  EXPECT_EQ(a().text("NAME"), "ZANDER    ");
  a().skip(-2);
  EXPECT_EQ(a().text("NAME"), "MEIER     ");
  EXPECT_EQ(a().text("VORNAME"), "HANS    ");
  a().go_bottom();
  EXPECT_EQ(a().recno(), 4u);
  a().skip(-10);
  EXPECT_TRUE(a().bof());
  EXPECT_EQ(a().recno(), 2u);
}

TEST_F(WorkAreaTest, WritesKeepEveryIndexCurrent) {
  index_all();
  // A key change through a field write: the name order follows at once.
  ASSERT_TRUE(a().seek("ZANDER"));
  ASSERT_TRUE(a().rlock());
  a().set_text("NAME", "AALTO");
  a().set_num("NR", 100);
  a().unlock();
  EXPECT_EQ(names(), "AALTO/ZOE,ABEL/ANNA,MEIER/ANNA,MEIER/HANS,MEIERHOF/KARL");
  a().set_order(2);
  a().go_bottom();
  EXPECT_EQ(a().recno(), 4u);
  // Appends go into every index, the blank record's keys replaced by the
  // written ones.
  a().set_order(1);
  add_people(a(), {{"BAUER", "BEN", 50, 1, "20200101", true}, {"", "", 0, 0, "", false}});
  EXPECT_EQ(names(), "/,AALTO/ZOE,ABEL/ANNA,BAUER/BEN,MEIER/ANNA,MEIER/HANS,MEIERHOF/KARL");
  a().set_order(3);
  a().go_top();
  EXPECT_EQ(a().recno(), 2u);
  check_indexes();
  // A write moves the record within the order, and the next skip goes on
  // from its new place.
  a().set_order(1);
  ASSERT_TRUE(a().seek("ABEL"));
  ASSERT_TRUE(a().rlock());
  a().set_text("NAME", "ZZ");
  a().commit();
  a().skip();
  EXPECT_TRUE(a().eof());
  a().unlock();
  check_indexes();
}

TEST_F(WorkAreaTest, FilterIsEvaluatedOnEveryReadWithLiveFormVariables) {
  index_all();
  std::string x_name = "MEIER";
  expr::Binding bound = st.vars.bind_scoped("X_NAME", &x_name);
  a().set_filter("alltrim(X_NAME)$NAME .and. NR>2");
  EXPECT_EQ(names(), "MEIER/ANNA,MEIER/HANS,MEIERHOF/KARL");
  x_name = "HOF";  // a form variable changed between two reads
  EXPECT_EQ(names(), "MEIERHOF/KARL");
  x_name = "";  // "$" is false for an empty left side
  EXPECT_EQ(names(), "");
  EXPECT_TRUE(a().eof());
  EXPECT_TRUE(a().bof());
  x_name = "MEIER";
  // A seek lands only on a record the filter shows.
  a().set_filter("alltrim(X_NAME)$NAME .and. NR>5");
  EXPECT_TRUE(a().seek("MEIER"));
  EXPECT_EQ(a().text("VORNAME"), "ANNA    ");
  a().skip();
  EXPECT_EQ(a().text("NAME"), "MEIERHOF  ");
  a().skip(-5);
  EXPECT_TRUE(a().bof());
  EXPECT_EQ(a().text("VORNAME"), "ANNA    ");
  a().set_order(0);
  a().go_bottom();
  EXPECT_EQ(a().recno(), 5u);
  a().skip(-1);
  EXPECT_EQ(a().recno(), 3u);
  // Comparison rules in filters: "=" ignores trailing blanks, "==" does not.
  a().set_filter("NAME = 'MEIER'");
  EXPECT_EQ(recnos(), (std::vector<std::uint32_t>{1, 5}));
  a().set_filter("NAME == 'MEIER'");
  EXPECT_EQ(recnos(), std::vector<std::uint32_t>{});
  a().set_filter("NAME == 'MEIER     '");
  EXPECT_EQ(recnos(), (std::vector<std::uint32_t>{1, 5}));
  a().set_filter("DATUM < ctod('01.01.90')");
  EXPECT_EQ(recnos(), std::vector<std::uint32_t>{2}) << "the empty date is before every date";
  a().clear_filter();
  EXPECT_EQ(recnos().size(), 5u);
  EXPECT_THROW(a().set_filter("NOSUCH > 1"), expr::ExprError);
  EXPECT_THROW(a().set_filter("NAME"), expr::ExprError);
  // The variable going away makes the filter fail loudly, not read freed memory.
  a().set_filter("X_NAME $ NAME");
  bound.reset();
  EXPECT_THROW(a().go_top(), expr::ExprError);
}

TEST_F(WorkAreaTest, DeletedRecordsStayVisible) {
  index_all();
  a().set_order(0);
  a().go_to(2);
  ASSERT_TRUE(a().rlock());
  a().delete_record();
  EXPECT_TRUE(a().deleted());
  a().unlock();
  EXPECT_EQ(recnos().size(), 5u);
  a().go_to(2);
  EXPECT_TRUE(a().deleted());
  a().set_filter("!deleted()");
  EXPECT_EQ(recnos(), (std::vector<std::uint32_t>{1, 3, 4, 5}));
  a().clear_filter();
  EXPECT_EQ(a().count("deleted()"), 1u);
  EXPECT_EQ(a().count(), 5u);
  a().go_to(2);
  ASSERT_TRUE(a().rlock());
  a().recall();
  a().unlock();
  EXPECT_EQ(a().count("deleted()"), 0u);
}

TEST_F(WorkAreaTest, WorkAreaFunctionsAnswerForTheFilteredArea) {
  // Area 2 is current while area 1's filter runs: RECNO() means area 1's.
  ASSERT_TRUE(st.areas.use(2, "PEOPLE", OpenMode::Shared, "OTHER"));
  st.areas.select(2);
  a().set_filter("RECNO() > 3");
  EXPECT_EQ(recnos(), (std::vector<std::uint32_t>{4, 5}));
  expr::Expr e = st.areas.compile("RECNO() + LASTREC() + iif(EOF(), 100, 0)");
  st.areas.area(2).go_to(2);
  EXPECT_EQ(e.eval_number(), 2 + 5);
  // Another area's field through its alias.
  expr::Expr q = st.areas.compile("PEOPLE->NAME + '|' + NAME");
  a().clear_filter();
  a().go_to(3);
  EXPECT_EQ(q.eval_text(), "MEIERHOF  |ABEL      ");
}

TEST_F(WorkAreaTest, LocateContinueAndCount) {
  index_all();
  a().set_order(2);  // by NR
  EXPECT_TRUE(a().locate("AKTIV"));
  EXPECT_EQ(a().num("NR"), 3);
  EXPECT_TRUE(a().continue_locate());
  EXPECT_EQ(a().num("NR"), 7);
  EXPECT_TRUE(a().continue_locate());
  EXPECT_EQ(a().num("NR"), 25);
  EXPECT_FALSE(a().continue_locate());
  EXPECT_TRUE(a().eof());
  EXPECT_FALSE(a().found());
  a().go_to(3);
  EXPECT_EQ(a().count("'MEIER'$NAME"), 3u);
  EXPECT_EQ(a().recno(), 3u) << "count keeps the position";
}

TEST_F(WorkAreaTest, AppendLocksTheNewRecordAndReturnsToTheOrder) {
  index_all();
  ASSERT_TRUE(a().append_blank());
  EXPECT_EQ(a().recno(), 6u);
  EXPECT_TRUE(a().record_locked(6));
  a().set_text("NAME", "NEU");
  a().unlock();
  EXPECT_FALSE(a().record_locked(6));
  EXPECT_EQ(a().lastrec(), 6u);
  ASSERT_TRUE(a().seek("NEU"));
  EXPECT_EQ(a().recno(), 6u);
  check_indexes();
}

TEST_F(WorkAreaTest, SeveralIndexesBuiltInOnePass) {
  // Keys copied from the record and a key the evaluator computes, side by side.
  a().create_indexes({{dir / "P_NAME.NTX", "NAME+VORNAME"},
                      {dir / "P_NR.NTX", "NR"},
                      {dir / "P_MID.NTX", "substr(NAME,2,3)"},
                      {dir / "P_DAT.NTX", "dtos(DATUM)"}});
  EXPECT_EQ(a().index_count(), 4);
  EXPECT_EQ(a().order(), 4);
  check_indexes();
  a().set_order(1);
  EXPECT_EQ(names(), "ABEL/ANNA,MEIER/ANNA,MEIER/HANS,MEIERHOF/KARL,ZANDER/ZOE");
  a().set_order(3);
  EXPECT_EQ(names(), "ZANDER/ZOE,ABEL/ANNA,MEIER/HANS,MEIERHOF/KARL,MEIER/ANNA");
  EXPECT_NTX_OK(dir / "PEOPLE.DBF", dir / "P_MID.NTX");
  // A key that does not compile attaches none of the set.
  EXPECT_ANY_THROW(a().create_indexes({{dir / "P_X.NTX", "NR"}, {dir / "P_Y.NTX", "NOSUCH+NAME"}}));
  EXPECT_EQ(a().index_count(), 4);
}

// One index of a set that cannot be replaced (its name is taken by a
// folder) fails the rebuild; every other one is rebuilt whole and stays
// usable, and nothing is left behind.
TEST_F(WorkAreaTest, RebuildOfASetWithOneFailingIndex) {
  index_all();
  ASSERT_TRUE(st.areas.use(1, "PEOPLE", OpenMode::Exclusive));
  for (const char* n : {"P_NAME", "P_NR", "P_DAT"}) ASSERT_TRUE(a().add_index(dir / (std::string(n) + ".NTX")));
  a().go_to(2);
  a().set_text("NAME", "BERG");  // the table changes, the old files follow it
  a().commit();
  fs::remove(dir / "P_NR.NTX");
  fs::create_directories(dir / "P_NR.NTX" / "X");
  EXPECT_THROW(a().reindex(), DbError);
  for (const char* n : {"P_NAME.NTX", "P_DAT.NTX"}) EXPECT_NTX_OK(dir / "PEOPLE.DBF", dir / n);
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(dir.path())) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"PEOPLE.DBF", "P_NAME.NTX", "P_NR.NTX", "P_DAT.NTX"}));
  a().set_order(1);
  EXPECT_EQ(names(), "BERG/ANNA,MEIER/ANNA,MEIER/HANS,MEIERHOF/KARL,ZANDER/ZOE");
  a().set_order(3);
  ASSERT_TRUE(a().seek("20231231"));
  EXPECT_EQ(a().recno(), 3u);
}

TEST_F(WorkAreaTest, PackZapAndReindex) {
  index_all();
  // Pack needs the table to itself.
  EXPECT_THROW(a().pack(), DbError);
  ASSERT_TRUE(st.areas.use(1, "PEOPLE", OpenMode::Exclusive));
  for (const char* n : {"P_NAME", "P_NR", "P_DAT"}) ASSERT_TRUE(a().add_index(dir / (std::string(n) + ".NTX")));
  EXPECT_EQ(a().order(), 1);
  for (std::uint32_t r : {2u, 4u}) {
    a().set_order(0);
    a().go_to(r);
    a().delete_record();
  }
  a().pack();
  EXPECT_EQ(a().lastrec(), 3u);
  a().set_order(1);
  EXPECT_EQ(names(), "MEIER/ANNA,MEIER/HANS,MEIERHOF/KARL");
  check_indexes();
  a().set_order(0);
  EXPECT_EQ(recnos(), (std::vector<std::uint32_t>{1, 2, 3}));

  // Reindex rebuilds from the table.
  a().reindex();
  check_indexes();
  a().set_order(2);
  a().go_top();
  EXPECT_EQ(a().num("NR"), 3);

  a().zap();
  EXPECT_EQ(a().lastrec(), 0u);
  EXPECT_TRUE(a().eof());
  a().go_top();
  EXPECT_TRUE(a().eof() && a().bof());
  check_indexes();
  EXPECT_EQ(fs::file_size(dir / "PEOPLE.DBF"), 32u + 6 * 32 + 1 + 1);
}

TEST_F(WorkAreaTest, BrokenIndexIsRebuiltNotRepaired) {
  index_all();
  st.areas.close(1);
  // Scribble over the key page of the name index.
  {
    std::string b = testing::read_file(dir / "P_NAME.NTX");
    ASSERT_GE(b.size(), 2048u);
    for (std::size_t i = 1024; i < 1100; ++i) b[i] = '\xFF';
    testing::write_file(dir / "P_NAME.NTX", b);
  }
  ASSERT_TRUE(st.areas.use(1, "PEOPLE", OpenMode::Shared));
  // Opening checks the header only; the broken page shows on first use,
  // which rebuilds the file and runs the move again.
  OpenResult r = a().add_index(dir / "P_NAME.NTX");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(names(), "ABEL/ANNA,MEIER/ANNA,MEIER/HANS,MEIERHOF/KARL,ZANDER/ZOE");
  EXPECT_FALSE(a().file_locked()) << "the lock taken for the rebuild is released";
  EXPECT_NE(testing::read_file(dir / "P_NAME.NTX").substr(1024, 76), std::string(76, '\xFF'))
      << "the file was rebuilt";
  EXPECT_NTX_OK(dir / "PEOPLE.DBF", dir / "P_NAME.NTX");

  // A missing index is a result, not an exception.
  EXPECT_EQ(a().add_index(dir / "NONE.NTX").status, OpenStatus::NotFound);
}

TEST_F(WorkAreaTest, FailedRebuildKeepsTheOldIndexInUse) {
  fs::create_directory(dir / "IX");
  a().create_index(dir / "IX" / "P_NAME.NTX", "NAME+VORNAME");
  // The new file cannot be written: the rebuild fails and says so.
  fs::remove_all(dir / "IX");
  EXPECT_THROW(a().reindex(), DbError);
  // The area goes on with the index it had, for reading and writing.
  EXPECT_EQ(names(), "ABEL/ANNA,MEIER/ANNA,MEIER/HANS,MEIERHOF/KARL,ZANDER/ZOE");
  ASSERT_TRUE(a().append_blank());
  a().set_text(a().field("NAME"), "BAUER");
  a().unlock();
  EXPECT_EQ(names(), "ABEL/ANNA,BAUER/,MEIER/ANNA,MEIER/HANS,MEIERHOF/KARL,ZANDER/ZOE");
}

TEST_F(WorkAreaTest, OpeningAndAliases) {
  WorkAreas& w = st.areas;
  EXPECT_EQ(w.area(1).alias(), "PEOPLE");
  EXPECT_EQ(w.use(2, "people", OpenMode::Shared).status, OpenStatus::AliasInUse);
  ASSERT_TRUE(w.use(2, "people.dbf", OpenMode::Shared, "P2"));
  EXPECT_EQ(w.selected(), 2);
  EXPECT_TRUE(w.select("people"));
  EXPECT_EQ(w.selected(), 1);
  EXPECT_FALSE(w.select("NOPE"));
  EXPECT_EQ(w.use(3, "MISSING", OpenMode::Shared).status, OpenStatus::NotFound);
  EXPECT_FALSE(w.area(3).used());
  EXPECT_EQ(w.use(3, "../PEOPLE", OpenMode::Shared).status, OpenStatus::NotFound);
  EXPECT_EQ(w.use(3, "PEOPLE", OpenMode::Exclusive, "P3").status, OpenStatus::InUse);
  EXPECT_EQ(w.free_area(), 3);
  // Names a user typed stay inside the data directory.
  EXPECT_FALSE(w.resolve("sub/PEOPLE"));
  EXPECT_FALSE(w.resolve(".."));
  EXPECT_THROW(w.new_file_path("../X"), DbError);
  ASSERT_TRUE(w.use_file(3, dir / "PEOPLE.DBF", OpenMode::Shared, "BYPATH"));
  w.close(3);
  ASSERT_TRUE(w.use(250, "PEOPLE", OpenMode::Shared, "LAST"));
  EXPECT_THROW(w.select(251), DbError);
  w.close_all();
  EXPECT_FALSE(w.area(1).used());
  ASSERT_TRUE(w.use(0, "PEOPLE", OpenMode::Exclusive));
  EXPECT_EQ(w.selected(), 1);
}

TEST_F(WorkAreaTest, IndexesAttachedByNameInAFixedOrder) {
  index_all();
  ASSERT_TRUE(st.areas.use(1, "PEOPLE", OpenMode::Shared));
  EXPECT_EQ(a().index_count(), 0);
  ASSERT_TRUE(st.areas.set_index(1, {"p_dat", "P_NR", "P_NAME.NTX"}));
  EXPECT_EQ(a().order(), 1);
  EXPECT_EQ(a().index_info(2).key_expr, "NR");
  EXPECT_EQ(a().index_info(3).key_size, 18);
  a().set_order(3);
  EXPECT_EQ(names(), "ABEL/ANNA,MEIER/ANNA,MEIER/HANS,MEIERHOF/KARL,ZANDER/ZOE");
  a().set_order(0);
  EXPECT_EQ(recnos(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(st.areas.set_index(1, {"P_NR", "NOPE"}).status, OpenStatus::NotFound);
  // An index whose key does not fit the table is refused.
  DbfFile::create(dir / "OTHER.DBF", {{"CODE", FieldType::Character, 3, 0}});
  ASSERT_TRUE(st.areas.use(2, "OTHER", OpenMode::Shared));
  EXPECT_EQ(st.areas.area(2).add_index(dir / "P_NAME.NTX").status, OpenStatus::BadIndex);
}

TEST_F(WorkAreaTest, FileLockAndRecordLocksInOneStation) {
  // Two areas on one table behave like two stations.
  ASSERT_TRUE(st.areas.use(2, "PEOPLE", OpenMode::Shared, "P2"));
  WorkArea& b = st.areas.area(2);
  a().go_to(1);
  b.go_to(1);
  ASSERT_TRUE(a().rlock());
  EXPECT_FALSE(b.rlock());
  EXPECT_FALSE(b.flock());
  b.go_to(2);
  EXPECT_TRUE(b.rlock());
  EXPECT_FALSE(a().flock()) << "another open holds a record lock";
  b.unlock();
  // A lock attempt waits only when retries are asked for, on the clock.
  b.go_to(1);
  std::int64_t t0 = st.clock.monotonic_ms();
  EXPECT_FALSE(b.rlock(3));
  EXPECT_EQ(st.clock.monotonic_ms() - t0, 3 * WorkAreas::kLockRetryMs);
  t0 = st.clock.monotonic_ms();
  EXPECT_FALSE(b.rlock());
  EXPECT_EQ(st.clock.monotonic_ms(), t0);
  a().unlock();
  ASSERT_TRUE(a().flock());
  EXPECT_FALSE(b.rlock());
  EXPECT_FALSE(b.append_blank()) << "an append needs the new record's lock";
  // The holder's own record locks succeed, and releasing one of them does
  // not open a hole in its file lock.
  a().go_to(3);
  EXPECT_TRUE(a().rlock());
  a().unlock_record(3);
  b.go_to(3);
  EXPECT_FALSE(b.rlock());
  ASSERT_TRUE(a().append_blank());
  a().unlock();  // releases the file lock too
  EXPECT_FALSE(a().file_locked());
  EXPECT_TRUE(b.rlock());
  EXPECT_TRUE(b.flock()) << "own record locks do not block own file lock";
}

TEST_F(WorkAreaTest, BulkAppendsAreWrittenInBatchesWithTheirKeys) {
  index_all();
  ASSERT_TRUE(st.areas.use(2, "PEOPLE", OpenMode::Shared, "P2"));
  WorkArea& b = st.areas.area(2);
  EXPECT_THROW(a().begin_bulk_appends(), DbError) << "only under the file lock";
  ASSERT_TRUE(a().flock());
  // More than one batch of these short records.
  constexpr int kRows = 40000;
  {
    BulkAppends bulk(a());
    for (int i = 0; i < kRows; ++i) {
      ASSERT_TRUE(a().append_blank());
      ASSERT_EQ(a().recno(), 6u + i);
      a().set_text("NAME", "BULK" + std::to_string(i));
      a().set_num("NR", 100 + i);
      if (i == 10) {
        // Collected, not written: only this open counts them.
        EXPECT_EQ(a().lastrec(), 16u);
        EXPECT_EQ(b.lastrec(), 5u);
      }
    }
    EXPECT_GT(b.lastrec(), 5u) << "a full batch is written on its own";
    EXPECT_LT(b.lastrec(), 5u + kRows);
    // A move writes what is collected: the record is there to read.
    a().go_to(5 + kRows);
    EXPECT_EQ(a().num("NR"), 100 + kRows - 1);
    EXPECT_EQ(b.lastrec(), 5u + kRows);
    // Appends go on after the move, and the last batch is written at the end.
    ASSERT_TRUE(a().append_blank());
    a().set_text("NAME", "LAST");
    bulk.finish();
  }
  EXPECT_EQ(b.lastrec(), 6u + kRows);
  a().unlock();
  check_indexes();
  b.add_index(dir / "P_NAME.NTX");
  b.set_order(1);
  EXPECT_TRUE(b.seek("LAST"));
  EXPECT_TRUE(b.seek("BULK39999"));
  EXPECT_EQ(b.count(), 6u + kRows);
}

// A caller that makes its own batches gets each written whole, under one
// count, however large it grows.
TEST_F(WorkAreaTest, BulkAppendsByCallerAreWrittenOnlyWhenTold) {
  index_all();
  ASSERT_TRUE(st.areas.use(2, "PEOPLE", OpenMode::Shared, "P2"));
  WorkArea& b = st.areas.area(2);
  ASSERT_TRUE(a().flock());
  constexpr int kRows = 40000;  // more than the megabyte after which BySize writes
  {
    BulkAppends bulk(a(), BulkWrites::ByCaller);
    for (int i = 0; i < kRows; ++i) {
      ASSERT_TRUE(a().append_blank());
      a().set_text("NAME", "BULK" + std::to_string(i));
      a().set_num("NR", 100 + i);
    }
    a().commit();
    EXPECT_EQ(b.lastrec(), 5u) << "nothing written on its own";
    a().write_appends();
    EXPECT_EQ(b.lastrec(), 5u + kRows);
    ASSERT_TRUE(a().append_blank());
    a().set_text("NAME", "LAST");
    bulk.finish();
  }
  EXPECT_EQ(b.lastrec(), 6u + kRows);
  a().unlock();
  check_indexes();
}

}  // namespace
}  // namespace pelora::db
