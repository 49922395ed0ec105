// A clerk in a real terminal finds a booking in the passenger list by name
// with F8, moves its outbound leg to the flight a week later with F5, and
// sees the seats left of both flights change in the F4 flight look-up.

#include <gtest/gtest.h>

#include <string>

#include "../passengerlist/editor_fixture.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::row_with;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;
namespace plt = pelora::passengerlist::testing;

TEST(LegChangeE2E, FindTheBookingByNameMoveTheOutboundLegAndSeeTheSeatsLeft) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  // XQ 812 on 6 and 13 July, no agency allotment: the flights' own seats
  // move. MUELLER flies on the 6th, BERGER on the 20th.
  plt::EditorStation office;
  office.add_flight(plt::d(2026, 7, 6), plt::kOut, 50, 40);
  office.add_flight(plt::d(2026, 7, 13), plt::kOut, 50, 30);
  office.add_line(plt::d(2026, 7, 20), {}, {{"BCH_NR", "101"}, {"NAME", "BERGER"}});
  office.add_line(plt::d(2026, 7, 6), {});
  office.st().areas.close_all();
  const std::filesystem::path root = office.st().paths.root();
  TmuxSession t("legchange-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(pelora::testing::walk::open_standard_list(t, "BERGER")) << dump(t.screen());

  // F8, the name in lower case, PgDn: the booking's detail window.
  t.key("F8");
  ASSERT_TRUE(wait_for(t, "NAME ........:")) << dump(t.screen());
  t.type("mueller");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "MRS MUELLER, ANNA")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "XQ  812   DUS AYT  06.07.26")) << dump(t.screen());
  t.key("Enter");
  settle(t);

  // F5, "Hinflug", J; the flight a week later by date, "Schnell-Suche";
  // no agency allotment in V1: the warning, then the flight's own seat.
  t.key("F5");
  ASSERT_TRUE(wait_for(t, "FLUGAENDERUNG")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Hinflug aendern (J/N) ?")) << dump(t.screen());
  ASSERT_TRUE(pelora::testing::walk::change_leg_to(t, "130726", "13.07.26")) << dump(t.screen());

  // F4 from the list: the 6th has its seat back, the 13th gave one.
  t.key("F4");
  ASSERT_TRUE(wait_for(t, "ABFLUGDATUM")) << dump(t.screen());
  t.type("060726");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "13.07.26 MO")) << dump(t.screen());
  EXPECT_NE(row_with(t, "06.07.26 MO").find("50   41"), std::string::npos) << dump(t.screen());
  EXPECT_NE(row_with(t, "13.07.26 MO").find("50   29"), std::string::npos) << dump(t.screen());
  t.key("Escape");
  settle(t);

  // The line now flies on the 13th.
  t.key("F8");
  ASSERT_TRUE(wait_for(t, "NAME ........:")) << dump(t.screen());
  t.type("mueller");
  t.key("NPage");
  EXPECT_TRUE(wait_for(t, "XQ  812   DUS AYT  13.07.26")) << dump(t.screen());
  t.key("Enter");
  settle(t);
}

}  // namespace
