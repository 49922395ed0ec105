// The seat operations on the tables: every row of the rule table with and
// without an agency allotment, counters below zero, a refused lock, and four
// processes moving seats on the same flights at once.
#include "products/seats.h"

#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <vector>

#include "flight_fixture.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace pelora::products {
namespace {

using testing::d;
using testing::FlightStore;
using Counts = FlightStore::Counts;

// Four dated flights: the outbound, an intermediate leg, the return, and a
// flight a leg can move to.
enum Flight { kOut, kVia, kBack, kOther, kFlights };
// Indexed by the Flight enum. kOther flies on 3 July, between the outbound flight and the return.
const text::Date kDates[kFlights] = {d(2026, 7, 1), d(2026, 7, 2), d(2026, 7, 15), d(2026, 7, 3)};
const FlightId kIds[kFlights] = {{"XQ", "812", "DUS", "AYT", ""},
                                 {"XQ", "820", "AYT", "ADB", ""},
                                 {"XQ", "813", "AYT", "DUS", ""},
                                 {"PC", "1012", "DUS", "AYT", ""}};

// Pairs a flight's date with its id, as a leg of a line.
SeatLeg leg(Flight f) { return {kDates[f], kIds[f]}; }

// An adult of agency 001 with outbound, intermediate leg 1 and return.
SeatLine adult(std::string status = "") {
  // Fills the same legs as the seat-rule cases: 0, 1 and 7.
  SeatLine l;
  l.status = std::move(status);
  l.sex = "MR";
  l.agt = "001";
  l.legs[0] = leg(kOut);
  l.legs[1] = leg(kVia);
  l.legs[7] = leg(kBack);
  return l;
}

// An allotment of agency 001 on one flight, with its total and the seats left on it.
struct Allotment {
  Flight flight;
  int total, left;
};
// A counter after the operation: of a flight, or of agency 001's allotment on it.
struct Expect {
  Flight flight;
  bool allotment;
  Counts counts;
};

// changed is the number of counters the operation wrote, as reported in SeatReport.changed.
struct SeatCase {
  const char* what;
  std::vector<Allotment> allotments;
  std::function<SeatReport(SeatTables&)> op;
  std::vector<Expect> expect;  // every other counter keeps its start value
  int changed;
};

// Each case gets a fresh directory, with every flight at 100/100 plus its allotments. After the
// operation, every flight counter and every allotment that exists is compared with its expected or
// starting value.
TEST(Seats, EveryOperationOfTheRuleTable) {
  const Counts start{100, 100};
  const SeatCase cases[] = {
      {"booking without allotment: outbound and return, never the intermediate leg",
       {},
       [](SeatTables& t) { return book_seats(t, adult(), 3); },
       {{kOut, false, {100, 97}}, {kBack, false, {100, 97}}},
       2},
      {"booking takes from the agency's allotment, even a full one",
       {{kOut, 5, 0}},
       [](SeatTables& t) { return book_seats(t, adult()); },
       {{kOut, true, {5, -1}}, {kBack, false, {100, 99}}},
       2},
      {"another agency's allotment is not this line's",
       {},
       [](SeatTables& t) {
         // Agency 002 has no allotment here, so both legs are taken from the flights.
         SeatLine l = adult();
         l.agt = "002";
         return book_seats(t, l);
       },
       {{kOut, false, {100, 99}}, {kBack, false, {100, 99}}},
       2},
      {"cancel gives back on every dated leg, intermediate included",
       {},
       [](SeatTables& t) { return give_back_seats(t, adult()); },
       {{kOut, false, {100, 101}}, {kVia, false, {100, 101}}, {kBack, false, {100, 101}}},
       3},
      {"cancel gives back to the allotment",
       {{kOut, 5, 2}},
       [](SeatTables& t) { return give_back_seats(t, adult()); },
       {{kOut, true, {5, 3}}, {kVia, false, {100, 101}}, {kBack, false, {100, 101}}},
       3},
      {"an already cancelled line gives nothing back",
       {},
       [](SeatTables& t) { return give_back_seats(t, adult("STORNO")); },
       {},
       0},
      {"undo of a cancellation takes again, below zero on a full allotment",
       {{kBack, 4, 0}},
       [](SeatTables& t) { return take_seats_again(t, adult("STORNO")); },
       {{kOut, false, {100, 99}}, {kVia, false, {100, 99}}, {kBack, true, {4, -1}}},
       3},
      {"an infant moves no seat",
       {},
       [](SeatTables& t) {
         // The three reports are summed with add. An infant leaves every counter alone and reports
         // 0 changes.
         SeatLine l = adult();
         l.sex = "INF";
         SeatReport r = book_seats(t, l);
         r.add(give_back_seats(t, l));
         r.add(move_leg(t, l, 0, leg(kOther)));
         return r;
       },
       {},
       0},
      {"a leg given up gives its seat back",
       {},
       [](SeatTables& t) { return give_back_leg(t, adult(), 1); },
       {{kVia, false, {100, 101}}},
       1},
      {"a moved leg takes from the new flight's allotment while it has seats",
       {{kOut, 5, 1}, {kOther, 5, 1}},
       [](SeatTables& t) { return move_leg(t, adult(), 0, leg(kOther)); },
       {{kOut, true, {5, 2}}, {kOther, true, {5, 0}}},
       2},
      {"a moved leg takes from the new flight when the allotment is full",
       {{kOther, 5, 0}},
       [](SeatTables& t) { return move_leg(t, adult(), 0, leg(kOther)); },
       {{kOut, false, {100, 101}}, {kOther, false, {100, 99}}, {kOther, true, {5, 0}}},
       2},
      {"the mass change moves between the flights' pools only",
       {{kOut, 5, 1}, {kOther, 5, 5}},
       [](SeatTables& t) { return move_flight_seat(t, adult(), 0, leg(kOther)); },
       {{kOut, false, {100, 101}}, {kOther, false, {100, 99}}},
       2},
      {"an allotment is created out of the flight's pool",
       {},
       [](SeatTables& t) { return give_to_allotment(t, flight_key(kDates[kOut], kIds[kOut]), 20); },
       {{kOut, false, {100, 80}}},
       1},
      {"raising an allotment moves seats from the flight",
       {{kOut, 10, 4}},
       [](SeatTables& t) {
         // Raising 10/4 to 15 moves 5 seats: the allotment becomes 15/9 and the flight becomes
         // 100/95.
         return change_allotment_total(t, allotment_key(kDates[kOut], kIds[kOut], "001"), 15);
       },
       {{kOut, true, {15, 9}}, {kOut, false, {100, 95}}},
       2},
      {"lowering an allotment below its bookings gives the rest to the flight",
       {{kOut, 10, 4}},
       [](SeatTables& t) {
         // The 6 used seats stay used, so the allotment becomes 3/-3. The flight gets back the 7
         // seats the total dropped by, ending at 107.
         return change_allotment_total(t, allotment_key(kDates[kOut], kIds[kOut], "001"), 3);
       },
       {{kOut, true, {3, -3}}, {kOut, false, {100, 107}}},
       2},
      {"a seat total change keeps the used seats used, even below zero",
       {},
       [](SeatTables& t) {
         // The totals change first, with nothing booked yet, so out becomes 120/120 and back
         // 80/80. Booking 30 on both legs gives 90 and 50. That is four writes in all.
         SeatReport r = change_flight_total(t, flight_key(kDates[kOut], kIds[kOut]), 120);
         r.add(change_flight_total(t, flight_key(kDates[kBack], kIds[kBack]), 80));
         r.add(book_seats(t, adult(), 30));
         return r;
       },
       {{kOut, false, {120, 90}}, {kBack, false, {80, 50}}},
       4},
  };
  for (const SeatCase& c : cases) {
    SCOPED_TRACE(c.what);
    pelora::testing::TempDir dir;
    testing::make_flight_tables(dir.path());
    FlightStore s(dir.path());
    for (int f = 0; f < kFlights; ++f) s.add_flight(kDates[f], kIds[f], start.total, start.left);
    for (const Allotment& a : c.allotments)
      s.add_allotment(kDates[a.flight], kIds[a.flight], "001", a.total, a.left);
    SeatTables t = s.tables();
    const SeatReport r = c.op(t);
    // As the lock case below shows, ok() is false when a lock was refused.
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.missing.empty());
    EXPECT_EQ(r.changed, c.changed);
    for (int f = 0; f < kFlights; ++f) {
      const auto flight = static_cast<Flight>(f);
      Counts want = start;
      std::optional<Counts> want_allotment;
      // The expected values start from the flight's start counts and its allotment's start counts.
      // Matching Expect entries then override them.
      for (const Allotment& a : c.allotments)
        if (a.flight == flight) want_allotment = Counts{a.total, a.left};
      for (const Expect& e : c.expect) {
        if (e.flight != flight) continue;
        if (e.allotment)
          want_allotment = e.counts;
        else
          want = e.counts;
      }
      EXPECT_EQ(s.flight(kDates[f], kIds[f]), want) << "flight " << f;
      if (want_allotment) {
        EXPECT_EQ(s.allotment(kDates[f], kIds[f], "001"), *want_allotment) << "allotment " << f;
      }
    }
  }
}

