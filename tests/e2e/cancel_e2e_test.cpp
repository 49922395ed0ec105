// A new user in a real terminal: the option list from the main menu's
// option question, then in the passenger list Del cancels a line of a
// booking, F6 counts without it, and Del again restores it.

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "../passengerlist/editor_fixture.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;
namespace plt = pelora::passengerlist::testing;

// Today as the program will see it (the real clock, local time).
std::string today_dtos() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[9];
  std::strftime(buf, sizeof buf, "%Y%m%d", &local);
  return buf;
}

TEST(CancelE2E, OptionListThenCancelCountAndRestoreALine) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  plt::EditorStation office;
  office.add_flight(plt::d(2026, 7, 6), plt::kOut, 50, 40);
  office.add_flight(plt::d(2026, 7, 20), plt::kBack, 50, 40);
  office.add_line(plt::d(2026, 7, 6), plt::d(2026, 7, 20), {{"FLG_ART", "RT"}});
  office.add_line(plt::d(2026, 7, 6), plt::d(2026, 7, 20), {{"NAME", "SCHMIDT"}, {"FLG_ART", "RT"}});
  office.add_line(plt::d(2026, 7, 6), plt::d(2026, 7, 20),
                  {{"BCH_NR", "101"}, {"NAME", "BERGER"}, {"FLG_ART", "RT"}, {"OPTION", today_dtos()}});
  office.st().areas.close_all();
  const std::filesystem::path root = office.st().paths.root();
  TmuxSession t("cancel-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(wait_for(t, "Benutzer-Code ?")) << dump(t.screen());
  t.type("geheim1");
  t.key("Enter");
  // "J": the bookings whose option runs out this week.
  ASSERT_TRUE(wait_for(t, "Buchungen mit Option listen (J/N) ?")) << dump(t.screen());
  t.type("J");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[ BUCHUNGEN MIT OPTION ]")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "BERGER")) << dump(t.screen());
  EXPECT_EQ(pelora::testing::walk::row_of(t, "MUELLER"), -1) << dump(t.screen());
  t.key("Escape");
  settle(t);

  ASSERT_TRUE(wait_for(t, "Passagierlisten, Rechnungen, Abrechnungen etc.")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Buchungen suchen und aendern")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Liste 1 [Standard]")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "SCHMIDT")) << dump(t.screen());

  // Del on MUELLER (the first line): "S", then "E" as offered.
  t.key("DC");
  ASSERT_TRUE(wait_for(t, "Buchung (S)tornieren oder (L)oeschen ?")) << dump(t.screen());
  t.type("S");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "(E)inzelne oder (G)esamte Buchung stornieren ? (E/G):")) << dump(t.screen());
  t.key("Enter");
  settle(t);

  // F6: two adults left, in two bookings.
  t.key("F6");
  ASSERT_TRUE(wait_for(t, "Anzahl der Buchungen:")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "GESAMT      :     2")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "Anzahl der Buchungen:      2")) << dump(t.screen());
  t.key("Enter");
  settle(t);

  // Del again: the cancellation is undone, and F6 counts three.
  t.key("DC");
  ASSERT_TRUE(wait_for(t, "Stornierung aufheben (J/N) ?")) << dump(t.screen());
  t.type("J");
  t.key("Enter");
  settle(t);
  t.key("F6");
  ASSERT_TRUE(wait_for(t, "Anzahl der Buchungen:")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "GESAMT      :     3")) << dump(t.screen());
  t.key("Enter");
  settle(t);
}

}  // namespace
