#include "bookings/insurance.h"

#include <gtest/gtest.h>

#include "../core/core_fixture.h"
#include "platform/console/headless_backend.h"

namespace pelora::bookings {
namespace {

using core::testing::CoreStation;

// Three texts and prices, then the carry-over question.
TEST(Insurance, TypedAndCarriedOverOnlyWhenAnsweredJ) {
  for (const char* answer : {"J", "N"}) {
    SCOPED_TRACE(answer);
    CoreStation cs(std::string("reise{Enter}45.50{Enter}gepaeck{Enter}{Enter}{Enter}{Enter}") +
                   answer + "{Enter}");
    const std::string before = cs.hs.screen().dump();
    Insurances v;
    BCH_VERS(cs.st, v);
    EXPECT_EQ(v.X_VERS_1, "REISE");
    EXPECT_DOUBLE_EQ(v.X_VERS_P_1, 45.50);
    EXPECT_EQ(v.X_VERS_2, "GEPAECK");
    EXPECT_DOUBLE_EQ(v.X_VERS_P_2, 0);
    EXPECT_EQ(v.X_VERS_3, "");
    EXPECT_EQ(cs.hs.screen().dump(), before);

    // The next passenger: kept with "J", none at all with "N".
    insurances_for_next_passenger(v);
    EXPECT_EQ(v.X_VERS_1, answer == std::string("J") ? "REISE" : "");
    EXPECT_DOUBLE_EQ(v.X_VERS_P_1, answer == std::string("J") ? 45.50 : 0);
  }
}

TEST(Insurance, BoxLayout) {
  CoreStation cs("");  // stops at the first field
  Insurances v;
  EXPECT_THROW(BCH_VERS(cs.st, v), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs.hs, " Versicherung:");
  EXPECT_SCREEN_CONTAINS(cs.hs, " Vers. 1: ");
  EXPECT_SCREEN_CONTAINS(cs.hs, "  Prs:   0.00 ");
}

}  // namespace
}  // namespace pelora::bookings
