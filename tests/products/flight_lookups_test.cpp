// The flight chooser and the look-up windows driven by keys: the full-flight
// rule per variant and permission, the column and its headings, the F4
// searches and its extra flight, Alt+F4, the Shift+F4 split with its sums,
// and the caller's table as it was after each window.
#include "products/flight_lookups.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "../core/core_fixture.h"
#include "flight_fixture.h"
#include "platform/console/headless_backend.h"
#include "platform/console/keys.h"

namespace pelora::products {
namespace {

using core::testing::CoreStation;
using testing::d;
using Counts = testing::FlightStore::Counts;

const FlightId kXQ812{"XQ", "812", "DUS", "AYT", ""};
const FlightId kAB100{"AB", "100", "DUS", "PMI", ""};
const FlightId kXQ900{"XQ", "900", "DUS", "AYT", ""};

// The sample installation with four dated flights and three allotments:
//   01.07. XQ 900  10/10
//   06.07. AB 100  50/0   (full, no allotment)
//   06.07. XQ 812 100/60  with ABC 10/5 and DEF 20/12
//   13.07. XQ 812 100/-2  (overbooked) with ABC 10/10
struct LookupStation {
  explicit LookupStation(std::string_view variant = "V1", bool b4 = false) : cs("") {
    core::testing::install_sample(cs.st);
    cs.st.g.P_LANG = "DE";
    cs.st.g.P_JAHR = "2026";
    cs.st.g.P_VERSION = std::string(variant);
    cs.st.g.P_B4 = b4;
    testing::FlightStore other(cs.st.data_dir());
    // Values beyond the counters, written under the record's lock.
    const auto put = [](db::WorkArea& a, const std::function<void(db::WorkArea&)>& fn) {
      db::RecordLock lock(a);
      ASSERT_TRUE(lock);
      fn(a);
    };
    other.add_flight(d(2026, 7, 1), kXQ900, 10, 10);
    other.add_flight(d(2026, 7, 6), kAB100, 50, 0);
    other.add_flight(d(2026, 7, 6), kXQ812, 100, 60);
    put(other.flights(), [](db::WorkArea& f) {
      f.set_num("ABFLUG", 6.45);
      f.set_num("ANKUNFT", 10.30);
      f.set_text("KLASSE", "Y");
      f.set_text("BEMERKUNG", "CHARTER");
    });
    other.add_flight(d(2026, 7, 13), kXQ812, 100, -2);
    const auto allotment = [&](text::Date day, std::string_view agt, std::string_view name, int g, int r) {
      other.add_allotment(day, kXQ812, agt, g, r);
      put(other.allotments(), [&](db::WorkArea& a) {
        a.set_text("FLG_TAG", "MO");
        a.set_text("AGENTUR", name);
      });
    };
    allotment(d(2026, 7, 6), "ABC", "SONNENREISEN", 10, 5);
    allotment(d(2026, 7, 6), "DEF", "MEERBLICK", 20, 12);
    allotment(d(2026, 7, 13), "ABC", "SONNENREISEN", 10, 10);
    other.areas.close_all();
  }

  // Runs `fn` on `script`: true when it ended, false when it waited for more
  // keys. The screen as it was when the script ran out is shot() (F12, no
  // key of the windows, takes it before the windows put the screen back).
  bool run(const std::string& script, const std::function<void(core::Station&)>& fn) {
    seen.reset();
    cs.hs.console.bind_hot_key(console::key::kF12, [this] { seen.emplace(cs.hs.screen()); });
    cs.hs.type(script + "{F12}");
    try {
      fn(cs.st);
      return true;
    } catch (const console::ScriptExhausted&) {
      return false;
    }
  }

  // Opens a flight table as a caller would: in its area, with its index.
  db::WorkArea& open(int area, std::string_view table) {
    EXPECT_TRUE(cs.st.use(area, table, db::OpenMode::Shared));
    EXPECT_TRUE(cs.st.areas.set_index(area, {std::string(table)}));
    return cs.st.areas.area(area);
  }

  Counts flight(text::Date day, const FlightId& id) {
    testing::FlightStore other(cs.st.data_dir());
    return other.flight(day, id);
  }

  pelora::testing::ScreenText shot() const { return seen.value_or(cs.hs.screen()); }

