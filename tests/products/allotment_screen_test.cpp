// The agency-allotment screen "AGT-Kont.": the weekly entry with its
// skipped weeks, the refused blocked agency, the seat change with the
// flight in step (or neither), the deletion under the supervisor code, and
// the list printed to PDF.
#include "products/allotment_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/core_fixture.h"
#include "core/codes.h"
#include "flight_desk.h"
#include "flight_fixture.h"
#include "products/flight_printouts.h"
#include "support/spool_text.h"

namespace pelora::products {
namespace {

using testing::Counters;
using testing::day;
using testing::FlightDesk;
using testing::xq812;

// "Listen/Aendern/Eingeben", then the filter box left with its seven fields empty.
const std::string kOpenGrid = "{Enter}{Enter*7}";
using testing::kLeave;
using testing::right;

struct AllotmentDesk : FlightDesk {
  AllotmentDesk() {
    agency("111", "AAA SONNENREISEN", "N");
    agency("222", "BBB GESPERRT GMBH", "J");
    // The supervisor code is given as character codes and passed through core::legacy_form before
    // it is stored in P_SVC. The deletion tests type exactly these characters after
    // Ctrl+Backspace.
    const std::vector<int> code{'c', 'h', 'e', 'f', '2', '0', '2', '4'};
    station().g.P_SVC = core::legacy_form(code);
  }
  // Appends one AGT record. The third argument goes to AGT_BEM: "J" gets the agency refused by the
  // screen and "N" leaves it usable, as the blocked-agency test shows. A failed ASSERT_TRUE inside
  // the lambda leaves only the lambda, not the test.
  void agency(std::string_view code, std::string_view name, std::string_view blocked) {
    with("AGT", [&](db::WorkArea& a) {
      ASSERT_TRUE(a.append_blank());
      a.set_text("AGT_CODE", code);
      a.set_text("AGENTUR", name);
      a.set_text("AGT_BEM", blocked);
    });
  }
  // Weekly XQ 812 on the Mondays of July with 100 seats, 20 July missing.
  void mondays_without_the_20th() {
    // Only three flights are written, so Monday 20 July has no dated flight. Every weekly entry
    // over July therefore reports that week as missing.
    for (int d : {6, 13, 27}) flight(day(2026, 7, d), xq812(), 100, 100);
  }
  // Counts FLGKONTA records through lastrec, which still includes records marked for deletion
  // until a pack removes them. The pack test relies on this to tell a mark from a removal.
  int allotment_count() {
    int n = 0;
    with("FLGKONTA", [&](db::WorkArea& a) { n = static_cast<int>(a.lastrec()); });
    return n;
  }
};

// The entry, table by table: weeks with an existing allotment and without
// a dated flight are skipped and named; a last date before the flight's
// and 0 seats create nothing.
TEST(AllotmentEntry, WeeklyDatesSkipExistingAndMissingFlights) {
  AllotmentDesk s;
  s.mondays_without_the_20th();
  // A preloaded allotment of 4 seats on 13 July for agency 111. That flight still reads 100 left
  // at the end, so the fixture writes the allotment without booking flight seats.
  s.allotment(day(2026, 7, 13), xq812(), "111", 4, 4);
  // Each case lists, as days of the month, the weeks created, the weeks skipped as already
  // existing and the weeks reported as missing.
  struct Case {
    const char* what;
    text::Date last;
    int seats;
    std::vector<int> created, existing, missing;
  };
  // The cases run in order on the same tables, so the fourth case sees what the third created. In
  // the fourth case, 6 and 27 July from the third case and the preloaded 13 July all count as
  // existing, and 20 July is missing again.
  const std::vector<Case> cases = {
      {"last date before the flight", day(2026, 7, 5), 10, {}, {}, {}},
      {"no seats", day(2026, 7, 27), 0, {}, {}, {}},
      {"four weeks", day(2026, 7, 31), 10, {6, 27}, {13}, {20}},
      {"again: every week exists or is missing", day(2026, 7, 27), 10, {}, {6, 13, 27}, {20}},
  };
  db::WorkArea* flights = core::open_table(s.station(), {"FLGKONT"});
  db::WorkArea* allotments = core::open_table(s.station(), {"FLGKONTA"});
  ASSERT_TRUE(flights && allotments);
  auto days = [](const std::vector<text::Date>& v) {
    std::vector<int> out;
    for (text::Date d : v) out.push_back(d.day());
    return out;
  };
  // Worked example for "four weeks": Mondays from 6 to 31 July give 6, 13, 20 and 27. 13 July
  // already has an allotment and 20 July has no flight, so only 6 and 27 July are created, each
  // taking 10 seats from its flight.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AllotmentEntry e;
    e.agt = "111";
    e.agentur = "SONNENREISEN";
    e.id = xq812();
    e.first = day(2026, 7, 6);
    e.last = c.last;
    e.flg_tag = "MO";
    e.seats = c.seats;
    std::vector<int> warned;
    // The callback fires once for each existing week, in the same order as r.existing. That is why
    // the collected days must equal the existing list exactly.
    const EntryResult r = enter_allotments(*flights, *allotments, e, db::WaitPolicy::once(),
                                           [&](text::Date d) { warned.push_back(d.day()); });
    EXPECT_EQ(days(r.created), c.created);
    EXPECT_EQ(days(r.existing), c.existing);
    EXPECT_EQ(warned, c.existing);
    EXPECT_EQ(days(r.missing), c.missing);
  }
  s.station().areas.close_all();
  // After all four cases, 6 and 27 July went from 100 to 90 seats left. 13 July kept 100 because
  // its week was skipped, and only three allotment records exist in total.
  EXPECT_EQ(s.flight_counters(day(2026, 7, 6), xq812()), (Counters{100, 90}));
  EXPECT_EQ(s.flight_counters(day(2026, 7, 13), xq812()), (Counters{100, 100}));
  EXPECT_EQ(s.flight_counters(day(2026, 7, 27), xq812()), (Counters{100, 90}));
  EXPECT_EQ(s.allotment_counters(day(2026, 7, 6), xq812(), "111"), (Counters{10, 10}));
  EXPECT_EQ(s.allotment_counters(day(2026, 7, 13), xq812(), "111"), (Counters{4, 4}));
  EXPECT_EQ(s.allotment_counters(day(2026, 7, 27), xq812(), "111"), (Counters{10, 10}));
  EXPECT_EQ(s.allotment_count(), 3);
}

// A flight another station holds gets no allotment and keeps its seats.
TEST(AllotmentEntry, ALockedFlightGetsNeitherSeatsNorAllotment) {
  AllotmentDesk s;
  s.mondays_without_the_20th();
  // A second station on the same data directory takes a record lock on the 13 July flight. This
  // station therefore cannot book that flight's seats.
  core::testing::OtherStation other(s.station().paths.dir(sys::Dir::Data));
  ASSERT_TRUE(other.areas.use(1, "FLGKONT", db::OpenMode::Shared));
  ASSERT_TRUE(other.areas.set_index(1, {"FLGKONT"}));
  ASSERT_TRUE(other.areas.area(1).seek(flight_key(day(2026, 7, 13), xq812()), db::SeekMode::Exact));
  ASSERT_TRUE(other.areas.area(1).rlock());
  db::WorkArea* flights = core::open_table(s.station(), {"FLGKONT"});
  db::WorkArea* allotments = core::open_table(s.station(), {"FLGKONTA"});
  // The range runs from 6 to 13 July. 6 July is created, while 13 July lands in in_use rather than
  // in missing or existing, and its flight keeps all 100 seats.
  AllotmentEntry e{"111", "SONNENREISEN", xq812(), day(2026, 7, 6), day(2026, 7, 13), "MO",
                   6.45, 10.30, 10, "Y", ""};
  const EntryResult r = enter_allotments(*flights, *allotments, e, db::WaitPolicy::once());
  EXPECT_EQ(r.created.size(), 1u);
  ASSERT_EQ(r.in_use.size(), 1u);
  EXPECT_EQ(r.in_use[0], day(2026, 7, 13));
  s.station().areas.close_all();
  EXPECT_EQ(s.flight_counters(day(2026, 7, 13), xq812()), (Counters{100, 100}));
  EXPECT_EQ(s.allotment_count(), 1);
}

// Through the screen: F6, the picker on the first flight, agency typed,
// four weeks of 5 seats; the existing week's message and the missing
// week's report.
TEST(AllotmentScreen, EntryThroughThePickerReportsTheSkippedWeeks) {
  // Key script: open the grid, F6 for a new entry and Enter to take the first flight in the
  // picker. Then agency 111, last date 31.07.26 and 5 seats are typed, and the remaining prompts
  // are confirmed with Enter.
  const std::string entry =
      kOpenGrid + "{F6}{Enter}" + "111{Enter}" + "310726{Enter}5{Enter}{Enter}{Enter}";
  // Each run needs its own tables, so the desk is built by a lambda that is called twice.
  auto desk = [] {
    auto s = std::make_unique<AllotmentDesk>();
    s->mondays_without_the_20th();
    s->allotment(day(2026, 7, 13), xq812(), "111", 4, 4);
    return s;
  };
  {
    // The first run ends while the existing-week message waits for a key. run therefore returns
    // false and the message is still on the screen.
    auto s = desk();
    EXPECT_FALSE(s->run(FLGKONTA, entry));
    EXPECT_SCREEN_CONTAINS(s->cs.hs, "Kontingent fuer diesen Flug und die Agentur schon gegeben !");
  }
  auto s = desk();
  // One more Enter acknowledges that message, and the run then stops on the report naming 20 July.
  // Only 6 and 27 July got 5 seats, so 6 July's flight went from 100 to 95 left.
  EXPECT_FALSE(s->run(FLGKONTA, entry + "{Enter}"));
  EXPECT_SCREEN_CONTAINS(s->cs.hs, "Kein Kontingent (Flug fehlt/gesperrt): 20.07.26 !");
  EXPECT_EQ(s->allotment_counters(day(2026, 7, 6), xq812(), "111"), (Counters{5, 5}));
  EXPECT_EQ(s->allotment_counters(day(2026, 7, 27), xq812(), "111"), (Counters{5, 5}));
  EXPECT_EQ(s->allotment_counters(day(2026, 7, 13), xq812(), "111"), (Counters{4, 4}));
  EXPECT_EQ(s->flight_counters(day(2026, 7, 6), xq812()), (Counters{100, 95}));
  EXPECT_EQ(s->flight_counters(day(2026, 7, 13), xq812()), (Counters{100, 100}));
  EXPECT_EQ(s->allotment_count(), 3);
}

TEST(AllotmentScreen, BlockedAgencyIsRefusedTypedOrPicked) {
  AllotmentDesk s;
  s.mondays_without_the_20th();
  s.allotment(day(2026, 7, 13), xq812(), "111", 4, 4);
  // Typed.
  EXPECT_FALSE(s.run(FLGKONTA, kOpenGrid + "{F6}{Enter}222{Enter}"));
  // The refusal waits for a key, so the run stops there and returns false.
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "Agentur gesperrt ! Bitte eine Taste druecken !");
  // Picked: the agency picker in code order, 222 the second.
  EXPECT_FALSE(s.run(FLGKONTA, kOpenGrid + "{F6}{Enter}{Enter}{Down}{Enter}"));
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "Agentur gesperrt ! Bitte eine Taste druecken !");
  // Neither refusal wrote an allotment or took seats. The only record is the one preloaded for 13
  // July, and 6 July still has 100 left.
  EXPECT_EQ(s.allotment_count(), 1);
  EXPECT_EQ(s.flight_counters(day(2026, 7, 6), xq812()), (Counters{100, 100}));
  // Unknown.
  EXPECT_FALSE(s.run(FLGKONTA, kOpenGrid + "{F6}{Enter}999{Enter}"));
  // An unknown code gets its own message rather than the blocked-agency one.
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "Agentur nicht gefunden ! Bitte eine Taste druecken !");
}

