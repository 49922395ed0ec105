// A user in a real terminal opens the settlement menu, the agency side's
// open items of one agency, browses them and shows the statement on the
// screen.

#include <gtest/gtest.h>

#include <string>

#include "../passengerlist/pl_station.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::open_paslist_entry;
using pelora::testing::walk::row_of;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;

// SONNE is the only line with agency A01 and BEZ_KND "-". BEZAHLT has the same agency but "+", and
// ZANDER has "-" but agency A02, so each of the two missing names tests one half of the selection.
TEST(OpenItemsE2E, AgencyOpenItemsBrowsedAndShownAsANewUserWould) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::passengerlist::testing::PlStation office;
  auto passenger = [&](double nr, const char* name, const char* agency, const char* paid) {
    office.line([&](pelora::db::WorkArea& a) {
      a.set_num("BCH_NR", nr);
      a.set_text("BCH_ART", "C");
      a.set_text("SEX", "MR");
      a.set_text("NAME", name);
      a.set_text("VORNAME", "MAX");
      a.set_text("AGT_CODE", agency);
      a.set_text("BEZ_KND", paid);
      a.set_num("VK_PRS", 250);
    });
  };
  passenger(1, "SONNE", "A01", "-");
  passenger(2, "BEZAHLT", "A01", "+");
  passenger(3, "ZANDER", "A02", "-");
  // The fixture's work areas are closed before the program is started in tmux against the same
  // root.
  office.st().areas.close_all();
  TmuxSession t("open-items-e2e");
  if (!t.start({PELORA_BINARY, "--root", office.st().paths.root().string()}))
    GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(open_paslist_entry(t, 4, "Abrechnungen, Offene Posten etc.")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Agentur-Abrechnung")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Offene Posten")) << dump(t.screen());
  // The three Downs land on the fourth entry of the menu that "Offene Posten" opens.
  t.keys({"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(wait_for(t, "Direktinkasso (J/N/X) ?:")) << dump(t.screen());
  // Enter keeps the offered answer to the direct-collection question.
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[ OFFENE POSTEN (Agenturen) ]")) << dump(t.screen());
  // The agency code goes into the form's first field, and PgDn ends the form with the other fields
  // as offered.
  t.type("A01");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "Sortierordnung")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[Strg+F7]:Zahl.-Stand")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "SONNE")) << dump(t.screen());
  // row_of returns -1 for text that is on no screen row, so these two checks fail if the paid line
  // or the other agency's line shows up.
  EXPECT_EQ(row_of(t, "BEZAHLT"), -1) << dump(t.screen());
  EXPECT_EQ(row_of(t, "ZANDER"), -1) << dump(t.screen());

  t.key("F9");
  ASSERT_TRUE(wait_for(t, "(A)nzeigen / (D)rucken")) << dump(t.screen());
  t.type("A");
  t.key("NPage");
  // The viewer opens on the letterhead and the agency's info block; the
  // title and the lines are further down.
  ASSERT_TRUE(wait_for(t, "Agt.-Code   : (A01)")) << dump(t.screen());
  // The title may scroll off before SONNE's line comes into view, so each page passed is checked
  // for it. The loop gives up after four PgDns.
  bool title = false;
  for (int i = 0; i < 4 && row_of(t, "SONNE, MAX") < 0; ++i) {
    title = title || row_of(t, "O F F E N E  P O S T E N  (Agenturen)") >= 0;
    t.key("NPage");
    settle(t);
  }
  // The loop stops without looking at the page where SONNE appeared, so that page is checked for
  // the title here.
  title = title || row_of(t, "O F F E N E  P O S T E N  (Agenturen)") >= 0;
  EXPECT_TRUE(title) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "SONNE, MAX")) << dump(t.screen());
  EXPECT_EQ(row_of(t, "ZANDER"), -1) << dump(t.screen());
}

}  // namespace
