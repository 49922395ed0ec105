// The dated-flight screen "Fluege (Einzeln)" driven by keys: the filter,
// the deletion mark with and without the sold-out setting, the seat total,
// the time change carried to the passengers and the first allotment, F10
// and Shift+F10 over the filtered flights, the removal count, and the list
// printed to PDF.
#include "products/dated_flight_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/form_vars.h"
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
using testing::xq813;

// "Listen/Aendern", then the filter box left with its seven fields empty.
const std::string kOpenDatedGrid = "{Enter}{Enter*7}";
using testing::kLeave;
using testing::right;

// Flight PC 1012 from DUS to AYT with an empty last field. It falls outside every XQ filter below.
const FlightId kPc{"PC", "1012", "DUS", "AYT", ""};

// XQ 812 on the Mondays 6, 13 and 20 July, XQ 813 back on 13 July and
// PC 1012 on Wednesday 8 July.
void five_flights(FlightDesk& s) {
  s.flight(day(2026, 7, 6), xq812(), 100, 100);
  s.flight(day(2026, 7, 13), xq812(), 100, 100);
  s.flight(day(2026, 7, 20), xq812(), 100, 100);
  s.flight(day(2026, 7, 13), xq813(), 100, 100);
  s.flight(day(2026, 7, 8), kPc, 100, 100);
}

TEST(DatedFlightScreen, FilterShowsTheFlightsOfEveryFilledValue) {
  FlightDesk s;
  five_flights(s);
  struct Case {
    const char* what;
    std::function<void(DatedFlightVars&)> fill;
    int shown;
  };
  // Expected counts traced against five_flights. From 8 to 13 July: PC and both 13 July flights,
  // giving 3. From 13 July on: both 13 July flights and 20 July, giving 3. From AYT: only XQ 813.
  // Wednesday: only PC. To AYT on Monday: the three XQ 812 flights, since PC flies on a Wednesday.
  const std::vector<Case> cases = {
      {"nothing", [](DatedFlightVars&) {}, 5},
      {"date range", [](DatedFlightVars& x) {
         x.X_DAT_VON = day(2026, 7, 8);
         x.X_DAT_BIS = day(2026, 7, 13);
       }, 3},
      {"from a date on", [](DatedFlightVars& x) { x.X_DAT_VON = day(2026, 7, 13); }, 3},
      {"airline", [](DatedFlightVars& x) { x.X_FLG_CODE = "PC "; }, 1},
      {"airline and number", [](DatedFlightVars& x) {
         x.X_FLG_CODE = "XQ ";
         x.X_FLG_NR = "812 ";
       }, 3},
      {"route", [](DatedFlightVars& x) { x.X_VON = "AYT"; }, 1},
      {"weekday", [](DatedFlightVars& x) { x.X_FLG_TAG = "MI"; }, 1},
      {"to and weekday", [](DatedFlightVars& x) {
         x.X_NACH = "AYT";
         x.X_FLG_TAG = "MO";
       }, 3},
      {"a quote typed stays a value", [](DatedFlightVars& x) { x.X_FLG_CODE = "X\" "; }, 0},
  };
  db::WorkArea* a = core::open_table(s.station(), {"FLGKONT"});
  ASSERT_NE(a, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DatedFlightVars x;
    c.fill(x);
    core::VarList vars = core::vars_of(x);
    // A fresh filter scope is built for every case from the station's variables and this case's
    // fields.
    core::FilterScope filter(*a, s.station().vars, vars);
    filter.set(dated_flight_filter(x));
    int n = 0;
    // Counts the records the filter lets through.
    a->for_each([&] {
      ++n;
      return true;
    });
    EXPECT_EQ(n, c.shown);
  }
}