TEST(Seats, MissingFlightIsReportedAndALockedCounterIsLeftAloneAfterBoundedRetries) {
  pelora::testing::TempDir dir;
  testing::make_flight_tables(dir.path());
  FlightStore s(dir.path());
  s.add_flight(kDates[kOut], kIds[kOut], 100, 100);
  s.add_allotment(kDates[kOut], kIds[kOut], "001", 5, 5);

  // No return flight in the inventory: reported, nothing else happens.
  SeatTables t = s.tables();
  // Only the outbound allotment is written. The return flight does not exist and is reported by
  // its flight key.
  SeatReport r = book_seats(t, adult());
  EXPECT_EQ(r.changed, 1);
  EXPECT_EQ(r.missing, std::vector<std::string>{flight_key(kDates[kBack], kIds[kBack])});
  EXPECT_EQ(s.allotment(kDates[kOut], kIds[kOut], "001"), (Counts{5, 4}));

  // Another station holds the allotment's lock: tried for a bounded time
  // (on this station's clock), then reported; the flight is not used instead.
  FlightStore other(dir.path());
  ASSERT_TRUE(other.allotments().seek(allotment_key(kDates[kOut], kIds[kOut], "001")));
  ASSERT_TRUE(other.allotments().rlock());
  // The elapsed time is read on this station's clock. It must equal the retry count times the
  // retry interval.
  const std::int64_t before = s.clock->monotonic_ms();
  r = give_back_seats(t, adult());
  EXPECT_EQ(s.clock->monotonic_ms() - before, kSeatLockRetries * db::WorkAreas::kLockRetryMs);
  EXPECT_EQ(r.refused, std::vector<std::string>{allotment_key(kDates[kOut], kIds[kOut], "001")});
  EXPECT_FALSE(r.ok());
  other.allotments().unlock();
  // The refused allotment was not replaced by the flight: both kOut counters keep their earlier
  // values.
  EXPECT_EQ(s.allotment(kDates[kOut], kIds[kOut], "001"), (Counts{5, 4}));
  EXPECT_EQ(s.flight(kDates[kOut], kIds[kOut]), (Counts{100, 100}));

  // A lock this station holds already is used, and kept.
  ASSERT_TRUE(s.flights().seek(flight_key(kDates[kOut], kIds[kOut])));
  ASSERT_TRUE(s.flights().rlock());
  // The record number is remembered so that the lock can be checked after the change.
  const std::uint32_t held = s.flights().recno();
  r = change_flight_total(t, flight_key(kDates[kOut], kIds[kOut]), 110);
  EXPECT_EQ(r.changed, 1);
  EXPECT_TRUE(s.flights().record_locked(held));
  s.flights().unlock();
}

