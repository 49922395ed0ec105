/*
 * Drives FLGPRSX, which shows the fare the fare table stands on and lets the user move an arrow
 * over classes K1 to K7 before taking one with Enter. FareStation sets up a data tree holding one
 * fare, and run seeds a FareChoice with marker values so the tests can see what the display
 * changed. A script that runs out raises ScriptExhausted, which stops the display mid-wait so its
 * screen can be read. A complete script shows the choice written back and the screen restored.
 */
#include "products/fare_display.h"

#include <gtest/gtest.h>

#include "../core/core_fixture.h"
#include "flight_fixture.h"
#include "platform/console/headless_backend.h"
#include "products/fare_lookup.h"

namespace pelora::products {
namespace {

using core::testing::CoreStation;

using testing::d;

// A station on an installed data tree with the fare table open in its area
// and one fare whose class n costs n*100 + 1..6; `fb1` is K1's fare basis.
struct FareStation {
  explicit FareStation(std::string_view script, std::string_view fb1 = "", double k1_erw_rt = 101)
      : cs(script) {
    core::testing::install_sample(cs.st);
    cs.st.g.P_LANG = "DE";
    EXPECT_TRUE(cs.st.use(kFareArea, "FLGPRS", db::OpenMode::Shared));
    db::WorkArea& f = fares();
    EXPECT_TRUE(f.append_blank());
    f.set_text("VER_CODE", "TUI");
    f.set_text("VON", "DUS");
    f.set_text("NACH", "PMI");
    f.set_date("G_DAT_V", d(2026, 5, 1));
    f.set_date("G_DAT_B", d(2026, 10, 31));
    f.set_text("BEMERKUNG", "SOMMER");
    for (int n = 1; n <= kFareClasses; ++n) {
      const char* parts[] = {"ERW_RT", "ERW_OW", "CHD_RT", "CHD_OW", "INF_RT", "INF_OW"};
      // Part i of class n costs n*100+i+1, so K3_ERW_RT is 301 and K2_CHD_OW is 204.
      for (int i = 0; i < 6; ++i) f.set_num(class_field(n, parts[i]), n * 100 + i + 1);
      f.set_text(class_field(n, "DSG"), "D" + std::to_string(n));
      f.set_text(class_field(n, "FB"), "FB" + std::to_string(n));
    }
    // Set after the loop so that a test can make the main price zero.
    f.set_num("K1_ERW_RT", k1_erw_rt);
    // Left empty by default, which gives the wide table; a K1 basis switches to the narrow box.
    f.set_text("K1_FB", fb1);
    f.commit();
    f.unlock();
  }
  db::WorkArea& fares() { return cs.st.areas.area(kFareArea); }
  FareChoice run(std::string_view sex, std::string_view art) {
    // Marker values: any field still holding one was not written by FLGPRSX.
    FareChoice x{std::string(sex), std::string(art), 55.5, "OLDDSG", "OLD-H-FB", "OLD-R-FB"};
    FLGPRSX(cs.st, x);
    return x;
  }
  CoreStation cs;
};

TEST(FareDisplay, NoFareOrZeroMainPriceShowsNothingAndChangesNothing) {
  for (bool at_end : {false, true}) {
    // With at_end false the fare's K1 price is 0. With at_end true the price is 101, but the table
    // is moved past its last record.
    FareStation s("", "", at_end ? 101 : 0);  // no keys: any wait would throw
    if (at_end) s.fares().go_to(s.fares().lastrec() + 1);
    const std::string before = s.cs.hs.screen().dump();
    const FareChoice x = s.run("MR", "RT");
    EXPECT_DOUBLE_EQ(x.X_LST_PRS, 55.5);
    EXPECT_EQ(x.X_TIX_DSG, "OLDDSG");
    EXPECT_EQ(s.cs.hs.screen().dump(), before);
  }
}

TEST(FareDisplay, WideTableShowsTheFareAndTheArrowStaysWithinK1ToK7) {
  FareStation s("{Up}{Down*9}");
  EXPECT_THROW(s.run("MR", "RT"), console::ScriptExhausted);
  const auto screen = s.cs.hs.screen();
  EXPECT_EQ(screen.text_at(7, 4, 27), " VER-CODE:TUI VON:DUS NACH:");
  EXPECT_EQ(screen.text_at(7, 52, 17), "01.05.26-31.10.26");
  EXPECT_EQ(screen.text_at(9, 4, 14), " ERW-RT ERW-OW");
  EXPECT_EQ(screen.text_at(13, 4, 14), " 301.00 302.00");
  EXPECT_EQ(screen.text_at(19, 4, 17), " Bemerkung:SOMMER");
  // Up on K1 and nine Downs leave the arrow on K7.
  EXPECT_EQ(screen.text_at(17, 73, 3), "K7\u25c4");
  // The K1 row no longer shows the arrow once it has moved.
  EXPECT_EQ(screen.text_at(11, 75, 1), " ");
}

TEST(FareDisplay, FareBasisOnK1ShowsTheNarrowBoxAndEnterTakesTheClassPointedAt) {
  {
    FareStation s("{Down*2}", "YEE1");
    EXPECT_THROW(s.run("MR", "RT"), console::ScriptExhausted);
    const auto screen = s.cs.hs.screen();
    EXPECT_EQ(screen.text_at(9, 56, 10), " PRS-BASIS");
    EXPECT_EQ(screen.text_at(11, 57, 4), "YEE1");
    EXPECT_EQ(screen.text_at(13, 57, 3), "FB3");
    EXPECT_EQ(screen.text_at(13, 73, 3), "K3\u25c4");
    EXPECT_SCREEN_LACKS(screen, "ERW-RT");
  }
  FareStation s("{Down*2}{Enter}", "YEE1");
  const std::string before = s.cs.hs.screen().dump();
  const FareChoice x = s.run("MRS", "RT");
  // MRS on a round trip takes the ERW_RT price of the class pointed at, here K3's 301.
  EXPECT_DOUBLE_EQ(x.X_LST_PRS, 301);
  EXPECT_EQ(x.X_TIX_DSG, "D3      ");
  EXPECT_EQ(x.X_H_TIX_FB, "FB3           ");
  EXPECT_EQ(x.X_R_TIX_FB, "OLD-R-FB");
  EXPECT_EQ(s.cs.hs.screen().dump(), before);  // the screen is put back
  EXPECT_EQ(s.fares().recno(), 1u);            // the table stays on the fare shown
}

TEST(FareDisplay, ChildOneWayAndEscape) {
  FareStation child("{Down}{Enter}");
  const FareChoice c = child.run("CHD", "OW");
  EXPECT_DOUBLE_EQ(c.X_LST_PRS, 204);  // K2_CHD_OW

  FareStation esc("{Down}{Esc}");
  const FareChoice e = esc.run("MR", "RT");
  EXPECT_DOUBLE_EQ(e.X_LST_PRS, 55.5);  // the caller's price stays
  // Esc keeps the price but blanks the designator and both bases to their widths of 8 and 14.
  EXPECT_EQ(e.X_TIX_DSG, std::string(8, ' '));
  EXPECT_EQ(e.X_H_TIX_FB, std::string(14, ' '));
  EXPECT_EQ(e.X_R_TIX_FB, std::string(14, ' '));
}

}  // namespace
}  // namespace pelora::products
