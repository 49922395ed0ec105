// What the series screen does to the tables: range changes with their seat
// arithmetic, validity extension, saving a series, and the removal of
// marked series with their dated flights.
#include "products/series_changes.h"

#include <gtest/gtest.h>

#include "flight_fixture.h"
#include "support/temp_dir.h"

namespace pelora::products {
namespace {

using testing::d;
using testing::FlightStore;
using Counts = FlightStore::Counts;

const FlightId kId{"XQ", "812", "DUS", "AYT", ""};

// A weekly Monday series over July 2026 (6, 13, 20, 27 July) with 100
// seats, expanded; 37 seats left on 13 July.
struct SeriesFixture : ::testing::Test {
  SeriesFixture() : s((testing::make_flight_tables(dir.path()), dir.path())) {
    add(weekly());
    set_left(d(2026, 7, 13), 37);
    tones = 0;
  }

  static FlightSeries weekly() { return testing::july_mondays(); }
  // Appends and expands a series; it becomes current.
  void add(const FlightSeries& f) {
    ASSERT_EQ(save_series(t, f, true).outcome, SaveOutcome::Saved);
    s.series().go_bottom();
  }
  void set_left(text::Date day, int left) {
    ASSERT_EQ(change_locked(s.flights(), flight_key(day, kId), 0,
                            [&](db::WorkArea& a) {
                              a.set_num("KONT_R", left);
                              return true;
                            }),
              LockedChange::Changed);
  }
  RangeInput seats(text::Date von, text::Date bis, int total) {
    RangeInput in = preset_of(series_of(s.series()));
    in.von = von;
    in.bis = bis;
    in.seats = total;
    return in;
  }
  double series_num(const char* field) { return s.series().num(field); }

