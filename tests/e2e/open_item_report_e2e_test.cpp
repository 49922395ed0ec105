// A user in a real terminal opens the agency side's "Offene Posten
// (Bericht)", lets the window stay empty, reads the rows and the totals box.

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
using pelora::testing::walk::row_of;
using pelora::testing::walk::wait_for;

// Seeds one booking line of agency 011 with a net of 250 and an AGT record naming that agency,
// then in tmux opens the agency side's "Offene Posten (Bericht)" from the settlements menu. It
// checks the agency's row, the -250.00 amount, the totals box that F7 opens and that Esc returns
// to the settlements menu.
TEST(OpenItemReportE2E, AgencyReportAsANewUserWould) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::passengerlist::testing::PlStation office;
  pelora::core::Station& st = office.st();
  office.line([&](pelora::db::WorkArea& a) {
    a.set_num("BCH_NR", 1);
    a.set_text("NAME", "SONNE");
    a.set_text("AGT_CODE", "011");
    a.set_num("NETTO", 250);
  });
  // The passenger table is closed before AGT is opened through open_table.
  st.areas.close_all();
  pelora::db::WorkArea* agt = pelora::core::open_table(st, {"AGT"});
  ASSERT_NE(agt, nullptr);
  ASSERT_TRUE(agt->append_blank());
  agt->set_text("AGT_CODE", "011");
  agt->set_text("AGENTUR", "NORD REISEN");
  // commit writes the new agency, and unlock releases its record before the program runs.
  agt->commit();
  agt->unlock();
  // Closed again so the program finds the seeded tables on its root.
  st.areas.close_all();
  TmuxSession t("open-item-report-e2e");
  if (!t.start({PELORA_BINARY, "--root", st.paths.root().string()}))
    GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(open_paslist_entry(t, 4, "Abrechnungen, Offene Posten etc.")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Agentur-Abrechnung")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Offene Posten (Bericht)")) << dump(t.screen());
  // Four Downs move from the menu's first item to the open-item report.
  t.keys({"Down", "Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(wait_for(t, "ABFLUGDATUM von-bis:")) << dump(t.screen());
  // Both date fields are left as offered.
  t.keys({"Enter", "Enter"});
  ASSERT_TRUE(wait_for(t, "[F7]:Berechnung    [F9]:Druck    [Esc]:Ende")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "NORD REISEN")) << dump(t.screen());
  EXPECT_GE(row_of(t, "OP (Gesamt)"), 0) << dump(t.screen());
  // The 250 net of booking 1 shows as an open item of -250.00.
  EXPECT_GE(row_of(t, "-250.00"), 0) << dump(t.screen());
  t.key("F7");
  ASSERT_TRUE(wait_for(t, " = GESAMT OP :")) << dump(t.screen());
  // The totals box carries the same -250.00 as the agency's open items.
  EXPECT_GE(row_of(t, "AGT-OP :      -250.00"), 0) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[F7]:Berechnung")) << dump(t.screen());
  // Esc leaves the report and, as the last key, the settlement menus too.
  t.key("Escape");
  // Polls up to twenty times until the report's heading has left the screen.
  for (int i = 0; i < 20 && row_of(t, "OP (Gesamt)") >= 0; ++i) pelora::testing::walk::settle(t);
  EXPECT_EQ(row_of(t, "OP (Gesamt)"), -1) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "Abrechnungen, Offene Posten etc.")) << dump(t.screen());
}

}  // namespace
