// The airport look-ups and the itinerary blocks of the documents: which
// bookings get a common block, and the blocks as printed (golden texts).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "booking_fixture.h"
#include "core/tables.h"
#include "documents/documents.h"
#include "platform/print/print_job.h"

namespace pelora::documents {
namespace {

using masterdata::testing::add_records;
using masterdata::testing::Fields;
using testing::add_lines;
using testing::lines_of;


// Five airports that exercise the look-ups. Antalya's city is stored with two leading blanks, and
// the lookups are expected to return it trimmed. Frankfurt am Main and Frankfurt-Hahn both contain
// "Frankfurt", so a search by that city alone has to settle on one of them.
void add_airports(core::Station& st) {
  add_records(st, "FLGHAFEN",
              {{{"FH_CODE", "AYT"}, {"ORT", "  Antalya"}},
               {{"FH_CODE", "DUS"}, {"ORT", "Duesseldorf"}},
               {{"FH_CODE", "FRA"}, {"ORT", "Frankfurt am Main Flughafen"}},
               {{"FH_CODE", "HHN"}, {"ORT", "Frankfurt-Hahn"}},
               {{"FH_CODE", "IST"}, {"ORT", "Istanbul"}}});
}

// The lines of the booking in area 1, natural order, as a document's work
// copy stands when the blocks run.
void open_lines(core::Station& st) {
  // Order 0 with go_top leaves the first added line under the pointer. The comparisons and blocks
  // below expect to show that first line's data.
  db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = 1}, false);
  // A fatal assertion in a void helper returns only from the helper. The calling test goes on, so
  // a failure here shows up again as failures in the checks that follow.
  ASSERT_NE(pl, nullptr);
  pl->set_order(0);
  pl->go_top();
}

// Each argument goes through all three look-ups. FH brackets the text, FHY gives a city or the
// argument itself, and FHX gives a code or blank. A code or city search is tried, and case does
// not matter: "antalya" still finds AYT.
TEST(AirportLookups, CodesAndCities) {
  auto cs = masterdata::testing::station();
  core::Station& st = cs->st;
  add_airports(st);
  open_lines(st);
  struct Case {
    const char* arg;
    std::string fh, fhy, fhx;
  } cases[] = {
      {"AYT", "[ Antalya ]", "Antalya", "AYT"},
      {" AYT ", "[ Antalya ]", "Antalya", "AYT"},
      {"XYZ", "[ XYZ ]", "XYZ", "XYZ"},    // unknown code; three characters are a code for FHX
      {"AY", "[ AY ]", "AY", "AY"},        // a part of a code finds nothing
      {"", "[  ]", "", ""},                // blank code: nothing is looked up
      {"antalya", "[ antalya ]", "antalya", "AYT"},
      {"FRANKFURT AM MAIN", "[ FRANKFURT AM MAIN ]", "FRANKFURT AM MAIN", "FRA"},
      // Only the first 16 characters count: "frankfurt am mai".
      {"Frankfurt am Maixxx", "[ Frankfurt am Maixxx ]", "Frankfurt am Maixxx", "FRA"},
      {"Frankfurt", "[ Frankfurt ]", "Frankfurt", "FRA"},  // the first in code order
      {"Hahn", "[ Hahn ]", "Hahn", "HHN"},
      {"Berlin", "[ Berlin ]", "Berlin", ""},
      {"Antalya' .or. .t.", "[ Antalya' .or. .t. ]", "Antalya' .or. .t.", ""},  // a value, never an expression
  };
  // The lookups switch to the airport table's area. Checking the selection after every case shows
  // each call hands area 1 back to the caller.
  for (const Case& c : cases) {
    EXPECT_EQ(FH(st, c.arg), c.fh) << c.arg;
    EXPECT_EQ(FHY(st, c.arg), c.fhy) << c.arg;
    EXPECT_EQ(FHX(st, c.arg), c.fhx) << c.arg;
    EXPECT_EQ(st.areas.selected(), 1) << "the caller's area is selected again";
  }
  // The airport table is left open in area 56 after the lookups rather than being closed again.
  EXPECT_TRUE(st.areas.area(56).used()) << "the airport table stays open";
}

// With the airport file deleted, a code still stands in as its own bracketed text and its own
// city. A city name then has no code to map to, so FHX gives blank.
TEST(AirportLookups, WithoutTheAirportTableTheCodeStandsIn) {
  auto cs = masterdata::testing::station("{Enter}{Enter}{Enter}");
  core::Station& st = cs->st;
  // The file is removed before open_lines, so only the lines table is open when the lookups run.
  std::filesystem::remove(st.data_dir() / "FLGHAFEN.DBF");
  open_lines(st);
  // The trailing blank of "AYT " is trimmed before bracketing, the same as with the airport table
  // present.
  EXPECT_EQ(FH(st, "AYT "), "[ AYT ]");
  EXPECT_EQ(FHY(st, "AYT"), "AYT");
  EXPECT_EQ(FHX(st, "Antalya"), "");
  EXPECT_EQ(st.areas.selected(), 1);
}

