// The screen glue of the business layer: the (J/N) question, opening tables
// by catalogue name, forms bound by table to a record or to a variable
// struct, filters over form variables, the menu loop and the browse key map.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dialog.h"
#include "core/toolkit.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core_fixture.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

using testing::CoreStation;
using testing::OtherStation;
namespace key = console::key;

std::unique_ptr<CoreStation> installed(std::string_view script = {}) {
  auto cs = std::make_unique<CoreStation>(script);
  testing::install_sample(cs->st, 2026);
  cs->st.g.P_JAHR = "2026";
  cs->st.g.P_BC_NR = 1;
  cs->st.apply_directories();
  return cs;
}

void add_operators(db::WorkArea& a, std::initializer_list<const char*> names) {
  int code = 1;
  for (const char* n : names) {
    ASSERT_TRUE(a.append_blank());
    a.set_text("VER_CODE", text::padl(std::to_string(code++), 3, '0'));
    a.set_text("VERANST", n);
  }
  a.unlock();
}

TEST(Glue, YesNoQuestion) {
  struct Case {
    const char* keys;
    bool default_yes;
    bool expected;
  };
  const Case cases[] = {
      {"J{Enter}", false, true},
      {"{Enter}", false, false},
      {"N{Enter}", true, false},
      {"{Esc}", true, false},  // Esc answers no, whatever the default
      {"{Esc}", false, false},
      {"J{Esc}", false, false},
      {"x{Enter}", false, false},
  };
  for (const Case& c : cases) {
    CoreStation cs(c.keys);
    EXPECT_EQ(ask_yes_no(cs.st, "Bestaetigung (J/N):", c.default_yes), c.expected) << c.keys;
  }
}

TEST(Glue, TablesOpenByCatalogueNameAllOrNone) {
  auto cs = installed();
  Station& st = cs->st;
  ASSERT_TRUE(open_tables(st, {{"VER"}, {"PL_"}}));
  // Fixed areas, catalogue aliases, every index in its order.
  EXPECT_EQ(st.areas.area(51).alias(), "VER");
  EXPECT_EQ(st.areas.area(51).index_count(), 2);
  EXPECT_EQ(st.areas.area(1).table_name(), "PL_2026.DBF");
  EXPECT_EQ(st.areas.area(1).index_count(), static_cast<int>(find_table("PL_")->indexes.size()));
  EXPECT_EQ(st.areas.area(1).order(), 1);
  st.areas.close_all();

  // Another station holds the passenger list exclusively: nothing stays
  // open and the open-error message is shown once.
  OtherStation other(st.data_dir());
  ASSERT_TRUE(other.areas.use(1, "PL_2026", db::OpenMode::Exclusive));
  EXPECT_THROW(open_tables(st, {{"VER"}, {"PL_"}}), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, std::string(kOpenErrorText));
  EXPECT_FALSE(st.areas.area(51).used());
  EXPECT_FALSE(st.areas.area(1).used());
  // Unknown catalogue names fail the same way.
  EXPECT_EQ(open_table(st, {"NO_SUCH"}, false), nullptr);
}

TEST(Glue, RecordFormWritesTheRecordItBeganOnAfterAHotKeyMovedTheArea) {
  // F2 stands for a hot-key window that leaves the area on another record.
  auto cs = installed("{F2}NEU{Enter}");
  Station& st = cs->st;
  db::WorkArea* ver = open_table(st, {"VER"});
  ASSERT_NE(ver, nullptr);
  add_operators(*ver, {"ALPHA", "BETA", "GAMMA"});
  ver->go_to(2);
  st.console.bind_hot_key(key::kF2, [&] { ver->go_to(3); });
  db::RecordLock lock(*ver);
  ASSERT_TRUE(lock);
  ui::Form form(st.console);
  constexpr FormLabel kLabels[] = {{6, 4, "VERANST:"}};
  constexpr FormItem kItems[] = {{6, 16, "VERANST", "@!"}};
  say_labels(form, kLabels);
  add_fields(form, *ver, kItems);
  form.read();
  lock.release();
  ver->go_to(2);
  EXPECT_EQ(text::rtrim(ver->text("VERANST")), "NEUA");
  ver->go_to(3);
  EXPECT_EQ(text::rtrim(ver->text("VERANST")), "GAMMA");
  EXPECT_SCREEN_CONTAINS(cs->hs, "VERANST:");
}