// A grid or chooser running on the seat tables keeps its filter, order and
// record across a seat operation; the operation still finds records the
// filter hides.
TEST(Seats, CallersFilterAndPositionSurvive) {
  // The filter shows only PC, which hides kOut and kBack. Booking still reaches both of them, and
  // the filter, order and record are the same afterwards.
  pelora::testing::TempDir dir;
  testing::make_flight_tables(dir.path());
  FlightStore s(dir.path());
  for (int f = 0; f < kFlights; ++f) s.add_flight(kDates[f], kIds[f], 10, 10);
  db::WorkArea& a = s.flights();
  a.set_filter("FLG_CODE = 'PC'");
  a.set_order(0);
  a.go_top();
  const std::uint32_t rec = a.recno();
  SeatTables t = s.tables();
  EXPECT_EQ(book_seats(t, adult()).changed, 2);
  EXPECT_EQ(a.filter_text(), "FLG_CODE = 'PC'");
  EXPECT_EQ(a.order(), 0);
  EXPECT_EQ(a.recno(), rec);
  // The filter and order are reset before the counter is read through the same area.
  a.clear_filter();
  a.set_order(1);
  EXPECT_EQ(s.flight(kDates[kOut], kIds[kOut]), (Counts{10, 9}));
}

// Four processes book, cancel and move seats on the same flights at once;
// every counter ends at its start minus what they took plus what they gave
// back: no update is lost between stations.
TEST(Seats, FourProcessesLoseNoUpdate) {
  pelora::testing::TempDir dir;
  testing::make_flight_tables(dir.path());
  {
    FlightStore s(dir.path());
    for (int f = 0; f < kFlights; ++f) s.add_flight(kDates[f], kIds[f], 500, 500);
    // A 1000-seat allotment, so the outbound bookings always draw from it.
    s.add_allotment(kDates[kOut], kIds[kOut], "001", 1000, 1000);
  }
  constexpr int kProcesses = 4;
  constexpr int kRounds = 150;
  EXPECT_TRUE(pelora::testing::run_in_processes(kProcesses, [&](int) {
    int status = 0;
    FlightStore s(dir.path(), true);
    SeatTables t = s.tables(1000);
    for (int i = 0; i < kRounds; ++i) {
      // Per round: out -2 (allotment) and +1 (flight), back -2, other -1.
      SeatReport r = book_seats(t, adult(), 2);
      r.add(give_back_leg(t, adult(), 1));
      // This line has only leg 1 dated, so it takes back the kVia seat that give_back_leg
      // returned.
      r.add(take_seats_again(t, [] {
        SeatLine l = adult("STORNO");
        l.legs[0] = SeatLeg{};
        l.legs[7] = SeatLeg{};
        return l;
      }()));
      // Moves only between the flights' pools: kOut gets one seat back and kOther loses one.
      r.add(move_flight_seat(t, adult(), 0, leg(kOther)));
      // Six writes per round: two booked legs, one given back, one taken again, and the two
      // flights of the move.
      if (!r.ok() || !r.missing.empty() || r.changed != 6) status = 1;
    }
    return status;
  }));
  FlightStore s(dir.path());
  // n = 600. The allotment ends at 1000 - 1200 = -200. Out rises to 1100, back falls to -700, and
  // other falls to -100. The kVia seats cancel out to 500.
  const int n = kProcesses * kRounds;
  EXPECT_EQ(s.allotment(kDates[kOut], kIds[kOut], "001"), (Counts{1000, 1000 - 2 * n}));
  EXPECT_EQ(s.flight(kDates[kOut], kIds[kOut]), (Counts{500, 500 + n}));
  EXPECT_EQ(s.flight(kDates[kVia], kIds[kVia]), (Counts{500, 500}));
  EXPECT_EQ(s.flight(kDates[kBack], kIds[kBack]), (Counts{500, 500 - 2 * n}));
  EXPECT_EQ(s.flight(kDates[kOther], kIds[kOther]), (Counts{500, 500 - n}));
}

}  // namespace
}  // namespace pelora::products
