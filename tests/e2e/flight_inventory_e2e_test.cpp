// A new clerk in a real terminal (variant V1): changes the departure time
// of a dated flight in "Fluege (Einzeln)" and sees it on the booking; gives
// agency 005 five seats for two weeks in "AGT-Kont."; and moves the
// flight's passengers to a flight of another day with "Flugaend." of the
// passenger list.

#include <gtest/gtest.h>

#include <string>

#include "../passengerlist/editor_fixture.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::open_paslist_entry;
using pelora::testing::walk::row_with;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;
namespace plt = pelora::passengerlist::testing;

void keys(TmuxSession& t, const std::string& key, int n) {
  for (int i = 0; i < n; ++i) {
    t.key(key);
    settle(t);
  }
}

TEST(FlightInventoryE2E, TimeChangeAllotmentAndFlightChangeOfTheWalksPassengers) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  // XQ 812 on 6, 13 and 20 July; MUELLER and BERGER fly on the 6th.
  plt::EditorStation office;
  office.add_flight(plt::d(2026, 7, 6), plt::kOut, 50, 40);
  office.add_flight(plt::d(2026, 7, 13), plt::kOut, 50, 50);
  office.add_flight(plt::d(2026, 7, 20), plt::kOut, 50, 50);
  office.add_line(plt::d(2026, 7, 6), {});
  office.add_line(plt::d(2026, 7, 6), {}, {{"BCH_NR", "101"}, {"NAME", "BERGER"}});
  pelora::masterdata::testing::add_records(office.st(), "AGT",
                                           {{{"AGT_CODE", "005"}, {"AGENTUR", "REISEWELT"}, {"AGT_BEM", "N"}}});
  office.st().areas.close_all();
  const std::filesystem::path root = office.st().paths.root();
  TmuxSession t("flights-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());

  // KONTINGENTE, "Fluege (Einzeln)", the list without a filter.
  keys(t, "Left", 3);
  ASSERT_TRUE(wait_for(t, "Flugdaten und Platzangebot der Fluege")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Fluege (Einzeln)")) << dump(t.screen());
  t.key("Right");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[ FLUEGE (Einzeln) ]")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "FLG-TAG:")) << dump(t.screen());
  keys(t, "Enter", 7);
  ASSERT_TRUE(wait_for(t, "[Enter]:Zeiten aendern")) << dump(t.screen());
  // The departure of the 6th: 6.45 becomes 8.15.
  keys(t, "Right", 7);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "ANKUNFT:")) << dump(t.screen());
  t.type("8.15");
  t.key("Enter");
  t.key("Enter");
  settle(t);
  ASSERT_TRUE(wait_for(t, " 8.15")) << dump(t.screen());
  EXPECT_NE(row_with(t, "06.07.26").find(" 8.15"), std::string::npos) << dump(t.screen());
  // The booking's line carries the new time.
  {
    plt::EditorStation check(office, "V1");
    check.pl().go_top();
    EXPECT_DOUBLE_EQ(check.pl().num("H_ABFLUG"), 8.15);
  }
  t.key("Escape");
  settle(t);
  t.key("Escape");
  settle(t);

  // "AGT-Kont.": F6, the first flight, agency 005, two weeks of 5 seats.
  ASSERT_TRUE(wait_for(t, "AGT-Kont.")) << dump(t.screen());
  t.key("Right");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[ Agenturkontingente ]")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "AGT-CODE:")) << dump(t.screen());
  keys(t, "Enter", 7);
  ASSERT_TRUE(wait_for(t, "Kein Eintrag")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[F6]:Eingeben")) << dump(t.screen());
  t.key("F6");
  ASSERT_TRUE(wait_for(t, "[Strg+Enter]:Suchen")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "AGENTUR .......:")) << dump(t.screen());
  t.type("005");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "bis:")) << dump(t.screen());
  t.type("130726");
  t.key("Enter");
  t.type("5");
  t.key("Enter");
  t.key("Enter");
  t.key("Enter");
  settle(t);
  ASSERT_TRUE(wait_for(t, "13.07.26")) << dump(t.screen());
  EXPECT_NE(row_with(t, "06.07.26").find("005"), std::string::npos) << dump(t.screen());
  EXPECT_NE(row_with(t, "13.07.26").find("005"), std::string::npos) << dump(t.screen());
  t.key("Escape");
  settle(t);
  t.key("Escape");
  settle(t);
  t.key("Escape");
  settle(t);

  // PASLIST, "Flugaend.", "Hinflug": the 6th to the 20th.
  ASSERT_TRUE(wait_for(t, "Flugdaten und Platzangebot der Fluege")) << dump(t.screen());
  keys(t, "Right", 3);
  ASSERT_TRUE(wait_for(t, "Passagierlisten, Rechnungen, Abrechnungen etc.")) << dump(t.screen());
  ASSERT_TRUE(open_paslist_entry(t, 5, "Totale Flugaenderungen samt Passagieren")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Rueckflug (Zeitraum)")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "BCH-NR   Mark.")) << dump(t.screen());
  t.type("060726");
  t.key("Enter");
  t.type("XQ");
  t.key("Enter");
  t.type("812");
  t.key("Enter");
  keys(t, "Enter", 5);
  ASSERT_TRUE(wait_for(t, "BERGER")) << dump(t.screen());
  t.key("F8");
  ASSERT_TRUE(wait_for(t, "Hinflug aendern (J/N) ?")) << dump(t.screen());
  t.type("J");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "ABFLUGDATUM:")) << dump(t.screen());
  t.type("200726");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "20.07.26")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Flug-Aenderung erledigt !")) << dump(t.screen());
  t.key("Enter");
  settle(t);

  // Both passengers fly on the 20th; the 6th has their seats back.
  plt::EditorStation check(office, "V1");
  EXPECT_EQ(check.flight_left(plt::d(2026, 7, 6), plt::kOut), 37);  // 40 - 5 allotted + 2
  EXPECT_EQ(check.flight_left(plt::d(2026, 7, 20), plt::kOut), 48);
  EXPECT_EQ(check.flight_left(plt::d(2026, 7, 13), plt::kOut), 45);
  EXPECT_EQ(check.allotment_left(plt::d(2026, 7, 13), plt::kOut, "005"), 5);
  int on_the_20th = 0;
  check.pl().for_each([&] {
    if (check.pl().date("H_ABFLGDAT") == plt::d(2026, 7, 20)) ++on_the_20th;
    return true;
  });
  EXPECT_EQ(on_the_20th, 2);
}

}  // namespace
