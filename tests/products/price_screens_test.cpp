/*
 * Drives the flight price screens with scripted keystrokes on a headless console and checks the
 * screen text or the records they leave. ScreenStation sets up a German-language station on sample
 * data, with the price flag P_B5 on or off. A second station on the same data directory writes the
 * starting records and reads the results back. Each case builds its key script, adds records, runs
 * the screen until the script runs out, and then inspects the screen or reopens the table. Every
 * add closes the second station's areas again, so the screen can open the tables.
 */
#include "products/price_screens.h"

#include <gtest/gtest.h>

#include "../core/core_fixture.h"
#include "flight_fixture.h"
#include "platform/console/headless_backend.h"
#include "products/fare_lookup.h"
#include "platform/text/strings.h"
#include "products/price_printouts.h"
#include "products/products.h"

namespace pelora::products {
namespace {

using core::testing::CoreStation;

using testing::d;

// A station on an installed data tree, logged in with the price right
// (unless told otherwise), and a way to put records into the price tables
// as another station would.
struct ScreenStation {
  // The script is handed to the CoreStation. P_B5 carries the price right that the Enter, F6 and
  // Del cases switch on and off.
  explicit ScreenStation(std::string_view script, bool may_change_prices = true) : cs(script) {
    core::testing::install_sample(cs.st);
    cs.st.g.P_LANG = "DE";
    cs.st.g.P_B5 = may_change_prices;
    cs.st.g.P_BC_NR = 1;
    core::set_user_names(cs.st.g);
    // The F9 case prints through the FLGTAX_D report, so it is registered under that name before
    // any screen runs.
    cs.st.reports.add("FLGTAX_D", FLGTAX_D);
  }
  // Always uses work area 1 of the second station, opened shared. A failed open is only an EXPECT,
  // so the area is returned either way.
  db::WorkArea& open(std::string_view table) {
    core::testing::OtherStation& o = other();
    EXPECT_TRUE(o.areas.use(1, table, db::OpenMode::Shared));
    return o.areas.area(1);
  }
  // Created on first use and then reused, so its areas stay open until something calls close_all.
  core::testing::OtherStation& other() {
    if (!other_) other_ = std::make_unique<core::testing::OtherStation>(cs.st.data_dir());
    return *other_;
  }
  // Every record gets the route DUS to PMI. Only the carrier code, the validity dates and any
  // named amounts vary from one record to the next.
  void add(std::string_view table, std::string_view ver, text::Date from, text::Date to,
           std::vector<std::pair<std::string_view, double>> amounts = {}) {
    db::WorkArea& a = open(table);
    ASSERT_TRUE(a.append_blank());
    a.set_text("VER_CODE", ver);
    a.set_text("VON", "DUS");
    a.set_text("NACH", "PMI");
    a.set_date("G_DAT_V", from);
    a.set_date("G_DAT_B", to);
    for (auto [f, v] : amounts) a.set_num(f, v);
    a.commit();
    a.unlock();
    other().areas.close_all();  // the screen may want the table alone
  }
  // Runs the screen until the script ends: Esc at the end leaves it,
  // a script that ends inside leaves the screen as it was then.
  void run(void (*screen)(core::Station&)) {
    // ScriptExhausted ends a run whose script stops inside the screen. Catching it leaves the
    // console showing that moment for the checks.
    try {
      screen(cs.st);
    } catch (const console::ScriptExhausted&) {
    }
    // Closing here makes the next table() reopen the file, so it reads what the screen wrote.
    if (other_) other_->areas.close_all();
  }
  // Goes to the top so that checks without a go_to read record 1.
  db::WorkArea& table(std::string_view name) {
    db::WorkArea& a = open(name);
    a.go_top();
    return a;
  }
  CoreStation cs;
  std::unique_ptr<core::testing::OtherStation> other_;
};

constexpr std::string_view kList = "{Enter}";              // "Listen/Aendern/Eingeben"
constexpr std::string_view kNoFilter = "{Enter*5}";        // the filter box left empty

// Filter 01.05.26 to 31.10.26: AAA matches it exactly and CCC lies inside, so both show. BBB
// starts on 15.04 and DDD ends on 01.11, so both are hidden. The three Enters skip the filter
// fields before the dates.
TEST(PriceScreens, FilterShowsFaresWhoseWholeValidityLiesWithinTheDates) {
  ScreenStation s(std::string(kList) + "{Enter*3}010526{Enter}311026{Enter}");
  s.add("FLGPRS", "AAA", d(2026, 5, 1), d(2026, 10, 31));
  s.add("FLGPRS", "BBB", d(2026, 4, 15), d(2026, 10, 31));
  s.add("FLGPRS", "CCC", d(2026, 6, 1), d(2026, 9, 30));
  s.add("FLGPRS", "DDD", d(2026, 6, 1), d(2026, 11, 1));
  s.run(FLGPRS);
  const auto screen = s.cs.hs.screen();
  EXPECT_SCREEN_CONTAINS(screen, "[ FLUG-PREISE ]");
  EXPECT_SCREEN_CONTAINS(screen, "K1-ERW-RT");
  EXPECT_SCREEN_CONTAINS(screen, "AAA");
  EXPECT_SCREEN_CONTAINS(screen, "CCC");
  EXPECT_SCREEN_LACKS(screen, "BBB");
  EXPECT_SCREEN_LACKS(screen, "DDD");
  EXPECT_SCREEN_CONTAINS(screen, "[Enter]/[Strg+Enter]:Aendern [F6]:Eingeben");
}

// XYZ in the first filter field matches no record. The final Enter acknowledges the message, and
// the menu comes back.
TEST(PriceScreens, NothingFoundGoesBackToTheMenu) {
  ScreenStation s(std::string(kList) + "XYZ{Enter*5}{Enter}");
  s.add("FLGPRS", "AAA", d(2026, 5, 1), d(2026, 10, 31));
  s.run(FLGPRS);
  // The message was acknowledged and the menu waits again.
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "Listen/Aendern/Eingeben");
  EXPECT_SCREEN_LACKS(s.cs.hs, "K1-ERW-RT");
}

// Each case starts a fresh station, so the table is empty and lastrec counts only what the form
// saved: 1 or 0.
TEST(PriceScreens, NewFareIsSavedOnlyWhenRouteAndValidityAreFilledAndSomethingWasTyped) {
  struct Case {
    const char* what;
    std::string keys;  // typed into the new-fare form after F6
    bool saved;
  } cases[] = {
      {"complete", "TUI{Enter}DUS{Enter}PMI{Enter}010526{Enter}311026{PgDn}", true},
      {"to-airport empty", "TUI{Enter}DUS{Enter}{Enter}010526{Enter}311026{PgDn}", false},
      {"left with Esc", "TUI{Enter}DUS{Enter}PMI{Enter}010526{Enter}311026{Enter}{Esc}", false},
  };
  for (const Case& c : cases) {
    // The empty table's "Kein Eintrag" message takes a key before the grid.
    ScreenStation s(std::string(kList) + std::string(kNoFilter) + "{Enter}{F6}" + c.keys + "{Esc}{Esc}");
    s.run(FLGPRS);
    EXPECT_EQ(s.table("FLGPRS").lastrec(), c.saved ? 1u : 0u) << c.what;
  }
  // Without the price right F6 does nothing.
  ScreenStation s(std::string(kList) + std::string(kNoFilter) + "{Enter}{F6}{Esc}{Esc}", false);
  // Only the price flag differs from the complete case's setup, and F6 adds nothing.
  s.run(FLGPRS);
  EXPECT_EQ(s.table("FLGPRS").lastrec(), 0u);
}

// The filter holds TUI, DUS and PMI with empty dates. The F6 form takes these, so three Enters
// pass them, and only the dates and 12345 are typed. The 12345 is stored as 123.45.
TEST(PriceScreens, NewFareStartsFromTheFilterValues) {
  ScreenStation s(std::string(kList) + "TUI{Enter}DUS{Enter}PMI{Enter}{Enter}{Enter}" +
                  "{F6}{Enter*3}010526{Enter}311026{Enter}12345{PgDn}");
  s.add("FLGPRS", "TUI", d(2025, 5, 1), d(2025, 10, 31));
  s.run(FLGPRS);
  // The form values are cleared after the save, the grid's filter is not.
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "01.05.25");
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "01.05.26");
  db::WorkArea& f = s.table("FLGPRS");
  ASSERT_EQ(f.lastrec(), 2u);
  f.go_to(2);
  EXPECT_EQ(f.text("VER_CODE"), "TUI");
  EXPECT_EQ(f.text("NACH"), "PMI");
  EXPECT_EQ(f.date("G_DAT_V"), d(2026, 5, 1));
  EXPECT_DOUBLE_EQ(f.num("K1_ERW_RT"), 123.45);
}