// Times are stored as hours with minutes after the point. 8.3 reads as 8 h 30 min and prints
// "08.30". 12.05 keeps its two minute digits, and 0 prints "00.00".
TEST(ItineraryBlocks, TimesHaveFiveCharactersAndALeadingZero) {
  const std::pair<double, const char*> cases[] = {{8.3, "08.30"}, {9.3, "09.30"}, {0, "00.00"},
                                                  {22.4, "22.40"}, {1.15, "01.15"}, {12.05, "12.05"}};
  for (const auto& [t, want] : cases) EXPECT_EQ(time_text(t), want) << t;
}

// A booking of the two lines `a` and `b` (each on top of a common line).
Fields flights() {
  // One line with a dated outbound (H_) and return (R_) flight and one hotel. The return leaves at
  // 22.4 and lands at 1.15, which gives the overnight case whose arrival the common block prints
  // as "01.15+".
  return {{"BCH_NR", "5"},          {"H_FLG_CODE", "XQ"},      {"H_FLG_NR", "0140"},     {"H_VON", "DUS"},
          {"H_NACH", "AYT"},        {"H_ABFLGDAT", "20260601"}, {"H_FLG_TAG", "MO"},     {"H_ABFLUG", "8.3"},
          {"H_ANKUNFT", "12.45"},   {"H_FG", "20"},            {"R_FLG_CODE", "XQ"},     {"R_FLG_NR", "0141"},
          {"R_VON", "AYT"},         {"R_NACH", "DUS"},         {"R_ABFLGDAT", "20260615"}, {"R_FLG_TAG", "MO"},
          {"R_ABFLUG", "22.4"},     {"R_ANKUNFT", "1.15"},     {"R_FG", "20"},           {"HTL_CODE", "H1"},
          {"HOTEL", "SUNSET BEACH"}, {"HTL_VON", "20260601"},   {"HTL_BIS", "20260615"},  {"ZIM_ART", "DZ"}};
}
using testing::with;

// FLG_GL_VE and HTL_GL_VE say whether all lines share one flight or hotel block. The first
// intermediate leg (S_) is compared, the second (T_) is not. The room type and first hotel are
// compared, HOTEL_2 is not. With no line at all, both are true.
TEST(ItineraryBlocks, CommonBlockOrOneLinePerPassenger) {
  struct Case {
    const char* what;
    std::vector<Fields> lines;
    bool v_flg, v_htl;
  } cases[] = {
      {"no line", {}, true, true},
      {"one line", {flights()}, true, true},
      {"same flights, different rooms", {flights(), with(flights(), {{"ZIM_ART", "EZ"}})}, true, false},
      {"only the second intermediate leg differs",
       {with(flights(), {{"T_FLG_CODE", "TK"}}), with(flights(), {{"T_FLG_CODE", "PC"}})}, true, true},
      {"the first intermediate leg differs",
       {flights(), with(flights(), {{"S_ABFLGDAT", "20260603"}})}, false, true},
      {"another return flight", {flights(), flights(), with(flights(), {{"R_FLG_NR", "0143"}})}, false, true},
      {"another hotel", {flights(), with(flights(), {{"HOTEL", "PALM"}})}, true, false},
      {"the second hotel is not compared", {flights(), with(flights(), {{"HOTEL_2", "PALM"}})}, true, true},
  };
  // Each case gets a fresh station, so lines of one case do not carry over into the next
  // comparison.
  for (const Case& c : cases) {
    auto cs = masterdata::testing::station();
    core::Station& st = cs->st;
    add_lines(st, c.lines);
    open_lines(st);
    EXPECT_EQ(FLG_GL_VE(st), c.v_flg) << c.what;
    EXPECT_EQ(HTL_GL_VE(st), c.v_htl) << c.what;
  }
}

// Prints `block` over the booking's lines into a job in memory.
template <class Block>
std::vector<std::string> printed(core::Station& st, const std::vector<Fields>& lines, Block block,
                                 print::Destination d = print::Destination::Screen) {
  // The lines are written first and then reopened in natural order, the state the block functions
  // expect. The job's text is split into lines for an exact golden comparison.
  add_lines(st, lines);
  open_lines(st);
  print::PrintJob job(d);
  block(job);
  return lines_of(job.text());
}