TEST(AllotmentScreen, SeatChangeMovesTheFlightInStepOrNothing) {
  struct Case {
    const char* typed;
    Counters allotment;
    int flight_left;
  };
  // Worked numbers: the allotment holds 10 with 4 left, so 6 are used. Typing 15 keeps those 6
  // used, leaves 9 and takes 5 more seats from the flight's 50, giving 45. Typing 3 gives 3 minus
  // 6, which is -3 left, and hands 7 seats back to the flight, giving 57.
  for (const Case& c : {Case{"15", {15, 9}, 45}, Case{"3", {3, -3}, 57}}) {
    SCOPED_TRACE(c.typed);
    AllotmentDesk s;
    s.flight(day(2026, 7, 6), xq812(), 100, 50);
    s.allotment(day(2026, 7, 6), xq812(), "111", 10, 4);
    // right(10) moves the cursor to the column that the following Enter opens for editing.
    ASSERT_TRUE(s.run(FLGKONTA, kOpenGrid + right(10) + "{Enter}" + c.typed + "{Enter}" + kLeave));
    EXPECT_EQ(s.allotment_counters(day(2026, 7, 6), xq812(), "111"), c.allotment);
    EXPECT_EQ(s.flight_counters(day(2026, 7, 6), xq812()), (Counters{100, c.flight_left}));
  }
  // The flight held by another station: the allotment stays too (and the
  // refusal, naming the flights' table, takes a key).
  AllotmentDesk s;
  s.flight(day(2026, 7, 6), xq812(), 100, 50);
  s.allotment(day(2026, 7, 6), xq812(), "111", 10, 4);
  // The other station locks the table's first record, which here is the only flight.
  core::testing::OtherStation other(s.station().paths.dir(sys::Dir::Data));
  ASSERT_TRUE(other.areas.use(1, "FLGKONT", db::OpenMode::Shared));
  other.areas.area(1).go_top();
  ASSERT_TRUE(other.areas.area(1).rlock());
  // The extra Enter after 15 acknowledges the refusal. Both the allotment (10, 4) and the flight
  // (50 left) must stay as they were.
  ASSERT_TRUE(s.run(FLGKONTA, kOpenGrid + right(10) + "{Enter}15{Enter}{Enter}" + kLeave));
  EXPECT_EQ(s.allotment_counters(day(2026, 7, 6), xq812(), "111"), (Counters{10, 4}));
  EXPECT_EQ(s.flight_counters(day(2026, 7, 6), xq812()), (Counters{100, 50}));
}