TEST(DatedFlightScreen, DelMarksOnlySoldOutFlightsWithTheSettingAndAlwaysRecalls) {
  FlightDesk s;
  s.flight(day(2026, 7, 6), xq812(), 100, 3);
  s.flight(day(2026, 7, 13), xq812(), 100, 0);
  s.station().settings.put(kSoldOutOnly, true);
  // With the setting on, Del marks 13 July (0 left) but not 6 July (3 left).
  ASSERT_TRUE(s.run(FLGKONT, kOpenDatedGrid + "{Del}{Down}{Del}" + kLeave));
  EXPECT_FALSE(s.marked(day(2026, 7, 6), xq812()));  // 3 left
  EXPECT_TRUE(s.marked(day(2026, 7, 13), xq812()));  // 0 left
  // Without the setting the flight with seats left is marked; with it,
  // both marks are recalled.
  s.station().settings.put(kSoldOutOnly, false);
  // With the setting off, Del on the first row marks 6 July despite its 3 seats left.
  ASSERT_TRUE(s.run(FLGKONT, kOpenDatedGrid + "{Del}" + kLeave));
  EXPECT_TRUE(s.marked(day(2026, 7, 6), xq812()));
  s.station().settings.put(kSoldOutOnly, true);
  // With the setting on again, Del on both marked flights removes both marks. The setting limits
  // only marking, not recall.
  ASSERT_TRUE(s.run(FLGKONT, kOpenDatedGrid + "{Del}{Down}{Del}" + kLeave));
  EXPECT_FALSE(s.marked(day(2026, 7, 6), xq812()));
  EXPECT_FALSE(s.marked(day(2026, 7, 13), xq812()));
}

TEST(DatedFlightScreen, SeatTotalKeepsTheSeatsAlreadyUsed) {
  struct Case {
    const char* typed;
    Counters after;
  };
  // Seats used are 100 minus 12, which is 88, and stay used. A total of 110 leaves 22, 90 leaves
  // 2, and 80 leaves -8, which is stored without refusal.
  for (const Case& c : {Case{"110", {110, 22}}, Case{"90", {90, 2}}, Case{"80", {80, -8}}}) {
    SCOPED_TRACE(c.typed);
    FlightDesk s;
    s.flight(day(2026, 7, 6), xq812(), 100, 12);
    // right(9) reaches the seat total column, and Enter opens it for the typed value.
    ASSERT_TRUE(s.run(FLGKONT, kOpenDatedGrid + right(9) + "{Enter}" + c.typed + "{Enter}" + kLeave));
    EXPECT_EQ(s.flight_counters(day(2026, 7, 6), xq812()), c.after);
  }
  // Without the flights right nothing changes.
  FlightDesk s;
  s.flight(day(2026, 7, 6), xq812(), 100, 12);
  // With P_B4 cleared, the typed 110 is ignored and the flight keeps 100 and 12.
  s.station().g.P_B4 = false;
  ASSERT_TRUE(s.run(FLGKONT, kOpenDatedGrid + right(9) + "{Enter}110{Enter}" + kLeave));
  EXPECT_EQ(s.flight_counters(day(2026, 7, 6), xq812()), (Counters{100, 12}));
}

TEST(DatedFlightScreen, TimeChangeReachesLinesOfEveryStatusAndTheFirstAllotmentOnly) {
  FlightDesk s;
  const text::Date mon = day(2026, 7, 6);
  s.flight(mon, xq812(), 100, 90);
  s.flight(day(2026, 7, 13), xq812(), 100, 100);
  s.flight(day(2026, 7, 1), xq813(), 100, 100);
  // Three lines on 6 July in three statuses, plus one on 13 July that must keep its time.
  const std::uint32_t active = s.pax("AKTIV", {mon, xq812()});
  const std::uint32_t storno = s.pax("STORNO", {mon, xq812()}, {}, "STORNO");
  const std::uint32_t purge = s.pax("LOESCHEN", {mon, xq812()}, {}, "LOESCHEN");
  const std::uint32_t other_day = s.pax("ANDERER", {day(2026, 7, 13), xq812()});
  // A return leg on the flight (the outbound leg elsewhere).
  const std::uint32_t back = s.pax("RUECK", {day(2026, 7, 1), xq813()}, {mon, xq812()});
  // BBB is written first and AAA second, yet only AAA gets the new time. The first allotment is
  // therefore the first in key order, not in entry order.
  s.allotment(mon, xq812(), "BBB", 5, 5);
  s.allotment(mon, xq812(), "AAA", 5, 5);

  // In key order 1 July (XQ 813) comes first.
  ASSERT_TRUE(s.run(FLGKONT, kOpenDatedGrid + "{Down}" + right(7) + "{Enter}8.15{Enter}12.05{Enter}" + kLeave));
  // Every status on 6 July takes 8.15 and 12.05 in its H_ fields, cancelled and purge lines
  // included.
  for (std::uint32_t r : {active, storno, purge}) {
    EXPECT_DOUBLE_EQ(s.line_num(r, "H_ABFLUG"), 8.15) << r;
    EXPECT_DOUBLE_EQ(s.line_num(r, "H_ANKUNFT"), 12.05) << r;
  }
  EXPECT_DOUBLE_EQ(s.line_num(other_day, "H_ABFLUG"), 6.45);
  // The return-leg line changes only in its R_ fields. Its H_ fields belong to 1 July XQ 813 and
  // keep 6.45.
  EXPECT_DOUBLE_EQ(s.line_num(back, "H_ABFLUG"), 6.45);
  EXPECT_DOUBLE_EQ(s.line_num(back, "R_ABFLUG"), 8.15);
  EXPECT_DOUBLE_EQ(s.line_num(back, "R_ANKUNFT"), 12.05);
  // The time is stored as text padded to the field width, so 8.15 reads back as " 8.15". 13 July
  // keeps " 6.45".
  EXPECT_EQ(s.field_of("FLGKONT", flight_key(mon, xq812()), "ABFLUG"), " 8.15");
  EXPECT_EQ(s.field_of("FLGKONT", flight_key(day(2026, 7, 13), xq812()), "ABFLUG"), " 6.45");
  EXPECT_EQ(s.field_of("FLGKONTA", allotment_key(mon, xq812(), "AAA"), "ABFLUG"), " 8.15");
  EXPECT_EQ(s.field_of("FLGKONTA", allotment_key(mon, xq812(), "BBB"), "ABFLUG"), " 6.45");
}

