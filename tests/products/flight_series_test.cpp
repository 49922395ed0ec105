// Expansion of a flight series into dated flights.
#include "products/flight_series.h"

#include <gtest/gtest.h>

#include <vector>

#include "flight_fixture.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace pelora::products {
namespace {

using testing::d;
using testing::FlightStore;

TEST(FlightSeries, OperatingDays) {
  struct Case {
    const char* what;
    std::string weekday;
    text::Date von, bis;
    std::vector<text::Date> days;
  };
  // 2026-07-01 is a Wednesday.
  const Case cases[] = {
      {"weekly from a Wednesday: the next Monday, then every 7 days up to and including the last",
       "MO", d(2026, 7, 1), d(2026, 7, 20), {d(2026, 7, 6), d(2026, 7, 13), d(2026, 7, 20)}},
      {"no Monday in the validity", "MO", d(2026, 7, 7), d(2026, 7, 12), {}},
      {"one day on its weekday", "MI", d(2026, 7, 1), d(2026, 7, 1), {d(2026, 7, 1)}},
      {"daily (blank weekday)", "  ", d(2026, 7, 30), d(2026, 8, 2),
       {d(2026, 7, 30), d(2026, 7, 31), d(2026, 8, 1), d(2026, 8, 2)}},
      {"Sunday across a year end", "SO", d(2026, 12, 25), d(2027, 1, 10),
       {d(2026, 12, 27), d(2027, 1, 3), d(2027, 1, 10)}},
      {"a weekday that is no code generates nothing", "XX", d(2026, 7, 1), d(2026, 7, 31), {}},
      {"lower case is no code", "mo", d(2026, 7, 1), d(2026, 7, 31), {}},
      {"a period ending before it starts", "", d(2026, 7, 2), d(2026, 7, 1), {}},
      {"an empty first day", "", text::Date(), d(2026, 7, 1), {}},
      {"an empty last day", "MO", d(2026, 7, 1), text::Date(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(operating_days(c.weekday, c.von, c.bis), c.days);
  }
}

FlightSeries weekly_series() {
  FlightSeries s = testing::july_mondays();
  s.seats = 180;
  s.bemerkung = "CHARTER";
  return s;
}

TEST(FlightSeries, ExpansionWritesWholeFlightsAndAddsOnlyMissingDays) {
  pelora::testing::TempDir dir;
  testing::make_flight_tables(dir.path());
  FlightStore s(dir.path());
  FlightSeries series = weekly_series();
  int tones = 0;
  ExpansionResult r = expand_series(s.flights(), series, [&] { ++tones; });
  EXPECT_EQ(r.added, 4);  // 6, 13, 20, 27 July
  EXPECT_EQ(tones, 4);
  EXPECT_EQ(s.flights().lastrec(), 4u);

  db::WorkArea& f = s.flights();
  ASSERT_TRUE(f.seek(flight_key(d(2026, 7, 13), series.id), db::SeekMode::Exact));
  EXPECT_EQ(f.text("FLG_TAG"), "MO");
  EXPECT_DOUBLE_EQ(f.num("ABFLUG"), 6.45);
  EXPECT_DOUBLE_EQ(f.num("ANKUNFT"), 10.3);
  EXPECT_EQ(f.num("KONT_G"), 180);
  EXPECT_EQ(f.num("KONT_R"), 180);
  EXPECT_EQ(f.text("KLASSE"), "Y");
  EXPECT_EQ(f.text("BEMERKUNG"), "CHARTER ");
  EXPECT_EQ(f.text("FLG_BEM"), " ");
  EXPECT_FALSE(f.record_locked(f.recno()));

  // Seats sold on one flight, another deleted by hand: a second run over a
  // period two weeks longer leaves the first alone, brings the second back
  // and adds the two new Mondays.
  ASSERT_TRUE(f.rlock());
  f.set_num("KONT_R", 37);
  f.unlock();
  ASSERT_TRUE(f.seek(flight_key(d(2026, 7, 20), series.id)));
  ASSERT_TRUE(f.rlock());
  f.set_text("FLG_CODE", "ZZ");  // gone from its key, as if deleted and packed
  f.unlock();
  series.bis = d(2026, 8, 14);
  series.seats = 150;
  r = expand_series(f, series);
  EXPECT_EQ(r.added, 3);    // 20 July again, 3 and 10 August
  EXPECT_EQ(r.present, 3);  // 6, 13, 27 July
  EXPECT_EQ(s.flight(d(2026, 7, 13), series.id), (FlightStore::Counts{180, 37}));
  EXPECT_EQ(s.flight(d(2026, 7, 20), series.id), (FlightStore::Counts{150, 150}));
  EXPECT_EQ(s.flight(d(2026, 8, 10), series.id), (FlightStore::Counts{150, 150}));

  // Run again: nothing changes.
  r = expand_series(f, series);
  EXPECT_EQ(r.added, 0);
  EXPECT_EQ(f.lastrec(), 7u);

  // The same route with a via airport is another flight.
  series.id.via = "IST";
  EXPECT_EQ(expand_series(f, series).added, 6);
}

TEST(FlightSeries, RefusedAppendSkipsTheDayAndALaterRunAddsIt) {
  pelora::testing::TempDir dir;
  testing::make_flight_tables(dir.path());
  FlightStore s(dir.path());
  FlightStore other(dir.path());
  ASSERT_TRUE(other.flights().flock());
  FlightSeries daily = weekly_series();
  daily.weekday = "";
  daily.bis = d(2026, 7, 10);
  ExpansionResult r = expand_series(s.flights(), daily);
  EXPECT_EQ(r.added, 0);
  EXPECT_EQ(r.refused, 10);
  other.flights().unlock();
  r = expand_series(s.flights(), daily);
  EXPECT_EQ(r.added, 10);
  // Each with the weekday code of its own date.
  ASSERT_TRUE(s.flights().seek(flight_key(d(2026, 7, 10), daily.id)));
  EXPECT_EQ(s.flights().text("FLG_TAG"), "FR");
  ASSERT_TRUE(s.flights().seek(flight_key(d(2026, 7, 5), daily.id)));
  EXPECT_EQ(s.flights().text("FLG_TAG"), "SO");
}

// Two stations expanding the same series at once (two users saving or
// extending it) still leave one dated flight per day: the check for a
// day's flight and its append are one step under the table's file lock.
TEST(FlightSeries, TwoProcessesExpandingAtOnceAddEachDayOnce) {
  pelora::testing::TempDir dir;
  testing::make_flight_tables(dir.path());
  FlightSeries daily = weekly_series();
  daily.weekday = "";
  daily.von = d(2026, 1, 1);
  daily.bis = d(2026, 12, 31);
  EXPECT_TRUE(pelora::testing::run_in_processes(2, [&](int) {
    FlightStore s(dir.path(), true);
    int n = 0;
    // A refused day is taken by a later run, as a user runs it again.
    for (int round = 0; round < 20; ++round) n += expand_series(s.flights(), daily).added;
    return n <= 365 ? 0 : 1;
  }));
  FlightStore s(dir.path());
  EXPECT_EQ(s.flights().lastrec(), 365u);
  std::string last;
  for (s.flights().go_top(); !s.flights().eof(); s.flights().skip()) {
    const std::string key = flight_key_of(s.flights());
    EXPECT_NE(key, last);
    last = key;
  }
}

}  // namespace
}  // namespace pelora::products