TEST(AllotmentScreen, DeletionAsksTheSupervisorCodeOnceAndGivesNoSeatsBack) {
  AllotmentDesk s;
  // Two allotments of 10 seats each on a flight with 80 left. After one allotment is deleted the
  // flight still shows 80, so deletion returns no seats.
  s.flight(day(2026, 7, 6), xq812(), 100, 80);
  s.allotment(day(2026, 7, 6), xq812(), "111", 10, 10);
  s.allotment(day(2026, 7, 6), xq812(), "222", 10, 10);
  // Code, then "N": nothing changes, no message; the second Ctrl+BS asks
  // no code and "J" deletes.
  ASSERT_TRUE(s.run(FLGKONTA, kOpenGrid + "{Ctrl+BackSpace}chef2024N{Enter}" +
                                  "{Ctrl+BackSpace}J{Enter}{Enter}" + kLeave));
  // Only the second Ctrl+Backspace deleted. The count drops from 2 to 1 and agency 111's record is
  // gone entirely, so it was packed, not just marked.
  EXPECT_EQ(s.allotment_count(), 1);
  EXPECT_EQ(s.allotment_counters(day(2026, 7, 6), xq812(), "111"), Counters{});
  EXPECT_EQ(s.allotment_counters(day(2026, 7, 6), xq812(), "222"), (Counters{10, 10}));
  EXPECT_EQ(s.flight_counters(day(2026, 7, 6), xq812()), (Counters{100, 80}));
  // A wrong code ends the action.
  ASSERT_TRUE(s.run(FLGKONTA, kOpenGrid + "{Ctrl+BackSpace}falsch12{Enter}" + kLeave));
  // The wrong code deleted nothing, and agency 222's record is still the one left.
  EXPECT_EQ(s.allotment_count(), 1);
}