TEST(DatedFlightScreen, F10AndShiftF10WorkOnTheFilteredFlightsOnly) {
  FlightDesk s;
  five_flights(s);
  // Filter on airline XQ and number 812.
  const std::string xq_grid = "{Enter}{Enter}{Enter}XQ{Enter}812{Enter}{Enter}{Enter}{Enter}";
  // F10 followed by J and two Enters answers the prompts. Only the three XQ 812 flights inside the
  // filter get marked.
  ASSERT_TRUE(s.run(FLGKONT, xq_grid + "{F10}J{Enter}{Enter}" + kLeave));
  for (int d : {6, 13, 20}) EXPECT_TRUE(s.marked(day(2026, 7, d), xq812())) << d;
  EXPECT_FALSE(s.marked(day(2026, 7, 13), xq813()));
  EXPECT_FALSE(s.marked(day(2026, 7, 8), kPc));
  // PC marked by hand; the recall over XQ 812 leaves it marked.
  ASSERT_TRUE(s.run(FLGKONT, "{Enter}{Enter}{Enter}PC{Enter}{Enter*4}{Del}" + kLeave));
  // Shift+F10 recalls marks only inside the filter, so PC keeps the mark set by hand.
  ASSERT_TRUE(s.run(FLGKONT, xq_grid + "{Shift+F10}J{Enter}{Enter}" + kLeave));
  for (int d : {6, 13, 20}) EXPECT_FALSE(s.marked(day(2026, 7, d), xq812())) << d;
  EXPECT_TRUE(s.marked(day(2026, 7, 8), kPc));
  // Without supervisor rights F10 does nothing.
  s.station().g.P_B20 = false;
  ASSERT_TRUE(s.run(FLGKONT, xq_grid + "{F10}" + kLeave));
  // 6 July stays unmarked from the recall above, so this F10 marked nothing.
  EXPECT_FALSE(s.marked(day(2026, 7, 6), xq812()));
}

