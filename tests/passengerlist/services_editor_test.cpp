// The services editor: the hotel forms with the child reduction and the
// infant rule, flight-only lines without hotels, the list price of package
// lines and the save question.

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "passengerlist/passengerlist.h"

namespace pelora::passengerlist {
namespace {

using masterdata::testing::Fields;
using testing::d;
using testing::EditorStation;

Fields package_line(const Fields& extra = {}) {
  Fields f{{"BCH_ART", "P"}, {"HTL_CODE", "H1"}, {"HOTEL", "SONNE"}, {"HTL_PRS", "500"}, {"LST_PRS", "500"},
           {"F_P", "P"},     {"AGT_F_P", "P"},   {"VK_PRS", "1"}};
  for (const auto& [k, v] : extra) f[k] = v;
  return f;
}

// Through hotel 1's form: category, stay from and to, room, board, extra
// beds, (child reduction), remark, special services, surcharge, price.
std::string hotel_keys(bool child, std::string_view reduction = "", std::string_view price = "") {
  std::string k = "{Enter*6}";
  if (child) k += std::string(reduction) + "{Enter}";
  k += "{Enter*3}" + std::string(price) + "{Enter}";
  return k;
}

TEST(ServicesEditor, HotelPricesAndTheListPrice) {
  struct Case {
    const char* name;
    Fields line;
    std::string keys;
    double hotel_price, list_price;
  };
  const Case cases[] = {
      {"a new hotel price makes the list price", {}, hotel_keys(false, "", "600") + "{Esc}J{Enter}", 600, 600},
      {"a child with 10 %", {{"SEX", "CHD"}}, hotel_keys(true, "10") + "{Esc}J{Enter}", 450, 450},
      {"an infant's hotel price is 0 whatever was typed", {{"SEX", "INF"}}, hotel_keys(false, "", "700") + "{Esc}J{Enter}",
       0, 0},
      {"a flight-only line has no hotel block and keeps its list price",
       {{"BCH_ART", "C"}, {"LST_PRS", "100"}},
       "{Enter*11}50{Enter}{Esc}J{Enter}",
       500,
       100},
      {"a hotel without name gets no inputs", {{"HOTEL", ""}, {"SEX", "INF"}}, "{Esc}J{Enter}", 500, 500},
      {"anything but J to the save question", {}, hotel_keys(false, "", "600") + "{Esc}N{Enter}", 500, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    s.add_line(d(2026, 7, 6), d(2026, 7, 20), package_line(c.line));
    EXPECT_TRUE(s.run(c.keys, [&] { P_LEIST(s.st()); }));
    s.pl().go_bottom();
    EXPECT_DOUBLE_EQ(s.pl().num("HTL_PRS"), c.hotel_price);
    EXPECT_DOUBLE_EQ(s.pl().num("LST_PRS"), c.list_price);
  }
}

TEST(ServicesEditor, ChildReductionCompoundsAtEveryOpening) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20), package_line({{"SEX", "CHD"}}));
  EXPECT_TRUE(s.run(hotel_keys(true, "10") + "{Esc}J{Enter}", [&] { P_LEIST(s.st()); }));
  s.pl().go_bottom();
  EXPECT_DOUBLE_EQ(s.pl().num("HTL_PRS"), 450);
  // The reduction is not stored: typed again, it applies to 450.
  EXPECT_TRUE(s.run(hotel_keys(true, "10") + "{Esc}J{Enter}", [&] { P_LEIST(s.st()); }));
  s.pl().go_bottom();
  EXPECT_DOUBLE_EQ(s.pl().num("HTL_PRS"), 405);
  EXPECT_DOUBLE_EQ(s.pl().num("VK_PRS"), 405);
}

}  // namespace
}  // namespace pelora::passengerlist
