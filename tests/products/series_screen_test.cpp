// The flight-series screen driven by keys: filter, grid keys with their
// range changes and seat arithmetic, the new-series form, removal of
// marked series and the sort that keeps the table when it fails.
#include "products/series_screen.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "../core/core_fixture.h"
#include "flight_fixture.h"
#include "platform/console/headless_backend.h"
#include "products/series_changes.h"

namespace pelora::products {
namespace {

using core::testing::CoreStation;
using testing::d;
using Counts = testing::FlightStore::Counts;

// The menu's first item, then the filter box left with its five fields empty.
const std::string kOpenSeriesGrid = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
using testing::kLeave;
using testing::right;

struct SeriesStation {
  explicit SeriesStation(bool b4 = true) : cs("") {
    core::testing::install_sample(cs.st);
    cs.st.g.P_LANG = "DE";
    cs.st.g.P_JAHR = "2026";
    cs.st.g.P_B4 = b4;
  }
  // Saves and expands a series as the screen's F6 would.
  void add(const FlightSeries& s) {
    with_tables([&](SeriesTables& t) { ASSERT_EQ(save_series(t, s, true).outcome, SaveOutcome::Saved); });
  }
  void with_tables(const std::function<void(SeriesTables&)>& fn) {
    ASSERT_TRUE(cs.st.use(kAreaFLGKONTG, "FLGKONTG", db::OpenMode::Shared));
    ASSERT_TRUE(cs.st.use(kAreaFLGKONT, "FLGKONT", db::OpenMode::Shared));
    ASSERT_TRUE(cs.st.areas.set_index(kAreaFLGKONT, {"FLGKONT"}));
    SeriesTables t{cs.st.areas.area(kAreaFLGKONTG), cs.st.areas.area(kAreaFLGKONT), {}};
    fn(t);
    cs.st.areas.close_all();
  }
  // Runs the screen on `script`; true when it ended, false when it waited
  // for more keys (the screen is then readable).
  bool run(const std::string& script) {
    cs.hs.type(script);
    try {
      FLGKONTG(cs.st);
      return true;
    } catch (const console::ScriptExhausted&) {
      cs.st.areas.close_all();
      return false;
    }
  }
  Counts flight(text::Date day, const FlightId& id) {
    Counts c{};
    with_tables([&](SeriesTables& t) { c = testing::FlightStore::counts(t.flights, flight_key(day, id)); });
    return c;
  }
  // The series records as "CODE NR WEEKDAY KONT_G MARK", in table order.
  std::vector<std::string> series() {
    std::vector<std::string> out;
    with_tables([&](SeriesTables& t) {
      t.series.for_each([&] {
        out.push_back(std::string(t.series.text("FLG_CODE")) + std::string(t.series.text("FLG_NR")) +
                      std::string(t.series.text("FLG_TAG")) + " " +
                      std::to_string(static_cast<int>(t.series.num("KONT_G"))) +
                      std::string(t.series.text("MARK")));
        return true;
      });
    });
    return out;
  }
  std::uint32_t flight_count() {
    std::uint32_t n = 0;
    with_tables([&](SeriesTables& t) { n = t.flights.lastrec(); });
    return n;
  }
  CoreStation cs;
};

const FlightId kSeriesId = testing::july_mondays().id;

TEST(SeriesScreen, SeatTotalOverWholeOrPartOfTheValidity) {
  SeriesStation s;
  s.add(testing::july_mondays());
  s.with_tables([](SeriesTables& t) {
    change_locked(t.flights, flight_key(d(2026, 7, 13), kSeriesId), 0, [](db::WorkArea& a) {
      a.set_num("KONT_R", 37);
      return true;
    });
  });
  // Part of the validity (10 to 20 July): the series stays at 100.
  ASSERT_TRUE(s.run(kOpenSeriesGrid + right(11) + "{Enter}100726{Enter}200726{Enter}120{Enter}" + kLeave));
  EXPECT_EQ(s.flight(d(2026, 7, 6), kSeriesId), (Counts{100, 100}));
  EXPECT_EQ(s.flight(d(2026, 7, 13), kSeriesId), (Counts{120, 57}));
  EXPECT_EQ(s.flight(d(2026, 7, 20), kSeriesId), (Counts{120, 120}));
  EXPECT_EQ(s.series(), std::vector<std::string>{"XQ 812 MO 100 "});
  // The whole validity: every flight and the series.
  ASSERT_TRUE(s.run(kOpenSeriesGrid + right(11) + "{Enter}{Enter}{Enter}130{Enter}" + kLeave));
  EXPECT_EQ(s.flight(d(2026, 7, 6), kSeriesId), (Counts{130, 130}));
  EXPECT_EQ(s.flight(d(2026, 7, 13), kSeriesId), (Counts{130, 67}));
  EXPECT_EQ(s.series(), std::vector<std::string>{"XQ 812 MO 130 "});
}

TEST(SeriesScreen, AirlineChangeReportsADayWhoseNewKeyExists) {
  SeriesStation s;
  s.add(testing::july_mondays());
  s.with_tables([](SeriesTables& t) {
    ASSERT_TRUE(t.flights.append_blank());
    testing::FlightStore::set_flight(t.flights, d(2026, 7, 20), {"PC", "1012", "DUS", "AYT", ""});
    t.flights.unlock();
  });
  EXPECT_FALSE(s.run(kOpenSeriesGrid + right(1) + "{Enter}{Enter}{Enter}PC {Enter}1012{Enter}"));
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "Flug mit neuer Nummer schon vorhanden, nicht geaendert: 20.07.26 !");
  EXPECT_EQ(s.flight(d(2026, 7, 13), {"PC", "1012", "DUS", "AYT", ""}), (Counts{100, 100}));
  EXPECT_EQ(s.flight(d(2026, 7, 20), kSeriesId), (Counts{100, 100}));
}

TEST(SeriesScreen, ExtensionAddsTwoWeeksAndCannotShrink) {
  SeriesStation s;
  s.add(testing::july_mondays());
  // A first day later than the current one is refused: the cursor stays,
  // and Esc leaves the box without a change.
  ASSERT_TRUE(s.run(kOpenSeriesGrid + right(9) + "{Enter}020726{Enter}{Esc}" + kLeave));
  EXPECT_EQ(s.flight_count(), 4u);
  ASSERT_TRUE(s.run(kOpenSeriesGrid + right(10) + "{Enter}{Enter}140826{Enter}" + kLeave));
  EXPECT_EQ(s.flight_count(), 6u);  // 3 and 10 August
  EXPECT_EQ(s.flight(d(2026, 8, 10), kSeriesId), (Counts{100, 100}));
}

TEST(SeriesScreen, NewSeriesIsSavedAndExpandedAndADuplicateIsRefused) {
  SeriesStation s;
  // An empty table goes on to the grid, so that the first series can be entered.
  ASSERT_TRUE(s.run(kOpenSeriesGrid + "{Enter}" +  // "Kein Eintrag"
                    "{F6}PC {Enter}1012{Enter}DUS{Enter}PMI{Enter}{Enter}SA{Enter}8.00{Enter}"
                    "10.15{Enter}010826{Enter}290826{Enter}150{Enter}Y{Enter}{Enter}" +
                    kLeave));
  EXPECT_EQ(s.series(), std::vector<std::string>{"PC 1012SA 150 "});
  EXPECT_EQ(s.flight_count(), 5u);  // the Saturdays of August
  EXPECT_EQ(s.flight(d(2026, 8, 29), {"PC", "1012", "DUS", "PMI", ""}), (Counts{150, 150}));

  // Alt+F6 copies the series; F6 with the form unchanged saves nothing;
  // another via airport only is the same series.
  ASSERT_TRUE(s.run(kOpenSeriesGrid + "{Alt+F6}{Enter}{F6}{Enter*13}" + kLeave));
  EXPECT_EQ(s.series().size(), 1u);
  EXPECT_FALSE(s.run(kOpenSeriesGrid + "{Alt+F6}{Enter}{F6}{Down*4}IST{Enter*9}"));
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "Flugkontingent schon eingegeben !");
  EXPECT_EQ(s.series().size(), 1u);
}

