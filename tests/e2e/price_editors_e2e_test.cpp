// A new clerk in a real terminal changes prices in the standard list:
// Enter on the list price of a flight line types a new one and the sales
// price follows; Enter on the services of a package line opens the services
// editor, where a new hotel price saved becomes the line's list price.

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
using pelora::testing::walk::row_with;
using pelora::testing::walk::column_of;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;
namespace plt = pelora::passengerlist::testing;

TEST(PriceEditorsE2E, ListPriceAndHotelPriceThroughTheStandardList) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  plt::EditorStation office;
  office.add_flight(plt::d(2026, 7, 6), plt::kOut, 50, 40);
  office.add_flight(plt::d(2026, 7, 20), plt::kBack, 50, 40);
  // A flight-only line: list price 400.00, agency commission 5 %, sales
  // price 380.00. A package line: hotel SONNE at 500.00 makes its list
  // price.
  const plt::Fields prices{{"LST_PRS", "400"}, {"F_P", "P"},     {"VER_PROV", "10"}, {"AGT_F_P", "P"},
                           {"AGT_PROV", "5"},  {"VER_TP", "N"},  {"VER_ZP", "N"},    {"VER_MW", "N"},
                           {"AGT_TP", "N"},    {"AGT_ZP", "N"},  {"AGT_MW", "N"},    {"DI_VER", "N"},
                           {"DI_AGT", "N"},    {"DI_KND", "N"},  {"VK_PRS", "380"},  {"BEZ_KND", "-"},
                           {"BEZ_VER", "-"},   {"TRANSFER", "-"}};
  plt::Fields flight = prices, package = prices;
  flight.insert({{"BCH_ART", "C"}, {"BCH_NR", "101"}, {"NAME", "FLUGGAST"}});
  package.insert({{"BCH_ART", "P"}, {"BCH_NR", "102"}, {"NAME", "PAUSCHAL"}, {"HTL_CODE", "SONNE01"},
                  {"HOTEL", "SONNE"}, {"HTL_PRS", "500"}});
  package["LST_PRS"] = "500";
  package["VK_PRS"] = "475";
  office.add_line(plt::d(2026, 7, 6), plt::d(2026, 7, 20), flight);
  office.add_line(plt::d(2026, 7, 6), plt::d(2026, 7, 20), package);
  office.st().areas.close_all();
  const std::filesystem::path root = office.st().paths.root();
  TmuxSession t("price-editors-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());
  ASSERT_TRUE(pelora::testing::walk::open_standard_list(t, "FLUGGAST")) << dump(t.screen());

  // Enter on the list price of FLUGGAST's line: 450.00; the sales price
  // beside it becomes 427.50 (less 5 % agency commission).
  const int list_price = column_of("LST_PRS");
  ASSERT_GT(list_price, 0);
  for (int i = 0; i < list_price; ++i) t.key("Right");
  ASSERT_TRUE(wait_for(t, "400.00")) << dump(t.screen());
  t.key("Enter");
  settle(t);
  t.type("450");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "427.50")) << dump(t.screen());
  EXPECT_NE(row_with(t, "427.50").find("450.00"), std::string::npos) << dump(t.screen());

  // Enter on the services of PAUSCHAL's line: the services editor; through
  // hotel 1's form to its price, 620.00; the rest of the form as it is;
  // saved.
  t.key("Down");
  settle(t);
  const int services = column_of("ZIM_ART+'/'+VERPF");
  ASSERT_GT(services, 0);
  for (int i = services; i < list_price; ++i) t.key("Left");
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "(Hotel-1)")) << dump(t.screen());
  for (int i = 0; i < 9; ++i) t.key("Enter");
  t.type("620");
  t.key("Enter");
  settle(t);
  t.key("Escape");
  ASSERT_TRUE(wait_for(t, "Speichern (J/N) ?:")) << dump(t.screen());
  t.type("J");
  t.key("Enter");
  settle(t);
  // Back in the list: the list price 620.00 is shown on the line.
  for (int i = services; i < list_price; ++i) t.key("Right");
  ASSERT_TRUE(wait_for(t, "620.00")) << dump(t.screen());
  EXPECT_NE(row_with(t, "620.00").find("589.00"), std::string::npos) << dump(t.screen());
  t.key("Escape");
  settle(t);
  ASSERT_TRUE(wait_for(t, "Buchungen suchen und aendern")) << dump(t.screen());
  t.key("Escape");
  settle(t);

  const std::vector<std::string> rows = pelora::masterdata::testing::rows_of(
      office.st(), "PL_2026", {"NAME", "LST_PRS", "VK_PRS", "HTL_PRS"});
  EXPECT_EQ(rows, (std::vector<std::string>{"FLUGGAST|450.00|427.50|0.00", "PAUSCHAL|620.00|589.00|620.00"}));
}

}  // namespace