  CoreStation cs;
  std::optional<pelora::testing::ScreenText> seen;
};

// The start of the grid row the highlight stands on (the enhanced colour).
std::string current_row(const pelora::testing::ScreenText& s) {
  const std::uint8_t normal = s.attr(7, 3).byte;  // the heading's dashed line
  for (int r = 8; r <= 20; ++r)
    if (s.attr(r, 3).byte != normal) return s.text_at(r, 3, 20);
  return "";
}

// ---- The chooser --------------------------------------------------------------------

TEST(FlightChooser, FullFlightsAreChosenByVariantAndPermission) {
  // Starting on 06.07.: AB 100 has 0 seats left, {Down}{Down} is 13.07.
  // with -2, {Down} the 06.07. XQ 812 with 60.
  struct Case {
    const char* variant;
    bool b4;
    const char* keys;
    bool chosen;  // false: the grid stays open after the tone
    const FlightId* flight;
  } cases[] = {
      {"V1", false, "{Enter}", false, nullptr},     {"V1", true, "{Enter}", true, &kAB100},
      {"V2", false, "{Down}{Down}{Enter}", false, nullptr},
      {"V3", false, "{Enter}", false, nullptr},     {"V3", true, "{Down}{Down}{Enter}", true, &kXQ812},
      {"A", false, "{Enter}", true, &kAB100},       {"A", false, "{Down}{Down}{Enter}", true, &kXQ812},
      {"V1", false, "{Down}{Enter}", true, &kXQ812},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variant) + (c.b4 ? " B4 " : " ") + c.keys);
    LookupStation s(c.variant, c.b4);
    db::WorkArea& a = s.open(kAreaFLGKONT, "FLGKONT");
    a.seek(text::to_dtos(d(2026, 7, 6)));
    bool chosen = false;
    const bool ended = s.run(c.keys, [&](core::Station& st) { chosen = FLG_LST(st); });
    EXPECT_EQ(ended, c.chosen);
    if (!c.chosen) continue;
    EXPECT_TRUE(chosen);
    EXPECT_EQ(flight_id_of(a), *c.flight);
  }
  // Esc chooses nothing.
  LookupStation s;
  s.open(kAreaFLGKONT, "FLGKONT").go_top();
  bool chosen = true;
  EXPECT_TRUE(s.run("{Esc}", [&](core::Station& st) { chosen = FLG_LST(st); }));
  EXPECT_FALSE(chosen);
}

TEST(FlightChooser, ColumnAndHeadingFollowTableAndLanguage) {
  LookupStation s;
  db::WorkArea& f = s.open(kAreaFLGKONT, "FLGKONT");
  f.seek(flight_key(d(2026, 7, 6), kXQ812));
  EXPECT_FALSE(s.run("", [](core::Station& st) { FLG_LST(st); }));
  auto screen = s.shot();
  EXPECT_EQ(screen.text_at(6, 3, 74),
            "ABFLUGDATUM  FLUG-NR.  VON NACH  VIA  ABFLG ANKNF  KONT(G/R) KL. BEMERKUNG");
  // The grid opens on the caller's record.
  EXPECT_EQ(current_row(screen), "06.07.26 MO  XQ  812");
  const auto row = screen.find("06.07.26 MO  XQ  812");
  ASSERT_TRUE(row);
  EXPECT_EQ(screen.text_at(row->row, 3, 73),
            "06.07.26 MO  XQ  812   DUS  AYT        6.45 10.30   100   60 Y CHARTER   ");

  // The allotments show the agency; Dutch headings; none in Turkish.
  s.cs.st.g.P_LANG = "NL";
  s.cs.st.areas.close_all();
  db::WorkArea& a = s.open(kAreaFLGKONTA, "FLGKONTA");
  a.go_top();
  EXPECT_FALSE(s.run("", [](core::Station& st) { FLG_LST(st); }));
  screen = s.shot();
  EXPECT_EQ(screen.text_at(6, 3, 74),
            "VLUCHTDATUM  VLUCHTNR  VAN NAAR  VIA  VERT. AANK.  ALLOTMENT AGT OPMERKING");
  EXPECT_EQ(screen.text_at(8, 54, 13), "  10    5 ABC");
  s.cs.st.g.P_LANG = "TR";
  EXPECT_FALSE(s.run("", [](core::Station& st) { FLG_LST(st); }));
  EXPECT_SCREEN_LACKS(s.shot(), "ALLOTMENT");
  EXPECT_SCREEN_LACKS(s.shot(), "ABFLUGDATUM");
  EXPECT_SCREEN_CONTAINS(s.shot(), "ABC");
}

// ---- F4 --------------------------------------------------------------------------------