TEST(SeriesScreen, FilterAndNoEntry) {
  SeriesStation s;
  s.add(testing::july_mondays());
  // Nothing matches a filled filter: the message, then back to the menu.
  EXPECT_FALSE(s.run("{Enter}ZZ{Enter*5}"));
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "Kein Eintrag ! Bitte eine Taste druecken !");
  // A text that would change a spliced filter is only a value here.
  ASSERT_TRUE(s.run("{Enter}{Enter}{Enter}{Enter}{Enter}\"'{Enter}{Enter}{Esc}"));
  EXPECT_FALSE(s.run("{Enter}XQ{Enter*5}"));
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "[Enter]:Aendern [F6]:Eingeben [Alt+F6]:Uebernahme [F9]:Drucken [Esc]:Ende");
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "[ FLUEGE (Gesamt) ]");
}

TEST(SeriesScreen, MarkNeedsNoPermissionAndRemovalSaysWhatGoes) {
  SeriesStation s(false);
  s.add(testing::july_mondays());
  FlightSeries daily = testing::july_mondays();
  daily.weekday = "";
  daily.id.nr = "900";
  daily.bis = d(2026, 7, 10);
  s.add(daily);
  FlightSeries thursday = testing::july_mondays();
  thursday.weekday = "DO";
  s.add(thursday);
  // Without the flight right: Del marks, F6 and "Loeschen" do nothing.
  ASSERT_TRUE(s.run(kOpenSeriesGrid + "{Del}{Down}{Del}{F6}" + kLeave));
  ASSERT_TRUE(s.run("{Right}{Enter}{Esc}"));
  EXPECT_EQ(s.series(), (std::vector<std::string>{"XQ 812 MO 100*", "XQ 900    100*", "XQ 812 DO 100 "}));

  s.cs.st.g.P_B4 = true;
  // The count question, answered "N": nothing is removed.
  EXPECT_FALSE(s.run("{Right}{Enter}J{Enter}"));
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "2 Flugkontingent(e) und 14 Flug/Fluege werden entfernt ! Weiter (J/N):");
  ASSERT_TRUE(s.run("{Right}{Enter}J{Enter}{Enter}{Esc}"));
  EXPECT_EQ(s.series().size(), 3u);
  EXPECT_EQ(s.flight_count(), 4u + 10u + 5u);
  // "J": the marked series and their flights are packed away.
  ASSERT_TRUE(s.run("{Right}{Enter}J{Enter}J{Enter}{Enter}{Esc}"));
  EXPECT_EQ(s.series(), std::vector<std::string>{"XQ 812 DO 100 "});
  EXPECT_EQ(s.flight_count(), 5u);  // the Thursdays
  EXPECT_EQ(s.flight(d(2026, 7, 9), kSeriesId), (Counts{100, 100}));
}