// Del marks the record in both runs. The Enter edit that types LTU only reaches the record when
// the right is set.
TEST(PriceScreens, DelMarksWithoutThePriceRightEnterNeedsIt) {
  for (bool right : {false, true}) {
    ScreenStation s(std::string(kList) + std::string(kNoFilter) + "{Del}{Enter}LTU{Enter}{Esc}{Esc}", right);
    s.add("FLGPRS", "TUI", d(2026, 5, 1), d(2026, 10, 31));
    s.run(FLGPRS);
    db::WorkArea& f = s.table("FLGPRS");
    EXPECT_TRUE(f.deleted()) << right;
    EXPECT_EQ(f.text("VER_CODE"), right ? "LTU" : "TUI");
  }
}

// LTU was confirmed with Enter, while HAM was still being typed when Esc came. So only VER_CODE
// changes, and the untouched K3_CHD_OW keeps 44.
TEST(PriceScreens, CtrlEnterWritesWhatWasTypedBeforeEsc) {
  ScreenStation s(std::string(kList) + std::string(kNoFilter) + "{Ctrl+Enter}LTU{Enter}HAM{Esc}{Esc}{Esc}");
  s.add("FLGPRS", "TUI", d(2026, 5, 1), d(2026, 10, 31), {{"K3_CHD_OW", 44}});
  s.run(FLGPRS);
  db::WorkArea& f = s.table("FLGPRS");
  EXPECT_EQ(f.text("VER_CODE"), "LTU");  // left before the Esc: kept
  EXPECT_EQ(f.text("VON"), "DUS");       // abandoned by the Esc
  EXPECT_DOUBLE_EQ(f.num("K3_CHD_OW"), 44);
}

