// DATE() and TIME() through the station's clock.

#include <gtest/gtest.h>

#include "platform/expr/clock_time_source.h"
#include "platform/expr/expr.h"

namespace pelora::expr {
namespace {

TEST(ClockTimeSource, DateAndTimeFollowTheStationClock) {
  sys::VirtualClock clock({2025, 12, 31, 23, 59, 58});
  ClockTimeSource now(clock);
  Bindings b;
  b.clock = &now;
  Expr e = Expr::compile("dtos(date())+' '+time()", b);
  EXPECT_EQ(e.eval_text(), "20251231 23:59:58");
  clock.advance_ms(3000);  // past midnight
  EXPECT_EQ(e.eval_text(), "20260101 00:00:01");
}

}  // namespace
}  // namespace pelora::expr