TEST(AllotmentScreen, FailedPackKeepsTheGridOnAnOpenTable) {
  AllotmentDesk s;
  s.flight(day(2026, 7, 6), xq812(), 100, 80);
  s.allotment(day(2026, 7, 6), xq812(), "111", 10, 10);
  s.allotment(day(2026, 7, 6), xq812(), "222", 10, 10);
  // Another station has the allotments open: the pack is refused.
  core::testing::OtherStation other(s.station().paths.dir(sys::Dir::Data));
  // Holding FLGKONTA open from another station makes the pack fail, while the deletion mark still
  // goes in.
  ASSERT_TRUE(other.areas.use(1, "FLGKONTA", db::OpenMode::Shared));
  // Open-error message, then the grid goes on: Del of the next one works
  // the same way, and Esc leaves normally.
  ASSERT_TRUE(s.run(FLGKONTA, kOpenGrid + "{Ctrl+BackSpace}chef2024J{Enter}{Enter}" + kLeave));
  // Counts the records that carry the deletion mark by walking the whole table.
  int marked = 0;
  s.with("FLGKONTA", [&](db::WorkArea& a) {
    a.for_each([&] {
      marked += a.deleted() ? 1 : 0;
      return true;
    });
  });
  // One record is marked, yet two are still counted: the mark was kept although the pack was
  // refused.
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(s.allotment_count(), 2);
  // The next deletion with the other station gone packs both.
  other.areas.close_all();
  // Down selects the other record. Deleting it while the table is free packs it together with the
  // record marked in the failed run, leaving none.
  ASSERT_TRUE(s.run(FLGKONTA, kOpenGrid + "{Down}{Ctrl+BackSpace}chef2024J{Enter}{Enter}" + kLeave));
  EXPECT_EQ(s.allotment_count(), 0);
}

