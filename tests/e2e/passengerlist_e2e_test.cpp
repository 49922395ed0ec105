// A user in a real terminal opens the passenger list of a fixture year in
// each of its three layouts, narrows it to one agency with the filter form
// and sorts it by name with F10.

#include <gtest/gtest.h>

#include <string>

#include "../passengerlist/pl_station.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;
using pelora::testing::walk::row_of;

TEST(PassengerListE2E, EachLayoutTheAgencyFilterAndTheNameSortAsANewUserWould) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::passengerlist::testing::PlStation office;
  office.line([](pelora::db::WorkArea& a) {
    a.set_num("BCH_NR", 1);
    a.set_text("NAME", "SONNE");
    a.set_text("AGT_CODE", "A02");
  });
  office.line([](pelora::db::WorkArea& a) {
    a.set_num("BCH_NR", 2);
    a.set_text("NAME", "ZANDER");
    a.set_text("AGT_CODE", "A01");
  });
  office.line([](pelora::db::WorkArea& a) {
    a.set_num("BCH_NR", 2);
    a.set_text("NAME", "ABEL");
    a.set_text("AGT_CODE", "A01");
  });
  office.st().areas.close_all();
  const std::filesystem::path root = office.st().paths.root();
  TmuxSession t("passengerlist-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  // Logged in; PASLIST is highlighted after the option question.
  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Buchungen suchen und aendern")) << dump(t.screen());

  // Each layout from the layout choice shows the lines.
  for (int layout = 0; layout < 3; ++layout) {
    t.key("Enter");
    ASSERT_TRUE(wait_for(t, "Liste 1 [Standard]")) << dump(t.screen());
    for (int i = 0; i < layout; ++i) t.key("Down");
    t.key("Enter");
    ASSERT_TRUE(wait_for(t, "SONNE")) << layout << dump(t.screen());
    EXPECT_TRUE(wait_for(t, "[F6]:Pas-Zahl")) << dump(t.screen());
    t.key("Escape");
    settle(t);
    ASSERT_TRUE(wait_for(t, "Buchungen suchen und aendern")) << dump(t.screen());
  }

  // Filter: VER-CODE, BEZ-V, then the agency; PgDn ends the form.
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Filter  [Standard]")) << dump(t.screen());
  t.keys({"Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(wait_for(t, "H-FLG-DAT.(von-bis):")) << dump(t.screen());
  t.keys({"Enter", "Enter"});
  t.type("A01");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "ZANDER")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "ABEL")) << dump(t.screen());
  EXPECT_EQ(row_of(t, "SONNE"), -1) << dump(t.screen());

  // F10, " Name/Vorname ": ABEL above ZANDER.
  EXPECT_LT(row_of(t, "ZANDER"), row_of(t, "ABEL")) << dump(t.screen());
  t.key("F10");
  ASSERT_TRUE(wait_for(t, "SORTIERUNG")) << dump(t.screen());
  t.keys({"Down", "Down", "Enter"});
  settle(t);
  ASSERT_TRUE(wait_for(t, "ABEL")) << dump(t.screen());
  EXPECT_LT(row_of(t, "ABEL"), row_of(t, "ZANDER")) << dump(t.screen());

  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Buchungen suchen und aendern")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Passagierlisten, Rechnungen, Abrechnungen etc.")) << dump(t.screen());
}

}  // namespace