// Two lines that differ only in the second intermediate leg's flight number still share one block.
// That block prints the first line's TK 1990 leg.
TEST(ItineraryBlocks, CommonFlightBlock) {
  // The second line differs only in its second intermediate leg: the block
  // shows the first line's.
  const Fields first = with(flights(), {{"T_FLG_CODE", "TK"}, {"T_FLG_NR", "1990"}, {"T_VON", "AYT"},
                                        {"T_NACH", "IST"}, {"T_ABFLGDAT", "20260610"}, {"T_FLG_TAG", "MI"},
                                        {"T_ABFLUG", "9.05"}, {"T_ANKUNFT", "10.3"}});
  const Fields second = with(first, {{"T_FLG_NR", "2000"}});
  auto cs = masterdata::testing::station();
  core::Station& st = cs->st;
  add_airports(st);
  // ASSERT_TRUE inside the lambda returns only from the lambda. If it fails, the golden comparison
  // below also fails, since nothing was printed.
  const auto out = printed(st, {first, second}, [&](print::PrintJob& job) {
    ASSERT_TRUE(FLG_GL_VE(st));
    FLG_GL(st, job, 'P');
  });
  // The golden text starts with two blank lines. Free baggage appears only on rows whose leg
  // carries it: 20 kg on the outbound and return, none on the TK leg. 10.3 prints as "10.30".
  const std::vector<std::string> want = {
      "",
      "",
      "FLUG-NR.  VON NACH VIA  ABFLUGDATUM  ABFLUG ANKUNFT  FREIGEPAECK",
      "--------  --- ---- ---  -----------  ------ -------  -----------",
      "XQ  0140  DUS  AYT      01.06.26 MO   08.30   12.45     20 kg",
      "TK  1990  AYT  IST      10.06.26 MI   09.05   10.30",
      "XQ  0141  AYT  DUS      15.06.26 MO   22.40   01.15+    20 kg",
      "---------------------------------------------------------------",
  };
  EXPECT_EQ(out, want);
}

// An outbound without a date prints as "V O I D". An undated return marked OPEN keeps its carrier
// and route but not its number. Kind 'B' switches to the rail header and drops the baggage column,
// and the rail times 7 and 9.5 print as "07.00" and "09.50".
TEST(ItineraryBlocks, CommonFlightBlockOpenVoidRailAndAirportNames) {
  struct Case {
    const char* what;
    Fields line;
    char kind;
    bool names;
    std::vector<std::string> want;
  } cases[] = {
      {"open return, no outbound",
       with(flights(), {{"H_ABFLGDAT", ""}, {"R_ABFLGDAT", ""}, {"R_BEM", "OPEN"}}),
       'C',
       false,
       {"", "", "FLUG-NR.  VON NACH VIA  ABFLUGDATUM  ABFLUG ANKUNFT  FREIGEPAECK",
        "--------  --- ---- ---  -----------  ------ -------  -----------", "                         V O I D",
        "XQ        AYT  DUS       O P E N", "---------------------------------------------------------------"}},
      {"rail",
       with(flights(), {{"H_FG", ""}, {"R_FG", ""}, {"R_ABFLUG", "7"}, {"R_ANKUNFT", "9.5"}}),
       'B',
       false,
       {"", "", "ZUG-NR.   VON NACH VIA  ABFAHRTDAT.  ABFRT. ANKUNFT",
        "--------  --- ---- ---  -----------  ------ -------",
        "XQ  0140  DUS  AYT      01.06.26 MO   08.30   12.45", "XQ  0141  AYT  DUS      15.06.26 MO   07.00   09.50",
        "---------------------------------------------------"}},
      {"airport names: a dated outbound via Istanbul, an open return",
       with(flights(), {{"H_VIA", "IST"}, {"R_ABFLGDAT", ""}, {"R_BEM", "OPEN"}}),
       'C',
       true,
       {"", "", "FLUG-NR.  VON NACH VIA  ABFLUGDATUM  ABFLUG ANKUNFT  FREIGEPAECK",
        "--------  --- ---- ---  -----------  ------ -------  -----------",
        "XQ  0140  DUS  AYT IST  01.06.26 MO   08.30   12.45     20 kg", "          Duesseldorf => Antalya   Istanbul",
        "XQ        AYT  DUS       O P E N", "          Antalya => Duesseldorf",
        "---------------------------------------------------------------"}},
  };
  for (const Case& c : cases) {
    auto cs = masterdata::testing::station();
    core::Station& st = cs->st;
    add_airports(st);
    // With the setting on, each printed leg is followed by a row of airport names. A via airport's
    // name is appended after the destination.
    st.settings.put(kAirportNamesInItineraries, c.names);
    EXPECT_EQ(printed(st, {c.line}, [&](print::PrintJob& job) { FLG_GL(st, job, c.kind); }), c.want) << c.what;
  }
}