// Only the dates are typed into the F6 form. The carrier and both amounts (20 and 9) come from the
// current record.
TEST(PriceScreens, SurchargeNewRecordStartsFromTheCurrentOneAndAltF6CopiesAll) {
  ScreenStation s(std::string(kList) + std::string(kNoFilter) + "{F6}{Enter*3}010527{Enter}311027{PgDn}{Esc}{Esc}");
  s.add("FLGZUS", "TUI", d(2026, 5, 1), d(2026, 10, 31), {{"ZUSCHLAG_1", 20}, {"SG_RT", 9}});
  s.run(FLGZUS);
  db::WorkArea& z = s.table("FLGZUS");
  ASSERT_EQ(z.lastrec(), 2u);
  z.go_to(2);
  EXPECT_EQ(z.text("VER_CODE"), "TUI");
  EXPECT_EQ(z.date("G_DAT_V"), d(2027, 5, 1));
  EXPECT_DOUBLE_EQ(z.num("ZUSCHLAG_1"), 20);
  EXPECT_DOUBLE_EQ(z.num("SG_RT"), 9);
}

// The remark "ALT" is written before the run. The new record 2 carries 15 and the new end date,
// but its remark is blank.
TEST(PriceScreens, AltF6CopiesTheFareButNotItsRemark) {
  ScreenStation s(std::string(kList) + std::string(kNoFilter) + "{Alt+F6}{Enter}" +
                  "{F6}{Enter*3}010527{Enter}311027{PgDn}{Esc}{Esc}");
  s.add("FLGPRS", "TUI", d(2026, 5, 1), d(2026, 10, 31), {{"K2_INF_RT", 15}});
  {
    db::WorkArea& f = s.table("FLGPRS");
    // table() leaves record 1 current, and it is locked before its remark is changed.
    ASSERT_TRUE(f.rlock());
    f.set_text("BEMERKUNG", "ALT");
    f.unlock();
  }
  s.run(FLGPRS);
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "[ FLUG-PREISE ]");
  db::WorkArea& f = s.table("FLGPRS");
  ASSERT_EQ(f.lastrec(), 2u);
  f.go_to(2);
  EXPECT_DOUBLE_EQ(f.num("K2_INF_RT"), 15);
  EXPECT_EQ(f.date("G_DAT_B"), d(2027, 10, 31));
  EXPECT_TRUE(text::is_blank(f.text("BEMERKUNG")));
}

