// The flight step of booking entry driven by keys: quick search on the
// agency's allotments and on the dated flights, the filter that keeps the
// agency, the flight not released, extra flights (marked or not, stored
// once), the open leg and the end without a leg.

#include "bookings/flight_step.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "../masterdata/masterdata_fixture.h"
#include "../products/flight_fixture.h"
#include "platform/console/headless_backend.h"
#include "platform/console/keys.h"
#include "products/products.h"

namespace pelora::bookings {
namespace {

using products::FlightId;
using products::testing::d;

constexpr int kRow = 6;
const FlightId kXQ812{"XQ", "812", "DUS", "AYT", ""};
const FlightId kXQ900{"XQ", "900", "DUS", "AYT", ""};

// Dated flights and allotments; the booking's agency is 005:
//   06.07. XQ 812 100/60 with 005 10/5 and 006 20/12
//   13.07. XQ 812 100/40 (no allotment)
//   20.07. XQ 900  10/10 not released
struct LegStation {
  explicit LegStation(std::string_view variant = "V1", bool extra_right = true)
      : cs(masterdata::testing::station("")) {
    masterdata::testing::log_in(cs->st, variant);
    cs->st.g.B(11) = extra_right;
    {
      products::testing::FlightStore other(cs->st.data_dir());
      other.add_flight(d(2026, 7, 6), kXQ812, 100, 60);
      other.add_allotment(d(2026, 7, 6), kXQ812, "005", 10, 5);
      other.add_allotment(d(2026, 7, 6), kXQ812, "006", 20, 12);
      other.add_flight(d(2026, 7, 13), kXQ812, 100, 40);
      other.add_flight(d(2026, 7, 20), kXQ900, 10, 10);
      db::RecordLock lock(other.flights());
      other.flights().set_text("FLG_BEM", "GESP");
      lock.release();
      other.areas.close_all();
    }
    // F12 (no key of the step) shoots the screen as it stands at that point.
    cs->hs.console.bind_hot_key(console::key::kF12, [this] { seen.emplace(cs->hs.screen()); });
    for (int area : {products::kAreaFLGKONT, products::kAreaFLGKONTA}) {
      const std::string name = area == products::kAreaFLGKONT ? "FLGKONT" : "FLGKONTA";
      EXPECT_TRUE(cs->st.use(area, name, db::OpenMode::Shared));
      EXPECT_TRUE(cs->st.areas.set_index(area, {name}));
    }
  }

  // Runs the step on `script`: true when it ended, false when it waited
  // for more keys (the screen then shows where).
  bool run(std::string_view script, LegVars& leg, const LegVars* outbound = nullptr) {
    cs->hs.type(script);
    try {
      BCH_FLG(cs->st, kRow, leg, {"005", outbound}, ok);
      return true;
    } catch (const console::ScriptExhausted&) {
      return false;
    }
  }

  products::testing::FlightStore store() { return products::testing::FlightStore(cs->st.data_dir()); }

