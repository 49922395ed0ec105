// A new clerk in a real terminal works through the passenger-list keys: in
// the standard list finds a booking with F8, corrects a name with Enter,
// opens the price window (Ctrl+F5), counts with F6 and Alt+F6 and cancels
// the line with Del; in the extended list moves an intermediate leg to the
// flight a week later with Enter on its date.

#include <gtest/gtest.h>

#include <string>

#include "../masterdata/masterdata_fixture.h"
#include "../passengerlist/editor_fixture.h"
#include "passengerlist/passengerlist.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::column_of;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;
namespace plt = pelora::passengerlist::testing;

TEST(DispatchE2E, ANewClerkWorksThroughTheListKeys) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  plt::EditorStation office;
  office.add_flight(plt::d(2026, 7, 6), plt::kOut, 50, 40);
  office.add_flight(plt::d(2026, 7, 13), plt::kOut, 50, 30);
  // BERGER (first line) has an intermediate leg on the 6th; booking 100
  // has two passengers.
  office.add_line(plt::d(2026, 7, 20), {},
                  {{"BCH_NR", "101"}, {"NAME", "BERGER"}, {"S_FLG_CODE", "XQ"}, {"S_FLG_NR", "812"},
                   {"S_VON", "DUS"}, {"S_NACH", "AYT"}, {"S_ABFLGDAT", "20260706"}});
  office.add_line(plt::d(2026, 7, 6), {});
  office.add_line(plt::d(2026, 7, 6), {}, {{"VORNAME", "OTTO"}, {"SEX", "MR"}});
  office.st().areas.close_all();
  const std::filesystem::path root = office.st().paths.root();
  TmuxSession t("dispatch-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(pelora::testing::walk::open_standard_list(t, "BERGER")) << dump(t.screen());

  // F8: ANNA MUELLER by name; Enter accepts the detail window.
  t.key("F8");
  ASSERT_TRUE(wait_for(t, "NAME ........:")) << dump(t.screen());
  t.type("mueller");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "MRS MUELLER, ANNA")) << dump(t.screen());
  t.key("Enter");
  settle(t);

  // Enter on the name column: the name becomes MUELLERS.
  const int name = column_of("NAME");
  ASSERT_GT(name, 0);
  for (int i = 0; i < name; ++i) t.key("Right");
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "GEBURTSDATUM :")) << dump(t.screen());
  t.key("Enter");
  t.type("muellers");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "MUELLERS")) << dump(t.screen());

  // Ctrl+F5: the price window; Esc leaves its inputs, two more keys close it.
  t.key("C-F5");
  ASSERT_TRUE(wait_for(t, " LST-PRS :")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  t.key("Enter");
  t.key("Enter");
  settle(t);

  // F6: the counts of the list; Alt+F6: the two passengers of booking 100.
  t.key("F6");
  ASSERT_TRUE(wait_for(t, "Anzahl der Buchungen:")) << dump(t.screen());
  t.key("Enter");
  settle(t);
  t.key("M-F6");
  ASSERT_TRUE(wait_for(t, "Passagierzahl in der Buchung :2")) << dump(t.screen());
  t.key("Enter");
  settle(t);

  // Del: cancel this one passenger.
  t.key("DC");
  ASSERT_TRUE(wait_for(t, "Buchung (S)tornieren oder (L)oeschen ?")) << dump(t.screen());
  t.type("S");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "(E)inzelne oder (G)esamte Buchung stornieren ? (E/G):")) << dump(t.screen());
  t.key("Enter");
  settle(t);
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Buchungen suchen und aendern")) << dump(t.screen());

  // Layout 3: Enter on BERGER's intermediate leg date, to the 13th.
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Liste 1 [Standard]")) << dump(t.screen());
  t.keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(wait_for(t, "BERGER")) << dump(t.screen());
  const int s_date = column_of("dtoc(S_ABFLGDAT)+' '+S_FLG_TAG", pelora::passengerlist::PL_T3());
  ASSERT_GT(s_date, 0);
  for (int i = 0; i < s_date; ++i) t.key("Right");
  ASSERT_TRUE(wait_for(t, "06.07.26")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Zwischenflug-1 aendern (J/N) ?")) << dump(t.screen());
  ASSERT_TRUE(pelora::testing::walk::change_leg_to(t, "130726", "13.07.26")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "13.07.26")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Buchungen suchen und aendern")) << dump(t.screen());
  t.key("Escape");
  settle(t);

  // What the list holds now.
  const std::vector<std::string> rows =
      pelora::masterdata::testing::rows_of(office.st(), "PL_2026", {"NAME", "VORNAME", "BEMERKUNG", "S_ABFLGDAT"});
  EXPECT_EQ(rows, (std::vector<std::string>{"BERGER|ANNA||20260713", "MUELLERS|ANNA|STORNO|",
                                            "MUELLER|OTTO||"}));
}

}  // namespace