TEST(AllotmentScreen, ListPrintedToPdfReadsBack) {
  AllotmentDesk s;
  s.flight(day(2026, 7, 6), xq812(), 100, 80);
  s.allotment(day(2026, 7, 6), xq812(), "111", 10, 7);
  s.allotment(day(2026, 7, 6), xq812(), "222", 10, 10);
  db::WorkArea* a = core::open_table(s.station(), {"FLGKONTA"});
  ASSERT_NE(a, nullptr);
  // The filter on agency 111 is set on this station's open work area and the printout follows it,
  // so 222 must not appear in the text.
  a->set_filter("AGT_CODE = '111'");
  core::OutputRequest req{.KD = "N"};
  print::PrintJob job(print::Destination::Pdf);
  FLGKONTA_D(s.station(), job, req);
  // pdf_text reads the PDF back as text, so the heading, the column row and the data line can be
  // searched.
  const std::string text = testing::pdf_text(job, s.cs.hs.root.path());
  EXPECT_NE(text.find("A G E N T U R - K O N T I N G E N T E"), std::string::npos) << text;
  EXPECT_NE(text.find("AGT-CODE FLUG-NR VON NACH VIA TAG ABFLUG ANKUNFT ABFLUGDATUM KONT-G KONT-R"),
            std::string::npos);
  const std::string line = testing::line_with(text, "06.07.26");
  // The 6 July line must carry every value of agency 111's allotment, including its 10 seats and 7
  // left.
  for (const char* part : {"111", "XQ 812", "DUS", "AYT", "MO", "6.45", "10.30", "10", "7"})
    EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
  EXPECT_EQ(text.find("222"), std::string::npos);
  EXPECT_NE(text.find("Hauptstr. 1"), std::string::npos);  // letterhead on PDF whatever the answer
}

TEST(AllotmentScreen, ListPrintedOnThePrinterWholeText) {
  AllotmentDesk s;
  s.flight(day(2026, 7, 6), xq812(), 100, 80);
  s.allotment(day(2026, 7, 6), xq812(), "111", 10, 7);
  s.allotment(day(2026, 7, 6), xq812(), "222", 10, 10);
  // The printer control codes are set to visible marks, so the spooled text can be compared as a
  // whole, tags included.
  core::testing::set_marked_printer_codes(s.station().g);
  // No filter is set here, so both allotments print, 111 before 222.
  db::WorkArea* a = core::open_table(s.station(), {"FLGKONTA"});
  ASSERT_NE(a, nullptr);
  core::OutputRequest req{.KD = "N"};
  print::PrintJob job(print::Destination::Printer);
  FLGKONTA_D(s.station(), job, req);
  // With KD "N" this printer text starts with no address block before the title, while the PDF
  // above carries the letterhead.
  EXPECT_EQ(pelora::testing::spool_text(job.text()), R"(<10>





    A G E N T U R - K O N T I N G E N T E
    -------------------------------------


    AGT-CODE FLUG-NR VON NACH VIA TAG ABFLUG ANKUNFT ABFLUGDATUM KONT-G KONT-R
    -------- ------- --- ---- --- --- ------ ------- ----------- ------ ------
    111        XQ 812  DUS AYT       MO   6.45  10.30    06.07.26      10      7
    222        XQ 812  DUS AYT       MO   6.45  10.30    06.07.26      10     10
    --------------------------------------------------------------------------<10>[FF])");
}

}  // namespace
}  // namespace pelora::products
