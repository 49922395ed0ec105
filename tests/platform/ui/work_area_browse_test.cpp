// The browse grid over a work area (order, filter, deleted records) and the
// generic table browser that edits any field in place.

#include "platform/ui/work_area_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/db/dbf_file.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/ui/table_browser.h"
#include "support/headless_station.h"

namespace pelora::ui {
namespace {

using testing::HeadlessStation;
namespace key = console::key;

// A station's table store over the station's root, with a table "PAX" of
// 30 passengers; BCH_NR = record number, record 6 deleted.
struct PaxTable {
  explicit PaxTable(HeadlessStation& st) : areas(st.clock, db::ExprContext{&vars, &functions, nullptr}) {
    areas.set_search_path({st.root.path()});
    db::DbfFile::create(st.root.path() / "PAX.DBF",
                        std::vector<db::FieldSpec>{{"NAME", db::FieldType::Character, 10, 0},
                                                   {"VORNAME", db::FieldType::Character, 8, 0},
                                                   {"BCH_NR", db::FieldType::Numeric, 7, 0},
                                                   {"PREIS", db::FieldType::Numeric, 9, 2},
                                                   {"DATUM", db::FieldType::Date, 8, 0},
                                                   {"BEZ", db::FieldType::Logical, 1, 0}});
    EXPECT_TRUE(areas.use(1, "PAX", db::OpenMode::Shared));
    db::WorkArea& a = area();
    for (int i = 1; i <= 30; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "NAME%03d", i);
      EXPECT_TRUE(a.append_blank());
      a.set_text("NAME", name);
      a.set_text("VORNAME", "Vor");
      a.set_num("BCH_NR", i);
      a.set_num("PREIS", i * 10.5);
      a.set_date("DATUM", *text::Date::from_ymd(2024, 1, i));
      a.set_logical("BEZ", i % 2 == 0);
      if (i == 6) a.delete_record();
    }
    a.unlock();
    a.go_top();
  }
  db::WorkArea& area() { return areas.area(1); }

  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas;
};

TEST(WorkAreaSource, SkipStaysOnTheLastRowItReachesThroughTheFilter) {
  HeadlessStation st;
  PaxTable t(st);
  t.area().set_filter("BCH_NR % 3 = 0");
  WorkAreaSource src(t.area());
  ASSERT_TRUE(src.go_top());
  EXPECT_EQ(src.bookmark(), 3u);
  EXPECT_EQ(src.skip(100), 9);
  EXPECT_EQ(src.bookmark(), 30u);
  EXPECT_EQ(src.skip(-3), -3);
  EXPECT_EQ(src.bookmark(), 21u);
  EXPECT_EQ(src.skip(-100), -6);
  EXPECT_EQ(src.bookmark(), 3u);
  EXPECT_TRUE(src.go_to(6));
  EXPECT_TRUE(src.deleted());
  EXPECT_FALSE(src.go_to(7));  // filtered out: the source moves on to the next shown
  EXPECT_EQ(src.bookmark(), 9u);
}

TEST(WorkAreaBrowse, ColumnsFromFieldsAndExpressionsOverAFilter) {
  HeadlessStation st("{Ctrl+PgDn}");
  PaxTable t(st);
  t.area().set_filter("BCH_NR % 3 = 0");
  WorkAreaSource src(t.area());
  BrowseOptions o;
  o.deleted_marker_col = 1;
  Browse grid(st.console, src, 5, 2, 10, 77,
              {area_column(t.area(), "BCH-NR", "BCH_NR", "9999999"),
               area_column(t.area(), "NAME", "trim(NAME)+', '+VORNAME", "@!"),
               area_column(t.area(), "PREIS", "PREIS"), area_column(t.area(), "DATUM", "DATUM", "@D"),
               area_column(t.area(), "B", "BEZ")},
              o);
  EXPECT_THROW(grid.run(), console::ScriptExhausted);
  const auto s = st.screen();
  EXPECT_EQ(s.trimmed(5), "  BCH-NR |NAME             |PREIS    |DATUM   |B");
  EXPECT_EQ(s.trimmed(10), "       30|NAME030, VOR     |   315.00|30.01.24|T");
  EXPECT_EQ(s.text_at(7, 2, 7), "     21");
  EXPECT_EQ(t.area().recno(), 30u);
  st.type("{Ctrl+PgUp}");
  EXPECT_THROW(grid.run(), console::ScriptExhausted);
  EXPECT_EQ(st.screen().text_at(8, 1, 8), "*      6");  // the deleted record is shown and marked
}

TEST(WorkAreaBrowse, HandlerChangesFilterAndOrderAndStaysOnTheRecord) {
  HeadlessStation st("{Down}{Down}{F10}{F9}{Esc}");
  PaxTable t(st);
  WorkAreaSource src(t.area());
  Browse grid(st.console, src, 5, 2, 12, 40, {area_column(t.area(), "NR", "BCH_NR", "999")});
  grid.run([&](Browse&, int mode, int) {
    if (mode != Browse::kException) return Browse::kContinue;
    switch (st.console.last_key()) {
      case key::kF10:  // a new selection that still shows the current record
        t.area().set_filter("BCH_NR > 2");
        return Browse::kRefresh;
      case key::kF9:  // one that does not: the grid goes on with the next one shown
        t.area().set_filter("BCH_NR > 10");
        return Browse::kRefresh;
      default:
        return Browse::kAbort;
    }
  });
  EXPECT_EQ(t.area().recno(), 11u);
  EXPECT_EQ(st.screen().text_at(7, 2, 3), " 11");
}

TEST(TableBrowser, EditsCellsAndTogglesDeletionMarks) {
  HeadlessStation st("{Down}{Enter}{Ctrl+Y}MEIER{Enter}{Right}{Right}{Right}{Enter}{Ctrl+Y}99.5{Enter}"
                     "{Down}{Del}{Down}{Down}{Down}{Del}{Esc}");
  PaxTable t(st);
  EXPECT_EQ(browse_table(st.console, t.area(), 5, 1, 21, 78), key::kEsc);
  db::WorkArea& a = t.area();
  a.go_to(2);
  EXPECT_EQ(a.text("NAME"), "MEIER     ");
  EXPECT_DOUBLE_EQ(a.num("PREIS"), 99.5);
  a.go_to(3);
  EXPECT_TRUE(a.deleted());
  a.go_to(6);
  EXPECT_FALSE(a.deleted());  // was deleted: Del took the mark away
  const auto s = st.screen();
  EXPECT_EQ(s.text_at(5, 2, 16), "NAME      |VORNA");
  EXPECT_EQ(s.text_at(9, 1, 1), "*");  // record 3
  EXPECT_EQ(s.text_at(12, 1, 1), " ");  // record 6
}

}  // namespace
}  // namespace pelora::ui