  std::unique_ptr<core::testing::CoreStation> cs;
  std::optional<pelora::testing::ScreenText> seen;
  bool ok = false;
};

TEST(FlightStep, QuickSearchTakesTheAgencyAllotmentOrTheFlight) {
  {
    // 06.07.: the agency's allotment with its own seats.
    LegStation s;
    LegVars leg('H');
    ASSERT_TRUE(s.run("060726{PgDn}{Enter}{Enter}", leg));
    EXPECT_TRUE(leg.X_WAHL);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(leg.X_FLG_CODE, "XQ ");
    EXPECT_EQ(leg.X_FLG_NR, "812 ");
    EXPECT_EQ(leg.X_NACH, "AYT");
    EXPECT_EQ(leg.X_ABFLGDAT, d(2026, 7, 6));
    EXPECT_DOUBLE_EQ(leg.X_KONT_G, 10);
    EXPECT_DOUBLE_EQ(leg.X_KONT_R, 5);
    EXPECT_EQ(leg.X_ZF, "N");
    EXPECT_EQ(s.cs->hs.screen().text_at(kRow, 3, 8), "06.07.26");
    EXPECT_EQ(s.cs->hs.screen().text_at(kRow, 66, 9), "  10/   5");
  }
  {
    // 13.07.: no allotment: the message in V1, then the dated flights.
    LegStation s;
    LegVars leg('H');
    ASSERT_TRUE(s.run("130726{PgDn}{Enter}{F12}x{Enter}", leg));
    ASSERT_TRUE(s.seen);
    EXPECT_SCREEN_CONTAINS(*s.seen, "Agenturkontingent nicht vergeben oder voll !");
    EXPECT_TRUE(leg.X_WAHL);
    EXPECT_DOUBLE_EQ(leg.X_KONT_G, 100);
    EXPECT_DOUBLE_EQ(leg.X_KONT_R, 40);
  }
  {
    // No message in V3; Esc in the chooser leaves the leg empty.
    LegStation s("V3");
    LegVars leg('H');
    ASSERT_TRUE(s.run("130726{PgDn}{Enter}{Esc}", leg));
    EXPECT_FALSE(leg.X_WAHL);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(leg.X_FLG_CODE, "   ");
  }
}

TEST(FlightStep, FilterOnTheAllotmentsKeepsTheAgency) {
  // Only the date typed: every allotment of the day matches the typed
  // values, but only the booking agency's is offered.
  LegStation s;
  LegVars leg('H');
  ASSERT_TRUE(s.run("060726{PgDn}{Down}{Enter}{F12}{Enter}", leg));
  ASSERT_TRUE(s.seen);
  EXPECT_SCREEN_CONTAINS(*s.seen, "   10    5 005");
  EXPECT_EQ(s.seen->dump().find(" 006 "), std::string::npos);
  EXPECT_DOUBLE_EQ(leg.X_KONT_R, 5);
  // The filter is gone afterwards.
  EXPECT_EQ(s.cs->st.areas.area(products::kAreaFLGKONTA).filter_text(), "");
}

TEST(FlightStep, AFlightNotReleasedIsRefused) {
  LegStation s("V3");
  LegVars leg('H');
  ASSERT_TRUE(s.run("200726{PgDn}{Enter}{Enter}{F12}x", leg));
  ASSERT_TRUE(s.seen);
  EXPECT_SCREEN_CONTAINS(*s.seen, "Flug nicht freigegeben !");
  EXPECT_FALSE(leg.X_WAHL);
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.cs->hs.screen().text_at(kRow, 3, 20), std::string(20, ' '));
}

// An extra flight not stored is marked (from the menu) and counts no seats;
// once stored it is a dated flight like any other, with the seats typed.
TEST(FlightStep, ExtraFlightsMarkedOnlyFromTheMenuAndStoredOnce) {
  const std::string typed = "XQ{Enter}555{Enter}DUS{Enter}HER{Enter}{Enter}{Enter}{Enter}120{Enter}";
  struct Case {
    const char* what;
    std::string keys;
    bool right, chosen;
    const char* zf;
    bool stored = true;
  } cases[] = {
      // The menu's third entry: marked while the dated flights do not hold it.
      {"menu", "270726{PgDn}{Down}{Down}{Enter}" + typed + "N{Enter}", true, true, "J", false},
      {"menu, stored", "270726{PgDn}{Down}{Down}{Enter}" + typed + "J{Enter}", true, true, "N"},
      // Filter found nothing, "J" to the question: not marked.
      {"question", "270726{PgDn}{Down}{Enter}J{Enter}" + typed + "J{Enter}", true, true, "N"},
      // Without the right: no question, no leg.
      {"no right", "270726{PgDn}{Down}{Enter}", false, false, "N"},
      // No arrival airport: nothing.
      {"incomplete", "270726{PgDn}{Down}{Down}{Enter}XQ{Enter}555{Enter}DUS{PgDn}", true, false, "N"},
  };
  const FlightId extra{"XQ", "555", "DUS", "HER", ""};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LegStation s("V3", c.right);
    LegVars leg('H');
    ASSERT_TRUE(s.run(c.keys, leg));
    EXPECT_EQ(leg.X_WAHL, c.chosen);
    EXPECT_EQ(leg.X_ZF, c.zf);
    if (!c.chosen || !c.stored) {
      EXPECT_EQ(s.store().flights().lastrec(), 3u);
      if (c.chosen) {
        EXPECT_DOUBLE_EQ(leg.X_KONT_R, 0);  // no seats counted in the booking
      }
      continue;
    }
    EXPECT_EQ(leg.X_NACH, "HER");
    EXPECT_EQ(leg.X_FLG_TAG, "MO");
    EXPECT_DOUBLE_EQ(leg.X_KONT_G, 120);
    EXPECT_DOUBLE_EQ(leg.X_KONT_R, 120);
    EXPECT_EQ(s.cs->hs.screen().text_at(kRow, 66, 9), " 120/ 120");
    EXPECT_EQ(s.store().flight(d(2026, 7, 27), extra), (products::testing::FlightStore::Counts{120, 120}));
    // The same flight typed again is not appended a second time.
    LegVars again('H');
    ASSERT_TRUE(s.run("270726{PgDn}{Down}{Down}{Enter}" + typed + "J{Enter}", again));
    EXPECT_EQ(s.store().flights().lastrec(), 4u);
    // It counts the seats of the flight the dated flights hold.
    EXPECT_EQ(again.X_ZF, "N");
    EXPECT_DOUBLE_EQ(again.X_KONT_R, 120);
  }
}