TEST(DatedFlightScreen, RemovalSaysHowManyFlightsGoAndHowManyAreInUse) {
  FlightDesk s;
  five_flights(s);
  s.pax("AKTIV", {day(2026, 7, 6), xq812()});
  s.pax("STORNO", {day(2026, 7, 20), xq812()}, {}, "STORNO");
  // 6 July XQ 812 has an active passenger, 20 July XQ 812 only a cancelled one, and 13 July XQ 813
  // an allotment.
  s.allotment(day(2026, 7, 13), xq813(), "AAA", 5, 5);
  // Mark 6 July (a passenger), 20 July (only a cancelled one) and XQ 813
  // (an allotment).
  // In key order: 6.7 XQ 812, 8.7 PC, 13.7 XQ 812, 13.7 XQ 813, 20.7 XQ 812;
  // all but 13.7 XQ 812 are marked.
  ASSERT_TRUE(s.run(FLGKONT, kOpenDatedGrid + "{Del}{Down}{Del}{Down*2}{Del}{Down}{Del}" + kLeave));
  EXPECT_TRUE(s.marked(day(2026, 7, 6), xq812()));
  EXPECT_TRUE(s.marked(day(2026, 7, 13), xq813()));
  // "Loeschen": the count, then the question.
  EXPECT_FALSE(s.run(FLGKONT, "{Right*2}{Enter}"));
  // Four flights are marked, but only 6 July and XQ 813 count as in use: a cancelled passenger
  // does not make 20 July count.
  EXPECT_SCREEN_CONTAINS(s.cs.hs, "4 Flug/Fluege markiert, davon 2 mit Passagieren oder Agenturkontingenten !");
  // "N" keeps them; "J" packs them away.
  ASSERT_TRUE(s.run(FLGKONT, "{Right*2}{Enter}{Enter}N{Enter}{Esc}"));
  EXPECT_EQ(s.flight_counters(day(2026, 7, 6), xq812()), (Counters{100, 100}));
  // "J" removes all four marked flights, those in use included. 6 July has no record left, and
  // only the unmarked 13 July XQ 812 remains.
  ASSERT_TRUE(s.run(FLGKONT, "{Right*2}{Enter}{Enter}J{Enter}{Enter}{Esc}"));
  EXPECT_EQ(s.flight_counters(day(2026, 7, 6), xq812()), Counters{});
  EXPECT_EQ(s.flight_counters(day(2026, 7, 13), xq812()), (Counters{100, 100}));
  int left = 0;
  s.with("FLGKONT", [&](db::WorkArea& a) { left = static_cast<int>(a.lastrec()); });
  EXPECT_EQ(left, 1);
}

TEST(DatedFlightScreen, ListPrintedToPdfReadsBack) {
  FlightDesk s;
  five_flights(s);
  db::WorkArea* a = core::open_table(s.station(), {"FLGKONT"});
  ASSERT_NE(a, nullptr);
  // The filter on airline XQ keeps PC 1012 out of the printout, and the default OutputRequest
  // still prints the letterhead.
  a->set_filter("FLG_CODE = 'XQ'");
  print::PrintJob job(print::Destination::Pdf);
  core::OutputRequest req;
  FLGKONT_D(s.station(), job, req);
  const std::string text = testing::pdf_text(job, s.cs.hs.root.path());
  // pdftotext gives the title's double blank as one.
  EXPECT_NE(text.find("F L U G - K O N T I N G E N T E [Fluege (Einzeln)]"), std::string::npos) << text;
  EXPECT_NE(text.find("FLUG-NR VON NACH VIA FLUGTAG ABFLUG ANKUNFT ABFLUGDATUM KONT-G KONT-R"),
            std::string::npos);
  const std::string line = testing::line_with(text, "06.07.26");
  // Values of the 6 July XQ 812 row; 100 is both its seat total and its seats left.
  for (const char* part : {"XQ 812", "DUS", "AYT", "MO", "6.45", "10.30", "100"})
    EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
  EXPECT_EQ(text.find("PC 1012"), std::string::npos);
  EXPECT_NE(text.find("Hauptstr. 1"), std::string::npos);  // the letterhead always
}

TEST(DatedFlightScreen, ListPrintedOnThePrinterWholeText) {
  FlightDesk s;
  five_flights(s);
  core::testing::set_marked_printer_codes(s.station().g);
  db::WorkArea* a = core::open_table(s.station(), {"FLGKONT"});
  ASSERT_NE(a, nullptr);
  a->set_filter("FLG_CODE = 'XQ'");
  print::PrintJob job(print::Destination::Printer);
  // This list uses the same KD "N" as the allotment printout, yet it starts with the address
  // block. Only the four XQ flights print, in key order.
  core::OutputRequest req{.KD = "N"};
  FLGKONT_D(s.station(), job, req);
  EXPECT_EQ(pelora::testing::spool_text(job.text()), R"(<W>
   </W><10>

)" + std::string(pelora::testing::kSampleAddressBlock) + R"(<10><10>





    F L U G - K O N T I N G E N T E  [Fluege (Einzeln)]
    ---------------------------------------------------


    FLUG-NR VON NACH VIA FLUGTAG ABFLUG ANKUNFT ABFLUGDATUM KONT-G KONT-R
    ------- --- ---- --- ------- ------ ------- ----------- ------ ------
    XQ 812  DUS AYT         MO     6.45  10.30    06.07.26     100    100
    XQ 812  DUS AYT         MO     6.45  10.30    13.07.26     100    100
    XQ 813  AYT DUS         MO     6.45  10.30    13.07.26     100    100
    XQ 812  DUS AYT         MO     6.45  10.30    20.07.26     100    100
    ---------------------------------------------------------------------<10>[FF])");
}

}  // namespace
}  // namespace pelora::products
