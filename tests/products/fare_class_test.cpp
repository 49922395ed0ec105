/*
 * Checks how PRS_KAT fills a FareChoice from one class of a Fare. The list price is picked by
 * title and trip kind, while the class's designator and fare basis are copied for every title. A
 * second test builds a fare record by field name, reads it with read_fare and feeds the result to
 * PRS_KAT.
 */
#include "products/fare_class.h"

#include <gtest/gtest.h>

#include "price_tables_fixture.h"

namespace pelora::products {
namespace {

// Class n gets prices n*100 + 1..6 so every cell of the table is distinct.
Fare sample_fare() {
  Fare f;
  for (int n = 1; n <= kFareClasses; ++n) {
    // K is zero-based, so class n sits at index n-1.
    FareClass& k = f.K[static_cast<std::size_t>(n - 1)];
    const double b = n * 100;
    // Padded to 14 and 8 characters, the widths at which the choice's fare basis and designator
    // are compared below.
    k = {b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, "FB" + std::to_string(n) + "           ",
         "DSG" + std::to_string(n) + "    "};
  }
  return f;
}

TEST(FareClassChoice, ListPricePerTitleAndTripKind) {
  const Fare fare = sample_fare();
  struct Case {
    const char* sex;
    const char* art;
    int n;
    double price;  // -1: the caller's price stays
  } cases[] = {
      {"MR ", "RT", 1, 101}, {"MRS", "OW", 1, 102}, {"MRX", "RT", 4, 401},
      {"GRP", "OW", 7, 702}, {"CHD", "RT", 3, 303}, {"CHD", "OW", 2, 204},
      {"INF", "RT", 5, 505}, {"INF", "OW", 6, 606}, {"AUT", "RT", 1, -1},
      {"PKW", "OW", 1, -1},  {"", "RT", 1, -1},     {"MR", "", 1, -1},
  };
  for (const Case& c : cases) {
    FareChoice x;
    x.X_SEX = c.sex;
    x.X_FLG_ART = c.art;
    x.X_LST_PRS = -1;
    PRS_KAT(fare, c.n, x);
    EXPECT_DOUBLE_EQ(x.X_LST_PRS, c.price) << c.sex << "/" << c.art << " K" << c.n;
    // Designator and fare basis are taken whatever the title.
    EXPECT_EQ(x.X_TIX_DSG, "DSG" + std::to_string(c.n) + "    ");
    EXPECT_EQ(x.X_H_TIX_FB, "FB" + std::to_string(c.n) + "           ");
  }
}

TEST(FareClassChoice, ReadsTheClassFieldsOfTheRecordByName) {
  testing::PriceStore s;
  db::WorkArea& f = s.fares();
  testing::PriceStore::add(f, "TUI", "DUS", "PMI", testing::d(2026, 5, 1), testing::d(2026, 10, 31));
  // Field names follow K<n>_<part>, so K2 lands in K[1] and K7 in K[6].
  f.set_num("K2_CHD_OW", 123.45);
  f.set_text("K2_DSG", "CH50");
  f.set_text("K2_FB", "YLOWCH");
  f.set_num("K7_INF_RT", 9.99);
  f.set_text("WAEHRUNG", "EUR");
  f.commit();
  const Fare fare = read_fare(f);
  EXPECT_EQ(fare.VER_CODE, "TUI");
  EXPECT_DOUBLE_EQ(fare.K[1].CHD_OW, 123.45);
  EXPECT_DOUBLE_EQ(fare.K[6].INF_RT, 9.99);
  EXPECT_EQ(fare.WAEHRUNG, "EUR");

  // The price starts at 0 and the return basis at R-FB, and only the latter must survive.
  FareChoice x{"CHD", "OW", 0, "", "", "R-FB"};
  PRS_KAT(fare, 2, x);
  EXPECT_DOUBLE_EQ(x.X_LST_PRS, 123.45);
  EXPECT_EQ(x.X_TIX_DSG, "CH50    ");
  EXPECT_EQ(x.X_H_TIX_FB, "YLOWCH        ");
  EXPECT_EQ(x.X_R_TIX_FB, "R-FB");  // the return coupon's basis is not the class's
}

}  // namespace
}  // namespace pelora::products
