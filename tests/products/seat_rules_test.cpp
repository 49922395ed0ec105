// The seat rule on plain values: which pool a seat is counted in, which
// legs of a line move a seat, and the seat-total arithmetic.
#include <gtest/gtest.h>

#include <vector>

#include "flight_fixture.h"
#include "products/seats.h"

namespace pelora::products {
namespace {

using testing::d;

// PoolFacts holds three values: whether the flight exists, whether an allotment exists, and the
// seats left on it, which may be zero or negative. Book, GiveBack and TakeAgain use any existing
// allotment. MoveTake and Recount use it only while left is above zero. MassMove always uses the
// flight. A missing flight gives None.
TEST(SeatRule, PoolOfEveryStep) {
  using S = SeatStep;
  using P = SeatPool;
  struct Case {
    S step;
    PoolFacts facts;
    P pool;
  };
  const PoolFacts no_allotment{true, false, 0};
  const PoolFacts with_seats{true, true, 3};
  const PoolFacts full{true, true, 0};
  const PoolFacts overbooked{true, true, -2};
  const PoolFacts no_flight{false, false, 0};
  const Case cases[] = {
      // Booking, giving back and taking again: the allotment whenever it
      // exists, whatever is left on it.
      {S::Book, no_allotment, P::Flight},      {S::Book, with_seats, P::Allotment},
      {S::Book, full, P::Allotment},           {S::Book, overbooked, P::Allotment},
      {S::Book, no_flight, P::None},           {S::GiveBack, no_allotment, P::Flight},
      {S::GiveBack, overbooked, P::Allotment}, {S::GiveBack, no_flight, P::None},
      {S::TakeAgain, full, P::Allotment},      {S::TakeAgain, no_allotment, P::Flight},
      // A moved leg and the recount: the allotment only while it has seats.
      {S::MoveTake, with_seats, P::Allotment}, {S::MoveTake, full, P::Flight},
      {S::MoveTake, overbooked, P::Flight},    {S::MoveTake, no_allotment, P::Flight},
      {S::Recount, with_seats, P::Allotment},  {S::Recount, full, P::Flight},
      {S::Recount, no_flight, P::None},
      // The mass change never looks at allotments.
      {S::MassMove, with_seats, P::Flight},    {S::MassMove, no_flight, P::None},
  };
  for (const Case& c : cases) {
    // The step is an enum, so it is printed as its number in the trace.
    SCOPED_TRACE(::testing::Message() << "step " << static_cast<int>(c.step) << " allotment "
                                      << c.facts.allotment << " left " << c.facts.allotment_left);
    EXPECT_EQ(seat_pool(c.step, c.facts), c.pool);
  }
}

// Legs 0, 1 and 7 are the outbound leg, the intermediate leg 1 and the return. A leg counts as
// present when its date is set.
TEST(SeatRule, LegsThatMoveASeat) {
  // Outbound, intermediate leg 1 and return dated; intermediate 2 open.
  SeatLine line;
  line.sex = "MR ";
  line.agt = "001";
  line.legs[0].date = d(2026, 7, 1);
  line.legs[1].date = d(2026, 7, 2);
  line.legs[7].date = d(2026, 7, 15);
  // one_way is a copy of line with the return and leg 1 cleared, which leaves only the outbound
  // leg dated.
  SeatLine one_way = line;
  one_way.legs[7].date = text::Date();
  one_way.legs[1].date = text::Date();

  // Takes the line by value, so each case gets a changed copy and line itself stays as it is.
  auto with = [](SeatLine l, std::string status, std::string sex) {
    l.status = std::move(status);
    l.sex = std::move(sex);
    return l;
  };
  using S = SeatStep;
  struct Case {
    const char* what;
    S step;
    SeatLine line;
    std::vector<int> legs;
  };
  // Book and Recount move seats on the outbound leg and the return only. GiveBack covers every
  // dated leg. STORNO and LOESCHEN lines give nothing back and are the only ones TakeAgain acts
  // on. INF never moves a seat, while CHD does.
  const Case cases[] = {
      {"booking: outbound and return only", S::Book, line, {0, 7}},
      {"booking one way", S::Book, one_way, {0}},
      {"recount like booking", S::Recount, line, {0, 7}},
      {"cancel: every dated leg", S::GiveBack, line, {0, 1, 7}},
      {"cancel of a cancelled line: nothing", S::GiveBack, with(line, "STORNO", "MR"), {}},
      {"delete of a marked line: nothing", S::GiveBack, with(line, "LOESCHEN", "MR"), {}},
      {"undo of a cancellation", S::TakeAgain, with(line, "STORNO", "MRS"), {0, 1, 7}},
      {"undo of a deletion", S::TakeAgain, with(line, "LOESCHEN", "MRS"), {0, 1, 7}},
      {"undo of an active line: nothing", S::TakeAgain, line, {}},
      {"infant books nothing", S::Book, with(line, "", "INF"), {}},
      {"infant gives nothing back", S::GiveBack, with(line, "", "INF"), {}},
      {"infant undo takes nothing", S::TakeAgain, with(line, "STORNO", "INF"), {}},
      {"recount skips a cancelled line", S::Recount, with(line, "STORNO", "MR"), {}},
      {"mass change of an infant", S::MassMove, with(line, "", "INF"), {}},
      {"child takes seats", S::Book, with(line, "", "CHD"), {0, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(seat_legs(c.step, c.line), c.legs);
  }
}

// The used seats (total minus left) stay used. For example, 100/37 has 63 used, so a total of 120
// leaves 57. 100/12 cut to 80 leaves -8.
TEST(SeatRule, TotalChangeKeepsUsedSeatsUsed) {
  struct Case {
    int total, left, new_total, expected;
  };
  const Case cases[] = {
      {100, 37, 120, 57}, {100, 12, 110, 22}, {100, 12, 90, 2},
      {100, 12, 80, -8},  {100, -3, 100, -3}, {0, 0, 10, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(left_after_total_change(c.total, c.left, c.new_total), c.expected)
        << c.total << "/" << c.left << " -> " << c.new_total;
}

}  // namespace
}  // namespace pelora::products
