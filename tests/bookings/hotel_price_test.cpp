// The hotel price of a passenger by nights, room type, extra beds and the
// child rules, with worked numbers of one season.

#include <gtest/gtest.h>

#include <string_view>

#include "booking_fixture.h"
#include "bookings/hotel_step.h"

namespace pelora::bookings {
namespace {

using testing::m;

// Season B of a sheet: 3 days 300, 4 days 380, extension day 90; 1 week
// 600, 2 weeks 1100, extension week 500; single room 20 a day / 120 a
// week; extra bed 15 / 90; fixed child price 25 / 150.
SeasonPrices season_b() {
  SeasonPrices p;
  p.t3 = m(300), p.t4 = m(380), p.vt = m(90);
  p.w1 = m(600), p.w2 = m(1100), p.vw = m(500);
  p.ez_t = m(20), p.ez_w = m(120);
  p.zb_t = m(15), p.zb_w = m(90);
  p.kfp_t = m(25), p.kfp_w = m(150);
  return p;
}

TEST(HotelPrice, ByNightsRoomBedsAndChildren) {
  struct Case {
    int nights;
    std::string_view room;
    int beds;
    double reduction;
    std::string_view title;
    double price;
  };
  const Case cases[] = {
      {3, "DZ ", 0, 0, "MR ", 300},   // 3T
      {3, "EZ ", 0, 0, "MR ", 360},   // 3T + 3 x 20
      {4, "2PK", 0, 0, "MRS", 380},   // 4T
      {5, "DZ ", 0, 0, "MR ", 470},   // 4T + VT
      {6, "DZ ", 0, 0, "MR ", 560},   // 4T + 2 VT
      {6, "1PK", 1, 0, "MR ", 770},   // 560 + 6 x 20 + 6 x 15
      {7, "1PK", 0, 0, "MR ", 720},   // 1W + EZ_W
      {7, "1PK", 1, 0, "MR ", 810},   // ... + ZB_W
      {14, "2PK", 0, 0, "MR ", 1100},
      {14, "EZ ", 0, 0, "MR ", 1340},  // 2W + 2 EZ_W
      {21, "DZ ", 2, 0, "MR ", 2140},  // 2W + VW + 2 beds x 3 x 90
      {21, "EZ ", 0, 0, "MR ", 1960},  // 2W + VW + 3 EZ_W
      {10, "DZ ", 1, 0, "MR ", 0},     // no such stay: typed by hand
      {0, "DZ ", 0, 0, "MR ", 0},
      {7, "XX ", 1, 0, "MR ", 90},     // room in neither text: only the bed
      {3, "Z  ", 0, 0, "MR ", 360},    // in both texts: single
      {3, "   ", 0, 0, "MR ", 0},      // no room type
      {7, "DZ ", 1, 0, "CHD", 150},    // child without reduction: K_FP_W only
      {4, "EZ ", 0, 0, "CHD", 100},    // 4 x K_FP_T
      {7, "DZ ", 0, 50, "CHD", 600},   // with a reduction the adult price (reduced later)
      {7, "DZ ", 0, 0, "INF", 600},
  };
  const SeasonPrices p = season_b();
  for (const Case& c : cases)
    EXPECT_EQ(hotel_price_rule(p, c.nights, c.room, c.beds, c.reduction, c.title), m(c.price))
        << c.nights << " nights " << c.room << " beds " << c.beds << " " << c.title;
  // No season: nothing to price.
  EXPECT_EQ(hotel_price_rule(SeasonPrices{}, 7, "DZ ", 1, 0, "MR "), Money{});
}

TEST(HotelPrice, ChildReductionIsExactToTheCent) {
  EXPECT_EQ(reduced(m(400), 50), m(200));
  EXPECT_EQ(reduced(m(333.33), 15), m(283.33));  // 283.3305
  EXPECT_EQ(reduced(m(99.99), 0), m(99.99));
}

}  // namespace
}  // namespace pelora::bookings
