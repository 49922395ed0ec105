// A user in a real terminal prints the outbound list of one flight: PASLIST,
// "Paslst(H/R)", "Hinflug", the flight in the filter form, the preview, F9,
// the list on the screen.

#include <gtest/gtest.h>

#include <chrono>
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

// Today as the program sees it: the filter form offers it as both dates.
using pelora::testing::walk::today;

// Seeds two passenger lines flying today with carrier XQ, SONNE on flight 0100 and ZANDER on 0200,
// then drives the real program in tmux through PASLIST's outbound passenger list filtered to
// flight 0100. It checks that only SONNE shows, first in the list window and then in the on-screen
// printout reached through F9, "(A)nzeigen" and the sort order. Each key or typed text is followed
// by a wait for the next prompt, so input is never sent to a screen that has not appeared yet.
TEST(ListPrintoutE2E, OutboundListOfOneFlightAsANewUserWould) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::passengerlist::testing::PlStation office;
  // Both passengers fly on the day the filter form proposes, so accepting its dates keeps both in
  // range and only the flight number can tell them apart.
  const pelora::text::Date day = today();
  // Writes one booking line with fixed fields; just the booking number, the surname and the flight
  // number vary between the two calls.
  auto passenger = [&](double nr, const char* name, const char* flight) {
    office.line([&](pelora::db::WorkArea& a) {
      a.set_num("BCH_NR", nr);
      a.set_text("BCH_ART", "C");
      a.set_text("SEX", "MR");
      a.set_text("NAME", name);
      a.set_text("VORNAME", "MAX");
      a.set_text("AGT_CODE", "A01");
      a.set_text("H_FLG_CODE", "XQ");
      a.set_text("H_FLG_NR", flight);
      a.set_text("H_VON", "DUS");
      a.set_text("H_NACH", "AYT");
      a.set_date("H_ABFLGDAT", day);
    });
  };
  passenger(1, "SONNE", "0100");
  passenger(2, "ZANDER", "0200");
  // The fixture's work areas are closed before the program is started on the same root.
  office.st().areas.close_all();
  TmuxSession t("listprintout-e2e");
  if (!t.start({PELORA_BINARY, "--root", office.st().paths.root().string()}))
    GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(open_paslist_entry(t, 2, "Passagierlisten (Hinflug / Rueckflug)")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Hotelmeldeliste")) << dump(t.screen());
  t.key("Enter");  // "Hinflug"
  ASSERT_TRUE(wait_for(t, "(P)assagierliste oder (S)tornoliste ?")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "ABFLUGDATUM(von-bis) FLG-CODE/NR")) << dump(t.screen());
  // Two Enters take the proposed from and to dates unchanged.
  t.keys({"Enter", "Enter"});
  t.type("XQ");
  t.key("Enter");
  // 0100 matches SONNE only, so ZANDER's 0200 line must drop out; PgDn then accepts the form.
  t.type("0100");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "[F6]:Passagierzahl [F7]:Info [F9]:Drucken [Esc]:Ende")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "SONNE")) << dump(t.screen());
  // row_of gives -1 when no screen row holds the text, so this asserts ZANDER is absent from the
  // list window.
  EXPECT_EQ(row_of(t, "ZANDER"), -1) << dump(t.screen());

  t.key("F9");
  ASSERT_TRUE(wait_for(t, "(A)nzeigen / (D)rucken")) << dump(t.screen());
  t.type("A");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Kopf drucken (J/N) ?")) << dump(t.screen());
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "Sortierordnung")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "P A S S A G I E R L I S T E     ( H I N F L U G )")) << dump(t.screen());
  // The list's rows are further down the page.
  for (int i = 0; i < 3 && row_of(t, "SONNE, MAX") < 0; ++i) {
    // At most three pages forward, stopping as soon as a row shows the name.
    t.key("NPage");
    settle(t);
  }
  EXPECT_TRUE(wait_for(t, "SONNE, MAX")) << dump(t.screen());
  // The printout, like the window, leaves out the other flight's passenger.
  EXPECT_EQ(row_of(t, "ZANDER"), -1) << dump(t.screen());
}

}  // namespace