  pelora::testing::TempDir dir;
  FlightStore s;
  int tones = 0;
  SeriesTables t{s.series(), s.flights(), [this] { ++tones; }};
};

TEST_F(SeriesFixture, SeatTotalOverTheWholeValidityKeepsUsedSeatsAndChangesTheSeries) {
  const RangeResult r = change_range(t, RangeField::Seats, seats(d(2026, 7, 1), d(2026, 7, 31), 120));
  EXPECT_EQ(r.changed, 4);
  EXPECT_TRUE(r.series_changed);
  EXPECT_EQ(s.flight(d(2026, 7, 13), kId), (Counts{120, 57}));
  EXPECT_EQ(s.flight(d(2026, 7, 27), kId), (Counts{120, 120}));
  EXPECT_EQ(series_num("KONT_G"), 120);
  EXPECT_EQ(tones, 5);
}

TEST_F(SeriesFixture, SeatTotalOverPartOfTheValidityLeavesTheSeries) {
  const RangeResult r = change_range(t, RangeField::Seats, seats(d(2026, 7, 10), d(2026, 7, 20), 120));
  EXPECT_EQ(r.changed, 2);
  EXPECT_FALSE(r.series_changed);
  EXPECT_EQ(s.flight(d(2026, 7, 6), kId), (Counts{100, 100}));
  EXPECT_EQ(s.flight(d(2026, 7, 13), kId), (Counts{120, 57}));
  EXPECT_EQ(s.flight(d(2026, 7, 20), kId), (Counts{120, 120}));
  EXPECT_EQ(s.flight(d(2026, 7, 27), kId), (Counts{100, 100}));
  EXPECT_EQ(series_num("KONT_G"), 100);
}

TEST_F(SeriesFixture, WeekdayIsComparedForSeatsButNotForTimesNorForADailySeries) {
  // A Thursday series of the same flight over the same month.
  FlightSeries thursday = weekly();
  thursday.weekday = "DO";
  add(thursday);
  s.series().go_top();  // the Monday series

  // Seats: only Mondays.
  RangeResult r = change_range(t, RangeField::Seats, seats(d(2026, 7, 1), d(2026, 7, 31), 90));
  EXPECT_EQ(r.changed, 4);
  EXPECT_EQ(s.flight(d(2026, 7, 9), kId), (Counts{100, 100}));

  // Times: every flight of that airline, number and route in the range.
  RangeInput times = preset_of(series_of(s.series()));
  times.abflug = 7.15;
  r = change_range(t, RangeField::Times, times);
  EXPECT_EQ(r.changed, 9);  // 4 Mondays and 5 Thursdays
  ASSERT_TRUE(s.flights().seek(flight_key(d(2026, 7, 30), kId)));
  EXPECT_DOUBLE_EQ(s.flights().num("ABFLUG"), 7.15);
  EXPECT_DOUBLE_EQ(series_num("ABFLUG"), 7.15);

  // A daily series sees every weekday in its range.
  FlightSeries daily = weekly();
  daily.weekday = "";
  daily.von = d(2026, 7, 6);
  daily.bis = d(2026, 7, 12);
  add(daily);
  r = change_range(t, RangeField::Seats, seats(d(2026, 7, 6), d(2026, 7, 12), 150));
  EXPECT_EQ(r.changed, 7);
  EXPECT_EQ(s.flight(d(2026, 7, 6), kId), (Counts{150, 150}));  // 90/90 before
  EXPECT_EQ(s.flight(d(2026, 7, 9), kId), (Counts{150, 150}));
}

TEST_F(SeriesFixture, AirlineChangeMovesFlightsAndSkipsADayWhoseNewKeyIsTaken) {
  const FlightId moved{"PC", "1012", "DUS", "AYT", ""};
  // PC 1012 flies on 20 July already.
  s.add_flight(d(2026, 7, 20), moved, 50, 10);
  RangeInput in = preset_of(series_of(s.series()));
  in.code = "PC";
  in.nr = "1012";
  const RangeResult r = change_range(t, RangeField::Airline, in);
  EXPECT_EQ(r.changed, 3);
  EXPECT_EQ(r.taken, std::vector<text::Date>{d(2026, 7, 20)});
  EXPECT_TRUE(r.series_changed);
  EXPECT_EQ(s.flight(d(2026, 7, 13), moved), (Counts{100, 37}));
  EXPECT_EQ(s.flight(d(2026, 7, 13), kId).total, -9999);
  // The day that was taken keeps both flights as they were.
  EXPECT_EQ(s.flight(d(2026, 7, 20), moved), (Counts{50, 10}));
  EXPECT_EQ(s.flight(d(2026, 7, 20), kId), (Counts{100, 100}));
  EXPECT_EQ(s.series().text("FLG_CODE"), "PC ");
  EXPECT_EQ(s.series().text("FLG_NR"), "1012");
}

TEST_F(SeriesFixture, NothingChangesWithoutAChangedInputOrAConcernedFlight) {
  // Unchanged box.
  RangeResult r = change_range(t, RangeField::Seats, preset_of(series_of(s.series())));
  EXPECT_FALSE(r.concerned);
  // A range with no flight of the series in it: the series stays too.
  r = change_range(t, RangeField::Seats, seats(d(2026, 7, 14), d(2026, 7, 19), 120));
  EXPECT_FALSE(r.concerned);
  // Whole validity, but every flight gone: nothing at all.
  FlightSeries other = weekly();
  other.id.nr = "999";
  add(other);
  ASSERT_TRUE(s.flights().seek(flight_key(d(2026, 7, 6), other.id)));
  s.flights().go_top();
  for (int day : {6, 13, 20, 27})
    ASSERT_EQ(change_locked(s.flights(), flight_key(d(2026, 7, day), other.id), 0,
                            [](db::WorkArea& a) {
                              a.set_text("VIA", "XXX");
                              return true;
                            }),
              LockedChange::Changed);
  r = change_range(t, RangeField::Seats, seats(other.von, other.bis, 120));
  EXPECT_FALSE(r.series_changed);
  EXPECT_EQ(series_num("KONT_G"), 100);
  EXPECT_EQ(tones, 5);  // only the second save and its four flights
}

TEST_F(SeriesFixture, LockedFlightIsSkippedAndCounted) {
  FlightStore other(dir.path());
  ASSERT_TRUE(other.flights().seek(flight_key(d(2026, 7, 20), kId)));
  ASSERT_TRUE(other.flights().rlock());
  RangeInput in = preset_of(series_of(s.series()));
  in.abflug = 8;
  const RangeResult r = change_range(t, RangeField::Times, in);
  EXPECT_EQ(r.changed, 3);
  EXPECT_EQ(r.refused, 1);
  other.flights().unlock();
  ASSERT_TRUE(s.flights().seek(flight_key(d(2026, 7, 20), kId)));
  EXPECT_DOUBLE_EQ(s.flights().num("ABFLUG"), 6.45);
}

TEST_F(SeriesFixture, ExtensionAddsTheMissingDaysOnly) {
  // Removed by hand: comes back with the extension.
  ASSERT_TRUE(s.flights().seek(flight_key(d(2026, 7, 13), kId)));
  ASSERT_EQ(change_locked(s.flights(), flight_key(d(2026, 7, 13), kId), 0,
                          [](db::WorkArea& a) {
                            a.set_text("FLG_NR", "0000");
                            return true;
                          }),
            LockedChange::Changed);
  // Shrinking is no extension.
  EXPECT_FALSE(extend_validity(t, d(2026, 7, 2), d(2026, 7, 31)).written);
  EXPECT_FALSE(extend_validity(t, d(2026, 7, 1), d(2026, 7, 30)).written);
  const ExtensionResult r = extend_validity(t, d(2026, 7, 1), d(2026, 8, 14));
  EXPECT_TRUE(r.written);
  EXPECT_EQ(r.expansion.added, 3);  // 13 July, 3 and 10 August
  EXPECT_EQ(s.series().date("G_DAT_B"), d(2026, 8, 14));
  EXPECT_EQ(s.flight(d(2026, 8, 10), kId), (Counts{100, 100}));
}

TEST_F(SeriesFixture, SaveNeedsInputAndRefusesASeriesThatDiffersOnlyInTheViaAirport) {
  FlightSeries f = weekly();
  EXPECT_EQ(save_series(t, f, false).outcome, SaveOutcome::Incomplete);
  f.id.via = "IST";
  EXPECT_EQ(save_series(t, f, true).outcome, SaveOutcome::Duplicate);
  f.weekday = "DI";
  FlightSeries no_date = f;
  no_date.bis = text::Date();
  EXPECT_EQ(save_series(t, no_date, true).outcome, SaveOutcome::Incomplete);
  const SaveResult r = save_series(t, f, true);
  EXPECT_EQ(r.outcome, SaveOutcome::Saved);
  EXPECT_EQ(r.expansion.added, 4);  // 7, 14, 21, 28 July
  EXPECT_EQ(s.series().lastrec(), 2u);
  // Another station holding a series record keeps the table from being locked.
  FlightStore other(dir.path());
  other.series().go_top();
  ASSERT_TRUE(other.series().rlock());
  f.weekday = "MI";
  EXPECT_EQ(save_series(t, f, true).outcome, SaveOutcome::Refused);
}

TEST_F(SeriesFixture, RemovalFindsTheFlightsOfMarkedSeriesByWeekday) {
  FlightSeries daily = weekly();
  daily.weekday = "";
  daily.id.nr = "900";
  daily.von = d(2026, 7, 1);
  daily.bis = d(2026, 7, 10);
  add(daily);
  FlightSeries thursday = weekly();
  thursday.weekday = "DO";
  add(thursday);
  // An unrelated dated flight already marked in the dated-flight editor.
  s.add_flight(d(2026, 9, 1), {"AB", "1", "TXL", "PMI", ""}, 10, 10);
  s.flights().go_bottom();
  s.flights().rlock();
  s.flights().delete_record();
  s.flights().unlock();

  // Mark the Monday and the daily series.
  s.series().go_top();
  ASSERT_TRUE(toggle_series_mark(s.series()));
  EXPECT_EQ(s.series().text("MARK"), "*");
  s.series().skip();
  ASSERT_TRUE(toggle_series_mark(s.series()));
  const RemovalCount c = count_removal(t);
  EXPECT_EQ(c.series, 2);
  EXPECT_EQ(c.flights, 4 + 10 + 1);
  std::vector<int> progress;
  EXPECT_EQ(mark_flights_of_marked_series(t, [&](int n) { progress.push_back(n); }), 14);
  EXPECT_EQ(progress.back(), 10);
  // The Thursdays stay.
  ASSERT_TRUE(s.flights().seek(flight_key(d(2026, 7, 9), kId)));
  EXPECT_FALSE(s.flights().deleted());
  ASSERT_TRUE(s.flights().seek(flight_key(d(2026, 7, 13), kId)));
  EXPECT_TRUE(s.flights().deleted());
  // Recall works the same way.
  s.series().go_top();
  ASSERT_TRUE(toggle_series_mark(s.series()));
  EXPECT_FALSE(s.series().deleted());
  EXPECT_EQ(s.series().text("MARK"), " ");
}

}  // namespace
}  // namespace pelora::products