struct VerSearch {
  std::string X_VER_CODE = std::string(3, ' ');
  std::string X_VERANST = std::string(24, ' ');
  double X_VER_LIM = 0;
  void describe(VarList& v) {
    v("X_VER_CODE", X_VER_CODE);
    v("X_VERANST", X_VERANST);
    v("X_VER_LIM", X_VER_LIM, 9, 2);
  }
};

TEST(Glue, SearchFormFillsTheStructAndItsFilterNamesTheMembers) {
  auto cs = installed("{Enter}ET{Enter}");
  Station& st = cs->st;
  db::WorkArea* ver = open_table(st, {"VER"});
  ASSERT_NE(ver, nullptr);
  add_operators(*ver, {"ALPHA", "BETA", "GAMMA", "ZETA"});
  VerSearch x;
  const VarList v = vars_of(x);
  ui::Form form(st.console);
  constexpr FormItem kSearch[] = {{6, 16, "X_VER_CODE", "@!"}, {6, 32, "X_VERANST", "@!"}};
  add_fields(form, v, kSearch);
  form.read();
  EXPECT_EQ(x.X_VERANST.substr(0, 2), "ET");

  constexpr FilterPart kParts[] = {{"X_VER_CODE", "alltrim(X_VER_CODE)$VER_CODE"},
                                   {"X_VERANST", "alltrim(X_VERANST)$VERANST"},
                                   {"X_VER_LIM", "VER_LIM>=X_VER_LIM"}};
  {
    FilterScope filter(*ver, st.vars, v);
    filter.set(filter_text(kParts, v));  // only the filled value counts
    EXPECT_EQ(filter.text(), "alltrim(X_VERANST)$VERANST");
    EXPECT_EQ(ver->count(), 2u);  // BETA, ZETA
    x.X_VERANST = "ZE";           // the filter reads the member as it is now
    EXPECT_EQ(ver->count(), 1u);
  }
  // The filter went before the bindings: the area reads on, the names are gone.
  EXPECT_TRUE(ver->filter_text().empty());
  EXPECT_EQ(ver->count(), 4u);
  EXPECT_FALSE(st.vars.contains("X_VERANST"));
}

TEST(Glue, MenuLoopRunsActionsAndComesBackOnTheLastItem) {
  CoreStation cs("{Down}{Enter}{Enter}{Down}{Enter}");
  std::vector<std::string> ran;
  const std::vector<LoopItem> items = {
      {"Suchen   ", "", [&] { ran.push_back("S"); return true; }},
      {"Aendern  ", "", [&] { ran.push_back("A"); return true; }},
      {"Ende     ", "", [&] { ran.push_back("E"); return false; }},
  };
  LoopLayout layout;
  layout.box = ui::MenuBox{5, 66, 9, 76, console::Line::single};
  const int last = menu_loop(cs.st, layout, items);
  EXPECT_EQ(ran, (std::vector<std::string>{"A", "A", "E"}));  // the second pass starts on "Aendern"
  EXPECT_EQ(last, 3);
  EXPECT_SCREEN_CONTAINS(cs.hs, "Suchen");
}

TEST(Glue, BrowseKeyMapWithTheCommonDefaults) {
  auto cs = installed("{Up}{F5}{Down}{Down}{Down}{Down}{Esc}");
  Station& st = cs->st;
  st.g.P_TON = true;
  db::WorkArea* ver = open_table(st, {"VER"});
  ASSERT_NE(ver, nullptr);
  add_operators(*ver, {"ALPHA", "BETA", "GAMMA"});
  ver->set_order(0);
  ver->go_top();
  int f5 = 0;
  BrowseKeys keys;
  keys.on(key::kF5, [&](ui::Browse&, int column) {
    EXPECT_EQ(column, 1);
    ++f5;
    return ui::Browse::kContinue;
  });
  constexpr BrowseCol kCols[] = {{"CODE", "VER_CODE"}, {"VERANSTALTER", "VERANST", "@!"}};
  const int last = run_browse(st, *ver, {6, 2, 16, 60, kCols}, keys);
  EXPECT_EQ(last, key::kEsc);
  EXPECT_EQ(f5, 1);
  EXPECT_EQ(text::rtrim(ver->text("VERANST")), "GAMMA");
  // Up at the top and the two Downs past the bottom sounded the edge tone.
  EXPECT_EQ(cs->hs.backend.tones().size(), 3u);
  EXPECT_SCREEN_CONTAINS(cs->hs, "VERANSTALTER");
}

}  // namespace
}  // namespace pelora::core
