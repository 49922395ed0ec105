// The browse grid over a work area (order, filter, deleted records) and the
// generic table browser that edits any field in place.

#include "platform/ui/work_area_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/dbf_file.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/text/strings.h"
#include "platform/ui/table_browser.h"
#include "support/processes.h"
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

// Another station's table store on the same data directory.
struct OtherStation {
  explicit OtherStation(HeadlessStation& st, std::string_view index = {})
      : areas(st.clock, db::ExprContext{&vars, &functions, nullptr}) {
    areas.set_search_path({st.root.path()});
    EXPECT_TRUE(areas.use(1, "PAX", db::OpenMode::Shared));
    if (!index.empty()) {
      EXPECT_TRUE(area().add_index(st.root.path() / index));
    }
  }
  db::WorkArea& area() { return areas.area(1); }
  // Changes one record under its lock.
  void change(std::uint32_t recno, std::string_view field, const expr::Value& v) {
    area().go_to(recno);
    ASSERT_TRUE(area().rlock());
    area().put(field, v);
    area().unlock();
  }
  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas;
};

// A redraw re-checks the rows on the screen by record number and walks
// again only from the first one that no longer qualifies: whatever another
// station changed meanwhile shows, and the rows keep their order.
TEST(WorkAreaBrowse, RedrawRechecksTheShownRowsAgainstOtherStationsChanges) {
  struct Case {
    const char* what;
    bool by_name;        // order of an index on NAME, else record order
    const char* filter;
    int downs;           // rows moved down from the first before the change
    std::function<void(OtherStation&)> change;
    std::vector<std::string> rows;  // the four screen rows afterwards
    std::uint32_t current;          // the record the grid is on afterwards
  };
  const std::vector<Case> cases = {
      {"a shown row edited elsewhere is read again", false, "BCH_NR % 3 = 0", 1,
       [](OtherStation& o) { o.change(9, "NAME", expr::Value("GEAENDERT")); },
       {"  3 NAME003", "  6 NAME006", "  9 GEAENDERT", " 12 NAME012"}, 6},
      {"a row below the current one drops out", false, "BCH_NR % 3 = 0", 1,
       [](OtherStation& o) { o.change(9, "BCH_NR", expr::Value(10.0)); },
       {"  3 NAME003", "  6 NAME006", " 12 NAME012", " 15 NAME015"}, 6},
      {"a row above the current one drops out", false, "BCH_NR % 3 = 0", 1,
       [](OtherStation& o) { o.change(3, "BCH_NR", expr::Value(4.0)); },
       {"  6 NAME006", "  9 NAME009", " 12 NAME012", " 15 NAME015"}, 6},
      {"the current row drops out: the next one shown", false, "BCH_NR % 3 = 0", 1,
       [](OtherStation& o) { o.change(6, "BCH_NR", expr::Value(7.0)); },
       {"  3 NAME003", "  9 NAME009", " 12 NAME012", " 15 NAME015"}, 9},
      {"a row whose key moved leaves its place", true, "BCH_NR % 3 = 0", 1,
       [](OtherStation& o) { o.change(9, "NAME", expr::Value("ZZZ")); },
       {"  3 NAME003", "  6 NAME006", " 12 NAME012", " 15 NAME015"}, 6},
      {"a page not full takes a record appended elsewhere", false, "BCH_NR > 27", 0,
       [](OtherStation& o) {
         ASSERT_TRUE(o.area().append_blank());
         o.area().set_text("NAME", "NAME031");
         o.area().set_num("BCH_NR", 31);
         o.area().unlock();
       },
       {" 28 NAME028", " 29 NAME029", " 30 NAME030", " 31 NAME031"}, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string script;
    for (int i = 0; i < c.downs; ++i) script += "{Down}";
    HeadlessStation st(script + "{F10}{Esc}");
    PaxTable t(st);
    if (c.by_name) t.area().create_index(st.root.path() / "PAX_N.NTX", "NAME");
    OtherStation other(st, c.by_name ? "PAX_N.NTX" : "");
    t.area().set_filter(c.filter);
    t.area().go_top();
    WorkAreaSource src(t.area());
    Browse grid(st.console, src, 5, 2, 10, 40, {area_column(t.area(), "NR NAME", "str(BCH_NR, 3)+' '+NAME")});
    grid.run([&](Browse&, int mode, int) {
      if (mode != Browse::kException) return Browse::kContinue;
      if (st.console.last_key() != key::kF10) return Browse::kAbort;
      c.change(other);
      return Browse::kRefresh;
    });
    const auto s = st.screen();
    std::vector<std::string> shown;
    for (int row = 7; row <= 10; ++row) shown.push_back(s.trimmed(row).substr(2));
    EXPECT_EQ(shown, c.rows);
    EXPECT_EQ(t.area().recno(), c.current);
  }
}

// One station browses while another process appends in a loop; between the
// browsing station's opens the table is packed (an exclusive open), which
// replaces the file by a shorter one. The reader never faults, follows the
// growth, and after each pack sees the packed file.
TEST(WorkAreaBrowse, BrowsingWhileAnotherProcessAppendsWithPacksBetweenOpens) {
  constexpr int kRounds = 3, kPerRound = 3000;
  HeadlessStation st;
  PaxTable t(st);
  t.area().close();
  using pelora::testing::Pipe;
  Pipe go, done;
  const pid_t pid = pelora::testing::spawn([&] {
    sys::VirtualClock clock;
    expr::Variables vars;
    expr::Functions functions;
    db::WorkAreas areas(clock, db::ExprContext{&vars, &functions, nullptr});
    areas.set_search_path({st.root.path()});
    for (int round = 0; round < kRounds; ++round) {
      if (go.wait() != 'g') return 10;
      if (!areas.use(1, "PAX", db::OpenMode::Shared)) return 11;
      db::WorkArea& a = areas.area(1);
      for (int i = 1; i <= kPerRound; ++i) {
        if (!a.append_blank()) return 12;
        const std::string name = "A" + std::to_string(round) + "-" + std::to_string(i);
        a.set_text("NAME", name);
        a.set_text("VORNAME", name);
        a.set_num("BCH_NR", i);
        if (i % 4 == 0) a.delete_record();  // for the pack to drop
        a.unlock();
      }
      areas.area(1).close();
      done.send();
    }
    return 0;
  });
  std::uint32_t expected = 29;  // the fixture's 30 records, one of them deleted
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(t.areas.use(1, "PAX", db::OpenMode::Shared));
    db::WorkArea& a = t.area();
    a.set_filter("BCH_NR % 2 = 0");
    a.go_top();
    WorkAreaSource src(a);
    Browse grid(st.console, src, 5, 2, 21, 40,
                {area_column(a, "NR", "BCH_NR", "9999"), area_column(a, "NAME", "NAME")});
    grid.refresh();
    go.send('g');
    std::uint32_t last_seen = 0;
    int views = 0;
    do {
      // Redraw where the grid is, then at the end of what is there now.
      grid.refresh();
      src.go_bottom();
      grid.refresh();
      ASSERT_TRUE(src.on_row());
      const std::uint32_t at = a.recno();
      EXPECT_GE(at, last_seen);
      last_seen = at;
      // Every shown row is a whole record: its name is the fixture's or the
      // appender's, and the number is the one it was written with.
      const std::string name(text::rtrim(a.text("NAME")));
      if (!name.empty() && name.rfind("NAME", 0) != 0) {
        EXPECT_EQ(name.substr(name.find('-') + 1), std::to_string(static_cast<int>(a.num("BCH_NR"))));
      }
      ++views;
    } while (!done.ready(1));
    EXPECT_EQ(done.wait(), 'x');
    EXPECT_GT(views, 0);
    a.close();
    // The pack, between this station's opens.
    ASSERT_TRUE(t.areas.use(1, "PAX", db::OpenMode::Exclusive));
    t.area().pack();
    expected += kPerRound - kPerRound / 4;
    EXPECT_EQ(t.area().lastrec(), expected);
    t.area().close();
    // Opened again, the reader sees the packed file only.
    ASSERT_TRUE(t.areas.use(1, "PAX", db::OpenMode::Shared));
    EXPECT_EQ(t.area().lastrec(), expected);
    EXPECT_EQ(t.area().count("DELETED()"), 0u);
    t.area().go_bottom();
    EXPECT_EQ(t.area().text("NAME").substr(0, 7), "A" + std::to_string(round) + "-" + std::to_string(kPerRound - 1));
    t.area().close();
  }
  EXPECT_EQ(pelora::testing::exit_code(pid), 0);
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