TEST(FlightLookup, DateAloneShowsEveryFlightFromThatDayAndMoreFieldsFilter) {
  LookupStation s;
  EXPECT_FALSE(s.run("060726{PgDn}", FLGKONTX));
  EXPECT_EQ(current_row(s.shot()), "06.07.26 MO  AB  100");
  EXPECT_SCREEN_CONTAINS(s.shot(), "06.07.26 MO  XQ  812");
  EXPECT_SCREEN_CONTAINS(s.shot(), "13.07.26 MO  XQ  812");

  LookupStation f;
  EXPECT_FALSE(f.run("060726{Enter}XQ{PgDn}", FLGKONTX));
  EXPECT_SCREEN_CONTAINS(f.shot(), "06.07.26 MO  XQ  812");
  EXPECT_SCREEN_LACKS(f.shot(), "AB  100");
  EXPECT_SCREEN_LACKS(f.shot(), "13.07.26");

  // A typed value is a value, never a piece of the filter.
  LookupStation q;
  EXPECT_TRUE(q.run("{Enter}\"X\"{PgDn}", FLGKONTX));
  EXPECT_SCREEN_LACKS(q.shot(), "XQ  812");
}

TEST(FlightLookup, ExtraFlightNeedsTheRightAndAllSixValues) {
  const std::string search = "070826{Enter}XQ{Enter}999{Enter}DUS{Enter}AYT{Enter}IST{PgDn}";
  const std::string extra = "J{Enter}{Enter*6}06.45{Enter}10.30{Enter}150{Enter}";
  const FlightId added{"XQ", "999", "DUS", "AYT", "IST"};
  {
    LookupStation s;
    s.cs.st.g.P_B11 = true;
    EXPECT_FALSE(s.run(search + extra, FLGKONTX));
    // The grid opens on the new flight, the weekday taken from the date.
    EXPECT_SCREEN_CONTAINS(s.shot(), "07.08.26 FR  XQ  999   DUS  AYT  IST   6.45 10.30   150  150");
    s.cs.st.areas.close_all();
    EXPECT_EQ(s.flight(d(2026, 8, 7), added), (Counts{150, 150}));
  }
  {
    // Without P_B11 no question: the window just ends.
    LookupStation s;
    EXPECT_TRUE(s.run(search, FLGKONTX));
    EXPECT_SCREEN_LACKS(s.shot(), "Zusatzflug");
  }
  {
    // Without a via nothing is added.
    LookupStation s;
    s.cs.st.g.P_B11 = true;
    EXPECT_TRUE(s.run("070826{Enter}XQ{Enter}999{Enter}DUS{Enter}AYT{PgDn}"
                      "J{Enter}{Enter*6}{Enter}{Enter}150{Enter}",
                      FLGKONTX));
    EXPECT_EQ(s.flight(d(2026, 8, 7), {"XQ", "999", "DUS", "AYT", ""}), (Counts{-9999, -9999}));
  }
}

TEST(FlightLookup, ExtraFlightIsCheckedAgainUnderTheFileLock) {
  LookupStation s;
  db::WorkArea& f = s.open(kAreaFLGKONT, "FLGKONT");
  FlightSearch x;
  x.X_G_DAT = d(2026, 7, 6);
  x.X_FLG_CODE = "XQ ";
  x.X_FLG_NR = "812 ";
  x.X_VON = "DUS";
  x.X_NACH = "AYT";
  x.X_VIA = "IST";
  x.X_KONT_G = 30;
  const std::uint32_t before = f.lastrec();
  // Another station holds the table's file lock: refused, nothing added.
  {
    core::testing::OtherStation other(s.cs.st.data_dir());
    ASSERT_TRUE(other.areas.use(1, "FLGKONT", db::OpenMode::Shared));
    ASSERT_TRUE(other.areas.area(1).flock());
    EXPECT_EQ(add_extra_flight(f, x, db::WaitPolicy::retries(2)), ExtraFlightOutcome::Refused);
    EXPECT_EQ(f.lastrec(), before);
  }
  EXPECT_EQ(add_extra_flight(f, x, db::WaitPolicy::once()), ExtraFlightOutcome::Added);
  // The same key again (typed after a search that did not find it, or
  // added by another station meanwhile): not a second flight.
  EXPECT_EQ(add_extra_flight(f, x, db::WaitPolicy::once()), ExtraFlightOutcome::Exists);
  EXPECT_EQ(f.lastrec(), before + 1);
  x.X_VIA = "   ";
  x.X_G_DAT = d(2026, 9, 1);
  EXPECT_EQ(add_extra_flight(f, x, db::WaitPolicy::once()), ExtraFlightOutcome::Incomplete);
  x.X_VIA = "IST";
  x.X_FLG_CODE = "   ";
  EXPECT_EQ(add_extra_flight(f, x, db::WaitPolicy::once()), ExtraFlightOutcome::Incomplete);
  EXPECT_EQ(f.lastrec(), before + 1);
}