// An extra flight typed with the key of a dated flight, not stored again
// ("N"): the lines take that flight's seats (from the agency's allotment
// on it when there is one), so the leg shows them and is no marked extra
// flight that the request check and the NONAME count would pass by.
TEST(FlightStep, AnExtraFlightTheDatedFlightsHoldCountsTheirSeats) {
  const struct {
    const char* date;
    double total, left;
  } cases[] = {
      {"130726", 100, 40},  // the dated flight
      {"060726", 10, 5},    // the agency's allotment on it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    LegStation s("V3");
    LegVars leg('H');
    ASSERT_TRUE(s.run(std::string(c.date) +
                          "{PgDn}{Down}{Down}{Enter}XQ{Enter}812{Enter}DUS{Enter}AYT{Enter}{Enter}{Enter}{Enter}"
                          "120{Enter}N{Enter}",
                      leg));
    EXPECT_TRUE(leg.X_WAHL);
    EXPECT_EQ(leg.X_ZF, "N");
    EXPECT_DOUBLE_EQ(leg.X_KONT_G, c.total);
    EXPECT_DOUBLE_EQ(leg.X_KONT_R, c.left);
    EXPECT_EQ(s.store().flights().lastrec(), 3u);
  }
}

// "Flug speichern" while another station holds the dated flights: the
// message names the table and says that the flight was not stored; the leg
// stays the marked extra flight without seats.
TEST(FlightStep, AnExtraFlightRefusedByALockIsSaidAndStaysMarked) {
  LegStation s("V3");
  products::testing::FlightStore other(s.cs->st.data_dir());
  ASSERT_TRUE(other.flights().flock());
  LegVars leg('H');
  ASSERT_TRUE(s.run("270726{PgDn}{Down}{Down}{Enter}XQ{Enter}555{Enter}DUS{Enter}HER{Enter}{Enter}{Enter}{Enter}"
                    "120{Enter}J{Enter}xxxx{F12}{Enter}",  // a key cuts each pause of the wait
                    leg));
  other.flights().unlock();
  ASSERT_TRUE(s.seen);
  EXPECT_SCREEN_CONTAINS(*s.seen, "(FLGKONT.DBF)");
  EXPECT_SCREEN_CONTAINS(*s.seen, "Zusatz-Flug nicht gespeichert !");
  EXPECT_TRUE(leg.X_WAHL);
  EXPECT_EQ(leg.X_ZF, "J");
  EXPECT_DOUBLE_EQ(leg.X_KONT_R, 0);
  EXPECT_EQ(s.store().flights().lastrec(), 3u);
}

TEST(FlightStep, OpenReturnLegStartsFromTheOutboundLegReversed) {
  LegStation s;
  LegVars outbound('H');
  outbound.X_FLG_CODE = "XQ ";
  outbound.X_VON = "DUS";
  outbound.X_NACH = "AYT";
  {
    LegVars ret('R');
    ASSERT_TRUE(s.run("{PgDn}J{Enter}{PgDn}", ret, &outbound));
    EXPECT_TRUE(ret.X_WAHL);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(ret.X_BEM, "OPEN");
    EXPECT_EQ(ret.X_FLG_CODE, "XQ ");
    EXPECT_EQ(ret.X_VON, "AYT");
    EXPECT_EQ(ret.X_NACH, "DUS");
    EXPECT_TRUE(ret.X_ABFLGDAT.empty());
    EXPECT_EQ(s.cs->hs.screen().text_at(kRow, 55, 4), "OPEN");
  }
  {
    // An intermediate leg keeps what was typed; "N": no leg.
    LegVars mid('S');
    ASSERT_TRUE(s.run("{Enter}AB{PgDn}N{Enter}", mid, &outbound));
    EXPECT_FALSE(mid.X_WAHL);
    EXPECT_EQ(mid.X_BEM, "    ");
  }
  {
    // Started by Esc: nothing asked, nothing chosen.
    LegVars ret('R');
    ret.X_WAHL = true;
    s.cs->hs.type("{Esc}");
    s.cs->st.console.wait_key();
    ASSERT_TRUE(s.run("", ret, &outbound));
    EXPECT_FALSE(ret.X_WAHL);
    EXPECT_FALSE(s.ok);
  }
}

}  // namespace
}  // namespace pelora::bookings
