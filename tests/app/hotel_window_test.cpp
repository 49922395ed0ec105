// Ctrl+F4 opens the hotel price sheets over whatever runs in the tour
// operator variants: from the main menu and from inside a browse, which
// finds its table, record and the key's binding as they were.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app_fixture.h"
#include "core/screens.h"
#include "core/tables.h"
#include "platform/console/keys.h"
#include "products/hotel_prices.h"

namespace pelora::app::testing {
namespace {

namespace key = console::key;

// A hotel and its price sheet.
void add_hotel(core::Station& st, std::string_view code, std::string_view name) {
  for (std::string_view table : {"HTL", "HTL_KP"}) {
    db::WorkArea* a = core::open_table(st, {.table = table});
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->append_blank());
    a->set_text("HTL_CODE", code);
    a->set_text("HOTEL", name);
    a->commit();
    a->unlock();
  }
  st.areas.close_all();
}

TEST_F(MenuTest, CtrlF4ShowsTheHotelSheetsFromTheMenuAndFromInsideABrowse) {
  // From the main bar: the viewer on the first sheet, F12 looks, Esc and
  // Enter leave it. Then KONTAKTE / Agenturen runs a browse over the hotels
  // (standing on the second): Ctrl+F4, Down to the second sheet, F12, leave,
  // Esc ends the browse.
  const std::string viewer_out = "{Esc}{Enter}";
  auto cs = station(kAnswerOption + "{Ctrl+F4}{F12}" + viewer_out + choose_main(1) + "{Enter}" +
                        "{Ctrl+F4}{Down}{F12}" + viewer_out + "{Esc}{Esc}" + kLeave,
                    "V1");
  core::testing::install_sample(cs->st);
  log_in(*cs, "V1");
  add_hotel(cs->st, "H001", "ZAFIRO");
  add_hotel(cs->st, "H002", "AMBAR");

  std::vector<ScreenText> seen;
  cs->hs.console.bind_hot_key(key::kF12, [&] { seen.push_back(cs->hs.screen()); });
  std::string after_window;
  auto browse = [&](core::Station& st, const EntryArgs&) {
    db::WorkArea* htl = core::open_table(st, {.table = "HTL", .indexes = false});
    ASSERT_NE(htl, nullptr);
    htl->go_to(2);
    static constexpr core::BrowseCol kCols[] = {{"HOTEL", "HOTEL", "@!"}};
    core::BrowseKeys keys;
    core::run_browse(st, *htl, {7, 3, 17, 47, kCols}, keys);
    after_window = std::to_string(st.areas.selected()) + " rec " + std::to_string(htl->recno()) + " " +
                   (st.areas.area(products::kSheetArea).used() ? "open" : "closed") + " " +
                   (st.console.hot_key_bound(key::kCtrlF4) ? "bound" : "unbound");
  };
  auto window = [](core::Station& st, const EntryArgs&) { products::HTL_KP_X(st); };
  run(*cs, recorder({{"AGT", browse}, {"HTL_KP_X", window}}));

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text_at(6, 14, 4), "H001") << seen[0].dump();
  EXPECT_EQ(seen[0].text_at(7, 35, 1), "S") << seen[0].dump();
  EXPECT_EQ(seen[1].text_at(6, 14, 4), "H002") << seen[1].dump();
  // The browse's table stands where it stood; the window's table is closed
  // again and its key bound again.
  EXPECT_EQ(after_window, "53 rec 2 closed bound");
}

}  // namespace
}  // namespace pelora::app::testing
