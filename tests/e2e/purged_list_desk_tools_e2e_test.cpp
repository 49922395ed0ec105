// A new user in a real terminal: EXTRAS "Loeschliste" brings a purged
// booking back into the passenger list (Alt+F8, Ctrl+F8), then the
// calendar (F2), the calculator (Alt+F2) and the system information ("*").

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
namespace plt = pelora::passengerlist::testing;

TEST(PurgedListE2E, RestoreAPurgedBookingThenTheDeskTools) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  plt::PlStation office;
  office.line("AKTIV", 1);
  office.st().areas.close_all();
  {
    // The purged booking is written straight into ST_ through area 3, because the program's purged
    // list reads it from there.
    pelora::db::WorkArea* a = pelora::core::open_table(office.st(), {.table = "ST_", .area = 3});
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->append_blank());
    a->set_text("NAME", "ZURUECK");
    a->set_num("BCH_NR", 2);
    a->set_text("BEMERKUNG", "LOESCHEN");
    a->commit();
    // The fixture's areas are closed again so that the program started next works on the files as
    // written.
    office.st().areas.close_all();
  }
  const std::filesystem::path root = office.st().paths.root();
  TmuxSession t("purged-list-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";
  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());

  // EXTRAS, "Loeschliste".
  t.key("Home");
  // From Home, six Rights reach the seventh menu-bar item, EXTRAS: KONTAKTE is item 0 and EXTRAS
  // is item 6.
  for (int i = 0; i < 6; ++i) t.key("Right");
  ASSERT_TRUE(wait_for(t, "Texteditor, Benutzercode")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Loeschliste")) << dump(t.screen());
  // Five Rights along the EXTRAS sub-menu reach "Loeschliste".
  for (int i = 0; i < 5; ++i) t.key("Right");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[ GELOESCHTE BUCHUNGEN ]")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "ZURUECK")) << dump(t.screen());

  // The restore mark, the restore, its question and message.
  t.key("M-F8");
  settle(t);
  t.key("C-F8");
  ASSERT_TRUE(wait_for(t, "Geloeschte Buchungen werden zurueckgeholt !")) << dump(t.screen());
  t.type("J");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Markierte Buchungen werden zurueckgeholt !")) << dump(t.screen());
  t.key("Enter");
  settle(t);
  t.key("Escape");
  // Leaving the list asks whether the marked entries are deleted, and Enter takes the offered
  // answer.
  ASSERT_TRUE(wait_for(t, "Markierte Eintraege loeschen (J/N) ?")) << dump(t.screen());
  t.key("Enter");
  settle(t);
  // The tables are read straight from disk: afterwards ZURUECK is in PL_ exactly once and gone
  // from ST_.
  const auto pl = plt::names_in(office.st(), "PL_");
  EXPECT_EQ(pl.count("ZURUECK"), 1u);
  EXPECT_EQ(plt::names_in(office.st(), "ST_").count("ZURUECK"), 0u);

  // F2: the calendar of this month; Esc.
  t.key("Escape");
  settle(t);
  t.key("F2");
  ASSERT_TRUE(wait_for(t, " Mo Di Mi Do Fr Sa So ")) << dump(t.screen());
  t.key("Escape");
  settle(t);

  // Alt+F2: 10 + 5.
  t.key("M-F2");
  ASSERT_TRUE(wait_for(t, " 1   2   3 | +  - ")) << dump(t.screen());
  t.type("10");
  t.key("Enter");
  settle(t);
  t.type("+");
  t.key("Enter");
  settle(t);
  t.type("5");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "15.00")) << dump(t.screen());
  t.type("+");
  t.key("Enter");
  settle(t);
  t.key("Escape");
  settle(t);
  // The keypad row is no longer on the screen once Esc has closed the calculator.
  EXPECT_EQ(pelora::testing::walk::row_of(t, " 1   2   3 | +  - "), -1) << dump(t.screen());

  // "*": the system information.
  ASSERT_TRUE(wait_for(t, "KONTAKTE KONTINGENTE PREISE")) << dump(t.screen());
  t.key("Home");
  // Eight Rights from Home reach "*", the ninth and last item of the menu bar.
  for (int i = 0; i < 8; ++i) t.key("Right");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "S Y S T E M I N F O R M A T I O N E N")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "Betriebssystem .:")) << dump(t.screen());
  t.key("Enter");
  settle(t);
}

}  // namespace
