// The services editor: the hotel forms with the child reduction and the
// infant rule, flight-only lines without hotels, the list price of package
// lines and the save question; where the inputs of the windows stand.

#include <gtest/gtest.h>

#include <functional>
#include <string>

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

// A box's frame on the screen: no text over its sides or its corners.
struct Box {
  int top, left, bottom, right;
};
void expect_whole_frame(const pelora::testing::ScreenText& screen, const Box& b) {
  for (int r = b.top + 1; r < b.bottom; ++r)
    for (int c : {b.left, b.right}) EXPECT_EQ(screen.text_at(r, c, 1), "\u2502") << "row " << r << " col " << c;
  for (int r : {b.top, b.bottom})
    for (int c = b.left + 1; c < b.right; ++c) EXPECT_EQ(screen.text_at(r, c, 1), "\u2500") << "row " << r << " col " << c;
}

// The windows whose inputs this program places: every one full of values,
// its frame whole; the inputs behind their own labels.
TEST(WindowLayout, FullWindowsKeepTheirFramesAndLabels) {
  struct Case {
    const char* name;
    Fields line;
    std::function<void(core::Station&)> editor;
    std::string keys;  // up to the screen looked at (F12)
    Box box;
    const char* shown;  // a label with its input, as it must read
  };
  const std::string long_text(60, 'W');
  const Fields both_hotels = package_line(
      {{"HOTEL", std::string(30, 'A')}, {"HTL_CODE", "CODE0001"}, {"HTL_KAT", "KAT1KAT1"},
       {"HTL_CODE_2", "CODE0002"}, {"HOTEL_2", std::string(30, 'B')}, {"HTL_KAT_2", "KAT2KAT2"},
       {"HTL_PRS_2", "700"}, {"HTL2_ZUS1", "20"}, {"HTL_BEM", long_text}, {"HTL_BEM_2", long_text},
       {"MW", "1"}, {"MW_DAT_V", "20260701"}, {"MW_DAT_B", "20260708"}, {"MW_PRS", "99"},
       {"TOUR_1", std::string(40, 'T')}});
  const Case cases[] = {
      {"services editor, hotel 2's form", both_hotels, [](core::Station& st) { P_LEIST(st); },
       "{Enter*11}{F12}", {3, 0, 22, 79}, "Hotel-PREIS :  700.00  GES.:  720.00"},
      {"price window with a long note and PTA",
       {{"NOTIZ", long_text.substr(0, 40)}, {"PTA", "+"}, {"E_TIX_NR", "1234567890123"}, {"VER_BCH_NR", long_text}},
       [](core::Station& st) { P_PRS_X(st); }, "{F12}", {2, 20, 23, 66}, "AGT-Prov.:   0.00 EUR"},
      {"hotel typed in", {{"HTL_CODE", "CODE0001"}, {"HOTEL", std::string(30, 'A')}},
       [](core::Station& st) { P_HTL(st, 1); }, "{Down}{Enter}{F12}", {15, 10, 17, 70},
       "HOTEL-CODE:CODE0001  HOTEL:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
      {"taxes", {{"TAX_2", "12.5"}}, [](core::Station& st) { P_TAX(st); }, "{F12}", {10, 4, 14, 24},
       " TAX-R ..:   12.50 │"},
      // The first row's label holds the picture as a placeholder: the input
      // covers it whole, nothing of it stands beside the amount.
      {"taxes, the first row", {{"TAX_1", "10"}}, [](core::Station& st) { P_TAX(st); }, "{F12}",
       {10, 4, 14, 24}, " TAX-H ..:   10.00 │"},
      {"surcharges", {{"ZUSCHLAG_5", "4"}}, [](core::Station& st) { P_ZUSCHL(st); }, "{F12}", {5, 4, 15, 42},
       " SERVICE CHARGE ...........:   4.00"},
      {"insurances", {{"VERS_1", "REISE"}, {"VERS_PRS_1", "20"}}, [](core::Station& st) { P_VERSICH(st); },
       "{F12}", {10, 4, 14, 70}, " Vers. 1:REISE"},
      {"insurance price", {{"VERS_2", "REISE"}, {"VERS_PRS_2", "20"}}, [](core::Station& st) { P_VERSICH(st); },
       "{F12}", {10, 4, 14, 70}, "  Prs:  20.00"},
      {"cancellation fee", {{"STORNO_GEB", "25"}}, [](core::Station& st) { P_STR(st); }, "{F12}",
       {10, 4, 14, 53}, " Storno-Gebuehr:  25.00"},
      {"cancellation note", {{"STORNO_NTZ", "KULANZ"}}, [](core::Station& st) { P_STR(st); }, "{F12}",
       {10, 4, 14, 53}, " Notiz ........:KULANZ"},
      {"refund amount", {{"RCKERST1", "50"}, {"BEZ_KND", "+"}, {"BEZ_VER", "+"}},
       [](core::Station& st) { P_RCK(st); }, "{F12}", {5, 4, 19, 59}, " RUECKERSTATTUNG 1:  50.00"},
      {"refund total", {{"RCKERST2", "50"}}, [](core::Station& st) { P_RCK(st); }, "{F12}", {5, 4, 19, 59},
       " GESAMT ..........:   50.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    s.add_line(d(2026, 7, 6), d(2026, 7, 20), c.line);
    EXPECT_FALSE(s.run(c.keys, [&] { c.editor(s.st()); }));
    ASSERT_TRUE(s.seen);
    expect_whole_frame(*s.seen, c.box);
    EXPECT_SCREEN_CONTAINS(*s.seen, c.shown);
    if (HasFailure()) ADD_FAILURE() << s.seen->dump();
  }
}

// The services editor's inputs behind their labels, on both halves.
TEST(WindowLayout, ServicesEditorInputsStandBehindTheirLabels) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20),
             package_line({{"HTL_CODE", "CODE0001"}, {"HTL_KAT", "KAT1"}, {"HTL_CODE_2", "CODE0002"},
                           {"HOTEL_2", "MEER"}, {"HTL_KAT_2", "KAT2"}, {"HTL_PRS_2", "700"}, {"HTL2_ZUS1", "20"},
                           {"MW", "1"}, {"MW_DAT_V", "20260701"}, {"MW_DAT_B", "20260708"}}));
  // Both hotels' forms passed; the last form on the screen.
  EXPECT_FALSE(s.run("{Enter*11}{Enter*11}{F12}", [&] { P_LEIST(s.st()); }));
  ASSERT_TRUE(s.seen);
  const auto& screen = *s.seen;
  const std::string codes = screen.line(5), totals = screen.line(15), car = screen.line(18);
  EXPECT_NE(codes.find("HTL-Code/Kat:CODE0001  Kat:KAT1"), std::string::npos) << codes;
  EXPECT_NE(codes.find("HTL-Code/Kat:CODE0002   Kat:KAT2"), std::string::npos) << codes;
  EXPECT_NE(totals.find("GES.:  500.00"), std::string::npos) << totals;
  EXPECT_NE(totals.find("GES.:  720.00"), std::string::npos) << totals;
  EXPECT_NE(car.find("von-bis:01.07.26-08.07.26"), std::string::npos) << car;
}

}  // namespace
}  // namespace pelora::passengerlist