// FLG_VE prints two legs per row, outbound with return and then the intermediate legs in pairs.
// The left margin depends on the destination: 16 blanks for the printer and 3 for email.
// Afterwards the job's margin is 6 for the printer and 0 for email.
TEST(ItineraryBlocks, LegsOfOneLineTwoPerRow) {
  // Outbound dated, return open, intermediate leg 1 dated, leg 4 without
  // leg 3: it starts a row of its own instead of printing over leg 2's row.
  const Fields line =
      with(flights(), {{"R_ABFLGDAT", ""}, {"R_BEM", "OPEN"}, {"S_FLG_CODE", "TK"}, {"S_FLG_NR", "1990"},
                       {"S_VON", "AYT"}, {"S_NACH", "IST"}, {"S_ABFLGDAT", "20260610"}, {"S_FLG_TAG", "MI"},
                       {"S_ABFLUG", "9.05"}, {"V_FLG_CODE", "PC"}, {"V_FLG_NR", "0007"}, {"V_VON", "IST"},
                       {"V_NACH", "DUS"}, {"V_ABFLGDAT", "20260612"}, {"V_FLG_TAG", "FR"}, {"V_ABFLUG", "18"}});
  struct Case {
    print::Destination dest;
    std::string margin;
    int margin_after;
  } cases[] = {{print::Destination::Printer, std::string(16, ' '), 6}, {print::Destination::Email, "   ", 0}};
  for (const Case& c : cases) {
    auto cs = masterdata::testing::station();
    core::Station& st = cs->st;
    int after = -1;
    const auto out = printed(
        st, {line},
        [&](print::PrintJob& job) {
          FLG_VE(st, job);
          // The margin is read inside the block, so it reflects what FLG_VE left behind before the
          // job ends.
          after = job.margin();
        },
        c.dest);
    const std::string m = c.margin;
    const std::vector<std::string> want = {
        "",
        m + "HINFLUG  : XQ  0140  DUS-AYT  01.06.26 MO  08.30   RUECKFLUG : O P E N  AYT-DUS",
        m + "ZWI-FLG-1: TK  1990  AYT-IST  10.06.26 MI  09.05",
        m + std::string(51, ' ') + "ZWI-FLG-4: PC  0007  IST-DUS  12.06.26 FR  18.00",
    };
    EXPECT_EQ(out, want);
    EXPECT_EQ(after, c.margin_after);
  }
  // Neither outbound nor return: both void.
  auto cs = masterdata::testing::station();
  core::Station& st = cs->st;
  // A line with only a booking number has neither outbound nor return date, so both print void.
  // The PDF destination gets the same 16-blank margin as the printer.
  const auto out = printed(st, {{{"BCH_NR", "1"}}}, [&](print::PrintJob& job) { FLG_VE(st, job); },
                           print::Destination::Pdf);
  EXPECT_EQ(out, (std::vector<std::string>{"", std::string(16, ' ') + "HINFLUG  : V O I D" + std::string(33, ' ') +
                                                   "RUECKFLUG : V O I D"}));
}

// The hotel block prints the first hotel with room type, board, extra bed, extras and remark. It
// then prints a blank row and the second hotel. The expected rows show both extra-service texts
// cut short, and the second hotel's room row has a different label and no extra-bed field.
TEST(ItineraryBlocks, CommonHotelBlock) {
  const Fields line = with(flights(), {{"VERPF", "HP"},
                                       {"ZUS_BETT", "1"},
                                       {"HTL_ZUSX", "Meerblick und Fruehstueck am Pool"},
                                       {"HTL_BEM", "Ankunft spaet"},
                                       {"HOTEL_2", "PALM GARDEN"},
                                       {"HTL_VON_2", "20260608"},
                                       {"HTL_BIS_2", "20260615"},
                                       {"ZIM_ART_2", "EZ"},
                                       {"VERPF_2", "AI"},
                                       {"HTL2_ZUSX", "Transfer zum Flughafen mit Reiseleitung"}});
  auto cs = masterdata::testing::station();
  core::Station& st = cs->st;
  const auto out = printed(st, {line}, [&](print::PrintJob& job) { HTL_GL(st, job); });
  const std::vector<std::string> want = {
      "",
      "",
      "UNTERKUNFT:01.06.26-15.06.26    HOTEL:SUNSET BEACH",
      "ZIMMER-ART:DZ   VERPFLEGUNG:HP  ZUS.BETT:1  SONDERLEISTUNGEN:Meerblick",
      "BEMERKUNG:Ankunft spaet",
      "",
      "UNTERKUNFT:08.06.26-15.06.26    HOTEL:PALM GARDEN",
      "ZIMMERART:EZ    VERPFLEGUNG:AI  SONDERLEISTUNGEN:Transfer zum Flugh",
  };
  EXPECT_EQ(out, want);
}

}  // namespace
}  // namespace pelora::documents