// ---- Alt+F4 and Shift+F4 ---------------------------------------------------------------

TEST(FlightLookup, AllotmentSearchByAgencyAndNoMatchClosesQuietly) {
  LookupStation s;
  EXPECT_FALSE(s.run("DEF{Enter}", FLGKONTY));
  EXPECT_SCREEN_CONTAINS(s.shot(), " ABFLUGDATUM  FLUG-NR.  VON NACH  VIA  ABFLG ANKNF  KONT(G/R) AGT BEMERKUNG ");
  LookupStation def;
  EXPECT_FALSE(def.run("DEF{Enter}{PgDn}", FLGKONTY));
  EXPECT_SCREEN_CONTAINS(def.shot(), "   20   12 DEF");
  EXPECT_SCREEN_LACKS(def.shot(), "ABC");

  LookupStation none;
  EXPECT_TRUE(none.run("XYZ{Enter}{PgDn}", FLGKONTY));
  EXPECT_SCREEN_LACKS(none.shot(), "Zusatzflug");
}

TEST(FlightLookup, SplitShowsTheAgenciesAndWhatIsLeftToTheGeneralPool) {
  LookupStation s;
  // 06.07.: {Down} to XQ 812 (100/60), allotments 10/5 and 20/12.
  EXPECT_FALSE(s.run("060726{Enter}{Down}{Enter}", FLGKONTZ));
  auto screen = s.shot();
  EXPECT_SCREEN_CONTAINS(screen, "ABC SONNENREISEN");
  EXPECT_SCREEN_CONTAINS(screen, "DEF MEERBLICK");
  EXPECT_EQ(screen.text_at(20, 3, 31), "ANDERE >  Gesamt:   70    Rest:");
  EXPECT_EQ(screen.text_at(20, 34, 4), "  60");
  EXPECT_EQ(screen.text_at(20, 54, 9), "  30   17");
  EXPECT_EQ(screen.text_at(8, 3, 20), "06.07.26 MO  XQ  812");

  // A flight without allotments: an empty grid, sums 0, the whole flight
  // in the general pool (the full AB 100 needs P_B4 in V1).
  LookupStation e("V1", true);
  EXPECT_FALSE(e.run("060726{Enter}{Enter}", FLGKONTZ));
  screen = e.shot();
  EXPECT_EQ(screen.text_at(20, 3, 35), "ANDERE >  Gesamt:   50    Rest:   0");
  EXPECT_EQ(screen.text_at(20, 54, 9), "   0    0");
  EXPECT_SCREEN_LACKS(screen, "SONNENREISEN");
}

// ---- The caller's table ---------------------------------------------------------------------

TEST(FlightLookup, EachWindowLeavesTheCallersTableAsItWas) {
  struct Case {
    const char* name;
    void (*window)(core::Station&);
    int area;
    const char* table;
    const char* keys;
  } cases[] = {
      {"F4 filter", FLGKONTX, kAreaFLGKONT, "FLGKONT", "060726{Enter}XQ{PgDn}{Esc}"},
      {"F4 date", FLGKONTX, kAreaFLGKONT, "FLGKONT", "130726{PgDn}{Enter}"},
      {"Alt+F4", FLGKONTY, kAreaFLGKONTA, "FLGKONTA", "ABC{Enter}{PgDn}{Esc}"},
      {"Shift+F4", FLGKONTZ, kAreaFLGKONT, "FLGKONT", "060726{Enter}{Down}{Enter}{Esc}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The caller has the table open with a filter, on its third record,
    // and works in area 1.
    LookupStation s;
    db::WorkArea& a = s.open(c.area, c.table);
    a.set_filter("KONT_R > 1");
    a.go_to(3);
    s.cs.st.areas.select(1);
    EXPECT_TRUE(s.run(c.keys, c.window));
    EXPECT_EQ(s.cs.st.areas.selected(), 1);
    EXPECT_EQ(a.filter_text(), "KONT_R > 1");
    EXPECT_EQ(a.recno(), 3u);
    EXPECT_EQ(a.order(), 1);
    EXPECT_EQ(s.cs.hs.screen().trimmed(8), "");

    // Without the caller's table the window closes what it opened.
    LookupStation t;
    t.cs.st.areas.select(1);
    EXPECT_TRUE(t.run(c.keys, c.window));
    EXPECT_EQ(t.cs.st.areas.selected(), 1);
    EXPECT_FALSE(t.cs.st.areas.area(kAreaFLGKONT).used());
    EXPECT_FALSE(t.cs.st.areas.area(kAreaFLGKONTA).used());
  }
}

}  // namespace
}  // namespace pelora::products
