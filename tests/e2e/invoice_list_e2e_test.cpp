// A clerk in a real terminal opens the invoice list from the documents
// menu, types the deposit that pays the walk's booking and finds the
// passenger paid in the passenger list; then shows the booking's hotel
// voucher on the screen.

#include <gtest/gtest.h>

#include <string>

#include "../passengerlist/editor_fixture.h"
#include "core/tables.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;
namespace plt = pelora::passengerlist::testing;

TEST(InvoiceListE2E, ADepositPaysTheBookingAndItsVoucherShows) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  plt::EditorStation office;
  office.add_line(plt::d(2026, 7, 6), plt::d(2026, 7, 20),
                  {{"BCH_ART", "P"}, {"HOTEL", "HOTEL SONNE"}, {"HTL_VON", "20260706"}, {"HTL_BIS", "20260720"},
                   {"ZIM_ART", "DZ"}, {"VERPF", "HP"}, {"BEZ_KND", "-"}, {"RECH_NR", "100"}});
  {
    pelora::core::Station& st = office.st();
    pelora::db::WorkArea* rech = pelora::core::open_table(st, {.table = "RECH", .area = 10});
    ASSERT_NE(rech, nullptr);
    ASSERT_TRUE(rech->append_blank());
    rech->set_num("RECH_NR", 100);
    rech->set_num("BCH_NR", 100);
    rech->set_num("BETRAG", 500);
    rech->set_num("RESTBETRAG", 500);
    rech->set_date("RECH_DAT", st.today());
    rech->commit();
    rech->unlock();
  }
  office.st().areas.close_all();
  const std::filesystem::path root = office.st().paths.root();
  TmuxSession t("invoice-list-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Buchungen suchen und aendern")) << dump(t.screen());
  // "Rechnung", then the first item of the documents menu.
  for (int i = 0; i < 3; ++i) t.key("Down");
  ASSERT_TRUE(wait_for(t, "Hotelgutschein")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Rechnungsliste")) << dump(t.screen());
  t.key("Up");
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "BEZAHLUNG(+,/,-):")) << dump(t.screen());
  for (int i = 0; i < 3; ++i) t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[F9]:Drucken")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "    100|")) << dump(t.screen());

  // Enter on "ANZAHLUNG": the lowest empty slot; 500 in cash today.
  for (int i = 0; i < 5; ++i) t.key("Right");
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, " Anzahlung 1.:")) << dump(t.screen());
  t.type("500");
  t.key("Enter");
  settle(t);
  t.key("Enter");
  settle(t);
  t.type("BAR");
  t.key("Enter");
  settle(t);
  t.key("Enter");  // the remark as it is
  ASSERT_TRUE(wait_for(t, "Fertig ! Bitte eine Taste druecken !")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[F9]:Drucken")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "500.00|      0.00")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Hotelgutschein")) << dump(t.screen());

  // The passenger list: the line is paid.
  for (int i = 0; i < 3; ++i) t.key("Up");
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Liste 1 [Standard]")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "MUELLER")) << dump(t.screen());
  EXPECT_EQ(pelora::masterdata::testing::rows_of(office.st(), "PL_2026", {"BEZ_KND"}),
            std::vector<std::string>{"+"});
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Buchungen suchen und aendern")) << dump(t.screen());

  // The voucher of the booking on the screen: P_SUCH finds booking 100.
  for (int i = 0; i < 3; ++i) t.key("Down");
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Rechnungsliste")) << dump(t.screen());
  for (int i = 0; i < 6; ++i) t.key("Down");
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, " BCH-NR.(Eig.):")) << dump(t.screen());
  t.key("Enter");
  settle(t);
  t.key("Enter");
  settle(t);
  t.type("100");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "Akzeptieren")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[F6]:Pas.-zahl [F7]:Info [F9]:Drucken [Esc]:Ende")) << dump(t.screen());
  t.key("F9");
  ASSERT_TRUE(wait_for(t, "Fuer (K)unde / (H)otel / Agt-(I)nc. ?")) << dump(t.screen());
  t.type("A");
  for (int i = 0; i < 7; ++i) {
    t.key("Enter");
    settle(t);
  }
  // No incoming agency on the booking: the picker, left with Esc.
  t.key("Escape");
  ASSERT_TRUE(wait_for(t, "Agt.-Code   : (005)")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "Frau")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "MUELLER ANNA")) << dump(t.screen());
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "V O U C H E R")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "Fuer Kunde")) << dump(t.screen());
  t.key("NPage");
  EXPECT_TRUE(wait_for(t, "MRS MUELLER, ANNA")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "HOTEL-1:HOTEL SONNE")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "[F6]:Pas.-zahl")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Hotelgutschein")) << dump(t.screen());
}

}  // namespace