TEST(SeriesScreen, RemovalEndsTheScreenWhileAnotherStationHasTheTables) {
  SeriesStation s;
  s.add(testing::july_mondays());
  core::testing::OtherStation other(s.cs.st.data_dir());
  ASSERT_TRUE(other.areas.use(1, "FLGKONT", db::OpenMode::Shared));
  EXPECT_FALSE(s.run("{Right}{Enter}J{Enter}"));
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "Offene Datei, Zugriff zur Zeit nicht moeglich !");
}

// While it lives, no file of this process may grow past `bytes`: a write
// beyond fails (EFBIG) instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit tight{bytes, old_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &tight);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = SIG_DFL;
};

TEST(SeriesScreen, SortOrdersTheTableAndKeepsItWhenTheSortFails) {
  SeriesStation s;
  for (auto [code, nr, month] : {std::tuple{"XQ", "812", 8}, {"AB", "100", 7}, {"XQ", "900", 7},
                                 {"XQ", "812", 6}}) {
    FlightSeries f = testing::july_mondays();
    f.id.code = code;
    f.id.nr = nr;
    f.von = d(2026, month, 1);
    f.bis = d(2026, month, 20);
    s.add(f);
  }
  const std::vector<std::string> before = s.series();
  // The sorted copy cannot be written (no file of this process may grow
  // past a few bytes meanwhile): the table stays as it was.
  {
    const FileSizeLimit limit(16);
    EXPECT_FALSE(s.run("{Right*2}{Enter}"));
  }
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "Sortieren nicht moeglich, Datei unveraendert !");
  EXPECT_EQ(s.series(), before);
  // Refused while another station has the table open.
  {
    core::testing::OtherStation other(s.cs.st.data_dir());
    ASSERT_TRUE(other.areas.use(1, "FLGKONTG", db::OpenMode::Shared));
    EXPECT_FALSE(s.run("{Right*2}{Enter}"));
    EXPECT_SCREEN_CONTAINS(s.cs.hs, "Offene Datei, Zugriff zur Zeit nicht moeglich !");
  }
  ASSERT_TRUE(s.run("{Right*2}{Enter}{Esc}"));
  // Airline ascending, number descending, first day ascending.
  EXPECT_EQ(s.series(), (std::vector<std::string>{"AB 100 MO 100 ", "XQ 900 MO 100 ",
                                                  "XQ 812 MO 100 ", "XQ 812 MO 100 "}));
  s.with_tables([](SeriesTables& t) {
    t.series.go_bottom();
    EXPECT_EQ(t.series.date("G_DAT_V"), d(2026, 8, 1));
  });
}

}  // namespace
}  // namespace pelora::products