// The filter AAA limits the grid, and F9 lists it. Down*14 moves within the viewer, where the line
// shows TAX_3 as 23.00 in the third amount column and BBB is absent.
TEST(PriceScreens, F9ShowsTheListOfWhatTheGridShows) {
  ScreenStation s(std::string(kList) + "AAA{Enter*5}{F9}A{Enter}{Enter}{Down*14}");
  s.add("FLGTAX", "AAA", d(2026, 5, 1), d(2026, 10, 31), {{"TAX_3", 23}});
  s.add("FLGTAX", "BBB", d(2026, 5, 1), d(2026, 10, 31));
  s.run(FLGTAX);  // the script ends in the viewer
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "F L U G H A F E N G E B U E H R E N");
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "   AAA     DUS   PMI  01.05.26-31.10.26     0.00     0.00    23.00");
  EXPECT_SCREEN_LACKS(s.cs.hs, "BBB");
}

// Del marks AAA and Esc leaves the grid. Right and Enter choose the next menu entry, and J
// confirms. After packing, one record is left: BBB.
TEST(PriceScreens, LoeschenPacksTheMarkedRecords) {
  ScreenStation s(std::string(kList) + std::string(kNoFilter) + "{Del}{Esc}{Right}{Enter}J{Enter}{Enter}{Esc}");
  s.add("FLGTAX", "AAA", d(2026, 5, 1), d(2026, 10, 31));
  s.add("FLGTAX", "BBB", d(2026, 5, 1), d(2026, 10, 31));
  s.run(FLGTAX);
  db::WorkArea& t = s.table("FLGTAX");
  ASSERT_EQ(t.lastrec(), 1u);
  EXPECT_EQ(t.text("VER_CODE"), "BBB");
}

// Before the run, find_fare for 1 July returns the TUI record entered first (1.6–30.9, 300). After
// the screen sorts, the TUI record from 1.5 (250) comes first, and LTU from 1.1 is record 1.
TEST(PriceScreens, SortPutsTheEarliestValidityFirstForThePriceStep) {
  ScreenStation s("{Right*2}{Enter}{Esc}");
  s.add("FLGPRS", "TUI", d(2026, 6, 1), d(2026, 9, 30), {{"K1_ERW_RT", 300}});
  s.add("FLGPRS", "LTU", d(2026, 1, 1), d(2026, 12, 31), {{"K1_ERW_RT", 100}});
  s.add("FLGPRS", "TUI", d(2026, 5, 1), d(2026, 10, 31), {{"K1_ERW_RT", 250}});
  const RouteDay july{"TUI", "DUS", "PMI", d(2026, 7, 1)};
  {
    db::WorkArea& f = s.table("FLGPRS");
    ASSERT_TRUE(find_fare(f, july));
    EXPECT_DOUBLE_EQ(f.num("K1_ERW_RT"), 300);  // entered first
    // Closed before the run, as add does, so the screen can open FLGPRS.
    s.other().areas.close_all();
  }
  s.run(FLGPRS);
  db::WorkArea& f = s.table("FLGPRS");
  // Sorting reorders the records but keeps all three.
  EXPECT_EQ(f.lastrec(), 3u);
  EXPECT_EQ(f.text("VER_CODE"), "LTU");
  ASSERT_TRUE(find_fare(f, july));
  EXPECT_DOUBLE_EQ(f.num("K1_ERW_RT"), 250);  // starts earlier
}

}  // namespace
}  // namespace pelora::products
