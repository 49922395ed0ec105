// A new user in a real terminal runs the two screens over the live
// passenger list: the general sales statistic from PASLIST "Statistik" with
// an empty filter, shown on the screen, and the hotel settlement of the
// hotel of a package booking with its totals box.

#include <gtest/gtest.h>

#include <string>

#include "../documents/booking_fixture.h"
#include "../masterdata/masterdata_fixture.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::open_paslist_entry;
using pelora::testing::walk::page_to;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;
namespace mdt = pelora::masterdata::testing;

// A package booking of two passengers at the hotel "AYT01".
std::unique_ptr<pelora::core::testing::CoreStation> hotel_office() {
  auto cs = mdt::station();
  pelora::core::Station& st = cs->st;
  const mdt::Fields line = {{"BCH_NR", "7"},          {"BCH_ART", "P"},          {"BCH_DAT", "20260301"},
                            {"SEX", "MR"},            {"NAME", "MEIER"},         {"VORNAME", "HANS"},
                            {"AGT_CODE", "001"},      {"VER_CODE", "SUN"},       {"FLG_ART", "RT"},
                            {"H_ABFLGDAT", "20260601"}, {"HTL_CODE", "AYT01"},   {"HOTEL", "SUNSET BEACH"},
                            {"HTL_VON", "20260601"},  {"HTL_BIS", "20260615"},   {"HTL_PRS", "600"},
                            {"HTLEKPRS", "450"},      {"LST_PRS", "800"},        {"EK_PRS", "700"},
                            {"VK_PRS", "800"},        {"BEZ_KND", "-"},          {"BEZ_VER", "-"}};
  mdt::Fields second = line;
  second["SEX"] = "MRS";
  second["VORNAME"] = "ERIKA";
  pelora::documents::testing::add_lines(st, {line, second});
  st.areas.close_all();
  return cs;
}

TEST(StatisticsE2E, GeneralStatisticOnTheScreenAsANewUserWould) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  auto cs = hotel_office();
  TmuxSession t("statistics-e2e");
  if (!t.start({PELORA_BINARY, "--root", cs->st.paths.root().string()}))
    GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  // "Statistik" is the last entry of the bar.
  ASSERT_TRUE(open_paslist_entry(t, 6, "Statistiken ueber Passagierzahl, Umsatz, Agenturen etc.")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Veranstalter")) << dump(t.screen());
  t.key("Enter");  // "Allgemein"
  ASSERT_TRUE(wait_for(t, "RUECKFLUGDATUM:")) << dump(t.screen());
  t.key("NPage");  // the empty filter
  ASSERT_TRUE(wait_for(t, "[Strg+F7]:VK-PRS")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "MEIER")) << dump(t.screen());
  t.key("F9");
  ASSERT_TRUE(wait_for(t, "Anzahl der Kopien")) << dump(t.screen());
  t.type("A");
  t.key("NPage");
  // The viewer opens on the letterhead; the statistic follows below it.
  settle(t);
  ASSERT_TRUE(page_to(t, "U M S A T Z S T A T I S T I K", 6)) << dump(t.screen());
  EXPECT_TRUE(page_to(t, "=       VK-PRS  :    1,600.00")) << dump(t.screen());
  EXPECT_TRUE(page_to(t, "=        SALDO  :      200.00")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "[Strg+F7]:VK-PRS")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  EXPECT_TRUE(wait_for(t, "Statistiken ueber Passagierzahl, Umsatz, Agenturen etc.")) << dump(t.screen());
}

TEST(StatisticsE2E, HotelSettlementOfThePackageHotelAsANewUserWould) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  auto cs = hotel_office();
  TmuxSession t("hotel-settlement-e2e");
  if (!t.start({PELORA_BINARY, "--root", cs->st.paths.root().string()}))
    GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(open_paslist_entry(t, 4, "Abrechnungen, Offene Posten etc.")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Hotel-Abrechnung")) << dump(t.screen());
  for (int i = 0; i < 3; ++i) t.key("Down");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "HTL-CODE:")) << dump(t.screen());
  t.type("AYT01");
  t.key("NPage");
  ASSERT_TRUE(wait_for(t, "[F7]:Berechnung")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "MEIER")) << dump(t.screen());
  t.key("F7");
  ASSERT_TRUE(wait_for(t, " HOTEL (VK):    1,200.00")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, " HOTEL (EK):      900.00")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "      SALDO:      300.00")) << dump(t.screen());
  t.key("Enter");
  settle(t);
  // Esc leaves the browse and, as every Esc there, the settlement menu.
  t.key("Escape");
  settle(t);
  EXPECT_TRUE(wait_for(t, "Abrechnungen, Offene Posten etc.")) << dump(t.screen());
}

}  // namespace
