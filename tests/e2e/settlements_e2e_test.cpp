// A user in a real terminal starts a new agency settlement, prints it with
// F9 to the screen and looks at the agency's balance with Ctrl+F7.

#include <gtest/gtest.h>

#include <string>

#include "../passengerlist/pl_station.h"
#include "core/tables.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::open_paslist_entry;
using pelora::testing::walk::row_with;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;

TEST(SettlementsE2E, NewAgencySettlementPrintedAndItsBalanceAsANewUserWould) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::passengerlist::testing::PlStation office;
  auto passenger = [&](double nr, const char* name, double price) {
    office.line([&](pelora::db::WorkArea& a) {
      a.set_num("BCH_NR", nr);
      a.set_text("BCH_ART", "P");
      a.set_text("NAME", name);
      a.set_text("VORNAME", "MAX");
      a.set_text("AGT_CODE", "011");
      a.set_num("LST_PRS", price);
      a.set_num("NETTO", price - 10);
      a.set_num("VK_PRS", price);
    });
  };
  passenger(1, "SONNE", 300);
  passenger(2, "ZANDER", 250.50);
  office.st().areas.close_all();
  pelora::db::WorkArea* agt = pelora::core::open_table(office.st(), {"AGT"});
  ASSERT_NE(agt, nullptr);
  ASSERT_TRUE(agt->append_blank());
  agt->set_text("AGT_CODE", "011");
  agt->set_text("AGENTUR", "REISEBUERO MOND");
  agt->unlock();
  office.st().areas.close_all();

  TmuxSession t("settlements-e2e");
  if (!t.start({PELORA_BINARY, "--root", office.st().paths.root().string()}))
    GTEST_SKIP() << "tmux cannot start a session here";
  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(open_paslist_entry(t, 4, "Abrechnungen, Offene Posten etc.")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Agentur-Abrechnung")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Neue Abrechnung")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Filter:")) << dump(t.screen());
  t.type("011");
  t.key("NPage");
  for (int box = 0; box < 2; ++box) {  // the credit and price-difference totals
    ASSERT_TRUE(wait_for(t, "Weiter mit beliebiger Taste")) << dump(t.screen());
    t.key("Enter");
    settle(t);
  }
  ASSERT_TRUE(wait_for(t, "[TAB]:Mark.")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "ZANDER")) << dump(t.screen());

  t.key("F9");
  ASSERT_TRUE(wait_for(t, "Zahlungsstand drucken (J/N)")) << dump(t.screen());
  t.type("A");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "Sortierordnung")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Agt.-Code    : (011)")) << dump(t.screen());
  ASSERT_TRUE(pelora::testing::walk::page_to(t, "A G E N T U R A B R E C H N U N G")) << dump(t.screen());
  // The letter is wider than the viewer: twenty columns to the right the
  // sum block shows whole.
  for (int i = 0; i < 20; ++i) t.key("Right");
  settle(t);
  ASSERT_TRUE(pelora::testing::walk::page_to(t, "= ENDSUMME:")) << dump(t.screen());
  EXPECT_NE(row_with(t, "= ENDSUMME:").find("550.50"), std::string::npos) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "[TAB]:Mark.")) << dump(t.screen());

  t.key("C-F7");
  ASSERT_TRUE(wait_for(t, "Jetziger Abrechnungsbetrag")) << dump(t.screen());
  EXPECT_NE(row_with(t, "Jetziger Abrechnungsbetrag").find("550.50"), std::string::npos) << dump(t.screen());
  EXPECT_NE(row_with(t, "= Saldo").find("[ SOLL ]"), std::string::npos) << dump(t.screen());
  t.key("Enter");
  settle(t);
  ASSERT_TRUE(wait_for(t, "[TAB]:Mark.")) << dump(t.screen());
  t.key("Escape");
}

}  // namespace
