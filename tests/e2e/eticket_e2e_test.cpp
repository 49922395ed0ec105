// A clerk in a real terminal presses F9 on a passenger line of the walk's
// booking, sends the e-ticket to the screen and reads its passenger, its
// flights and their cities.

#include <gtest/gtest.h>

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

TEST(ETicketE2E, F9OnALineShowsItsTicketOnTheScreen) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  plt::EditorStation office;
  pelora::masterdata::testing::add_records(office.st(), "FLGHAFEN",
                                           {{{"FH_CODE", "DUS"}, {"ORT", "Duesseldorf"}},
                                            {{"FH_CODE", "AYT"}, {"ORT", "Antalya"}}});
  pelora::masterdata::testing::add_records(office.st(), "FLGGES", {{{"FLG_CODE", "XQ"}, {"FLGGES", "SunExpress"}}});
  office.add_line(plt::d(2026, 7, 6), plt::d(2026, 7, 20),
                  {{"E_TIX_NR", "5642100099999"}, {"VER_BCH_NR", "XQ-100"}, {"H_ABFLUG", "7.05"}});
  office.st().areas.close_all();
  const std::filesystem::path root = office.st().paths.root();
  TmuxSession t("eticket-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(pelora::testing::walk::open_standard_list(t, "MUELLER")) << dump(t.screen());

  // F9: the questions; "A" shows the ticket, PgDn takes the rest as offered.
  t.key("F9");
  ASSERT_TRUE(wait_for(t, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ? ..:")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "Seriendruck (J/N) ?")) << dump(t.screen());
  t.type("A");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "ELECTRONIC PASSENGER TICKET")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "FLUGGESELLSCHAFT/CARRIER: SUNEXPRESS")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "MRS MUELLER, ANNA")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "5642100099999")) << dump(t.screen());
  // The coupons are on the lower half of the page.
  t.key("NPage");
  EXPECT_TRUE(wait_for(t, "DUS          XQ      812        06.07.26 07.05/00.00")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "[ Duesseldorf ]")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "AYT          XQ      813        20.07.26")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "[ Antalya ]")) << dump(t.screen());

  // Out of the viewer: back in the list, the line marked as printed.
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "MUELLER")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Buchungen suchen und aendern")) << dump(t.screen());
  EXPECT_EQ(pelora::masterdata::testing::rows_of(office.st(), "PL_2026", {"TIX_BEM"}),
            std::vector<std::string>{"GEDRUCKT"});
}

}  // namespace
