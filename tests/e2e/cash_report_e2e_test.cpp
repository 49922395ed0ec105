// A new user in a real terminal runs the cash report from the settlement
// menu: "Kassenbericht", travel dates ("F") over June, the first sort
// order, the browse of the two passengers and F9 to the screen.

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

// Two passengers of one booking flying out on 01.06.26 at 700.00 purchase
// and 800.00 sales price each, and a third flying in July.
std::unique_ptr<pelora::core::testing::CoreStation> cash_office() {
  auto cs = mdt::station();
  pelora::core::Station& st = cs->st;
  const mdt::Fields line = {{"BCH_NR", "7"},          {"BCH_ART", "P"},       {"BCH_DAT", "20260301"},
                            {"SEX", "MR"},            {"NAME", "MEIER"},      {"VORNAME", "HANS"},
                            {"AGT_CODE", "001"},      {"VER_CODE", "SUN"},    {"FLG_ART", "RT"},
                            {"H_ABFLGDAT", "20260601"}, {"R_ABFLGDAT", "20260615"},
                            {"LST_PRS", "800"},       {"EK_PRS", "700"},      {"VK_PRS", "800"},
                            {"BEZ_KND", "-"},         {"BEZ_VER", "-"}};
  mdt::Fields second = line;
  second["SEX"] = "MRS";
  second["VORNAME"] = "ERIKA";
  mdt::Fields july = line;
  july["BCH_NR"] = "8";
  july["NAME"] = "JULIREISE";
  july["H_ABFLGDAT"] = "20260710";
  july["R_ABFLGDAT"] = "20260720";
  pelora::documents::testing::add_lines(st, {line, second, july});
  st.areas.close_all();
  return cs;
}

TEST(CashReportE2E, TravelDatesOverAMonthToTheScreenAsANewUserWould) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  auto cs = cash_office();
  TmuxSession t("cash-report-e2e");
  if (!t.start({PELORA_BINARY, "--root", cs->st.paths.root().string()}))
    GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(open_paslist_entry(t, 4, "Abrechnungen, Offene Posten etc.")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Kassenbericht")) << dump(t.screen());
  for (int i = 0; i < 4; ++i) t.key("Down");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[KASSENBERICHT]")) << dump(t.screen());
  t.key("Enter");  // no operator
  t.key("Enter");  // no agency
  t.type("F");
  t.key("Enter");
  t.type("010626");
  t.key("Enter");
  t.type("300626");
  t.key("Enter");
  t.key("Enter");  // any kind
  ASSERT_TRUE(wait_for(t, "Sortierordnung")) << dump(t.screen());
  t.key("Enter");  // " Abflugdatum        "
  ASSERT_TRUE(wait_for(t, "[Alt+F7]:EK-PRS [Strg+F7]:VK-PRS")) << dump(t.screen());
  EXPECT_TRUE(wait_for(t, "MEIER")) << dump(t.screen());
  EXPECT_EQ(pelora::testing::walk::row_of(t, "JULIREISE"), -1) << dump(t.screen());
  t.key("F9");
  ASSERT_TRUE(wait_for(t, "Anzahl der Kopien")) << dump(t.screen());
  t.type("A");
  t.key("NPage");
  settle(t);
  ASSERT_TRUE(page_to(t, "K A S S E N B E R I C H T", 6)) << dump(t.screen());
  EXPECT_TRUE(page_to(t, "Kassenbericht von: 01.06.26  bis: 30.06.26")) << dump(t.screen());
  // The sums stand right of the screen's width: the viewer moves a column
  // per Right.
  for (int i = 0; i < 45; ++i) t.key("Right");
  settle(t);
  EXPECT_TRUE(page_to(t, "= SALDO:")) << dump(t.screen());
  EXPECT_NE(pelora::testing::walk::row_with(t, "= SALDO:").find("200.00"), std::string::npos) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "[Alt+F7]:EK-PRS [Strg+F7]:VK-PRS")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  EXPECT_TRUE(wait_for(t, "Abrechnungen, Offene Posten etc.")) << dump(t.screen());
}

}  // namespace
