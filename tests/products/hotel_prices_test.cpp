// The hotel price sheets: the season of a date, the season editor, the
// viewers, the printouts and the screen on an empty table.

#include "products/hotel_prices.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../masterdata/masterdata_fixture.h"
#include "flight_fixture.h"
#include "core/tables.h"
#include "platform/db/scoped_lock.h"
#include "platform/console/keys.h"
#include "products/products.h"
#include "support/spool_text.h"

namespace pelora::products {
namespace {

using masterdata::testing::add_records;
using masterdata::testing::rows_of;

using testing::d;

// A sheet: code, name and per season "field" -> number or date.
struct Sheet {
  // Code and name are written to HTL_CODE and HOTEL; add_sheets gives every sheet category 4* and
  // destination PMI whatever is set here.
  std::string code, name;
  // Field name to value, written with set_num; names are a season letter plus a column, as S_3T
  // for the three-day price of season S.
  std::map<std::string, double> numbers;
  // Field name to date, written with set_date; names are season, period and V for the first or B
  // for the last day, as A_2_V for the start of season A's second period.
  std::map<std::string, text::Date> dates;
};

// Appends one HTL_KP record per sheet in the sheet area after opening the table there; the area is
// left open on the last appended record, which is the one H_SAISON reads below.
void add_sheets(core::Station& st, const std::vector<Sheet>& sheets) {
  db::WorkArea* a = core::open_table(st, {.table = "HTL_KP", .area = kSheetArea});
  ASSERT_NE(a, nullptr);
  for (const Sheet& s : sheets) {
    // Each record is filled, committed and unlocked before the next append, so no record lock is
    // left held when the next sheet or the code under test follows.
    ASSERT_TRUE(a->append_blank());
    a->set_text("HTL_CODE", s.code);
    a->set_text("HOTEL", s.name);
    // Fixed for every sheet: the printouts expect FLUGZIEL:PMI for both H001 and H002, and the
    // viewer shows PMI at row 11, column 56.
    a->set_text("HTL_KAT", "4*");
    a->set_text("FLG_ZIEL", "PMI");
    for (const auto& [f, v] : s.numbers) a->set_num(f, v);
    for (const auto& [f, v] : s.dates) a->set_date(f, v);
    a->commit();
    a->unlock();
  }
}

// Two hotel master records for the editor's pick list; AMBAR comes first by name, so the first
// Enter in the editor picks H002 with its category 3*.
const std::vector<masterdata::testing::Fields> kHotels = {
    {{"HTL_CODE", "H001"}, {"HOTEL", "ZAFIRO"}, {"HTL_KAT", "5*"}},
    {{"HTL_CODE", "H002"}, {"HOTEL", "AMBAR"}, {"HTL_KAT", "3*"}},
};

// ---- The season of a date ----------------------------------------------------------

TEST(HotelSeason, FirstSeasonInLetterOrderWhosePeriodContainsTheDay) {
  // Indexed by season, then period: index 0 is S, 1 to 9 are A to I, and 0 to 3 are the four
  // periods. Value-initialised, so every period not set here is empty.
  SeasonPeriods p{};
  p[0][0] = {d(2026, 6, 1), d(2026, 6, 30)};   // S
  p[1][1] = {d(2026, 7, 1), d(2026, 7, 31)};   // A, period 2
  // A start without an end does not count as a period, so 1 March falls in no season below.
  p[2][3] = {d(2026, 1, 1), {}};               // B, period 4 without an end
  p[3][0] = {d(2026, 7, 15), d(2026, 8, 15)};  // C, period 1, overlaps A
  p[9][2] = {d(2026, 12, 1), d(2026, 12, 1)};  // I, one day
  // The expected letter is blank where no season covers the day, and for the empty date.
  const struct {
    text::Date day;
    char season;
  } cases[] = {
      {d(2026, 5, 31), ' '}, {d(2026, 6, 1), 'S'},  {d(2026, 6, 30), 'S'}, {d(2026, 7, 1), 'A'},
      {d(2026, 7, 20), 'A'},  // in A (period 2) and C (period 1): A comes first
      {d(2026, 8, 1), 'C'},  {d(2026, 8, 15), 'C'}, {d(2026, 8, 16), ' '},
      {d(2026, 3, 1), ' '},  // B's open-ended period holds no date
      {d(2026, 12, 1), 'I'}, {text::Date(), ' '},
  };
  // On failure the day is printed with to_dtos, so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(season_of(p, c.day), c.season) << text::to_dtos(c.day);
}

// H_SAISON takes the periods from the HTL_KP record the sheet area stands on, here the one sheet
// just appended.
TEST(HotelSeason, H_SAISONReadsTheSheetTheTableStandsOn) {
  core::testing::CoreStation cs;
  core::testing::install_sample(cs.st);
  // The same A period 2 and C period 1 as above: 20 July lies in both and gives A, 2 August lies
  // only in C, and 2 September lies in neither.
  add_sheets(cs.st, {{"H001", "ZAFIRO", {}, {{"A_2_V", d(2026, 7, 1)}, {"A_2_B", d(2026, 7, 31)},
                                             {"C_1_V", d(2026, 7, 15)}, {"C_1_B", d(2026, 8, 15)}}}});
  EXPECT_EQ(H_SAISON(cs.st, d(2026, 7, 20)), 'A');
  EXPECT_EQ(H_SAISON(cs.st, d(2026, 8, 2)), 'C');
  EXPECT_EQ(H_SAISON(cs.st, d(2026, 9, 2)), ' ');
}

// ---- The season editor --------------------------------------------------------------

// Keys of the editor's form up to the first price: board, room type,
// occupancy, destination, child reduction, option, allotment total, left.
std::string common_and_allotment(std::string_view board, std::string_view total, std::string_view left) {
  // For example common_and_allotment("HP", "120", "95") fills eight fields with HP, DZ, 2, PMI,
  // 50, 3, 120 and 95, each ended by Enter, which leaves the cursor on the three-day price.
  return std::string(board) + "{Enter}DZ{Enter}2{Enter}PMI{Enter}50{Enter}3{Enter}" + std::string(total) + "{Enter}" +
         std::string(left) + "{Enter}";
}

// A station whose console plays the given keys, with the two hotel records and HTL_KP opened in
// the sheet area; add_sheets may add sheets before run starts the editor.
struct EditorRun {
  explicit EditorRun(std::string_view keys) : cs(masterdata::testing::station(keys)) {
    add_records(cs->st, "HTL", kHotels);
    EXPECT_NE(core::open_table(cs->st, {.table = "HTL_KP", .area = kSheetArea}), nullptr);
  }
  void run() { HTL_KP_E(cs->st); }
  std::unique_ptr<core::testing::CoreStation> cs;
};

TEST(HotelSeasonEditor, NewSheetGetsOneRecordAndEachSaveWritesOnlyItsSeason) {
  // Pick AMBAR (first by name); season S: board HP, allotment 120/95, 3 days
  // 100; save and go on. Season B (preset from the sheet now): 3 days 300
  // typed, then Esc, which still leads to the save question; save and end.
  const std::string keys = "{Enter}S{Enter}" + common_and_allotment("HP", "120", "95") + "100{PgDn}W{Enter}" +
                           "B{Enter}{Down*8}300{Enter}{Esc}E{Enter}";
  // In season B, {Down*8} steps over the eight fields that common_and_allotment types, so 300
  // lands in B_3T while B's allotment stays 0.
  EditorRun r(keys);
  r.run();
  // Every key was consumed, so the editor did not stop before the last save and end.
  EXPECT_EQ(r.cs->hs.backend.keys_left(), 0u);
  const auto rows = rows_of(r.cs->st, "HTL_KP", {"HTL_CODE", "HOTEL", "HTL_KAT", "VERPF", "S_KONT_G", "S_KONT_R",
                                                 "S_3T", "B_3T", "B_KONT_G"});
  ASSERT_EQ(rows.size(), 1u);
  // Both saves wrote one record. Code, name and category 3* come from the AMBAR master record
  // rather than add_sheets, prices are stored with two decimals, and B_KONT_G is 0 because no
  // allotment was typed for B.
  EXPECT_EQ(rows[0], "H002|AMBAR|3*|HP|120|95|100.00|300.00|0");
}

TEST(HotelSeasonEditor, EditingOneSeasonKeepsTheOthersAndNoKeepsTheSheet) {
  // Prices in three seasons and a blank board, so a save of one season that touched the others
  // would show in the checks.
  const Sheet sheet{"H002", "AMBAR", {{"S_3T", 100}, {"A_3T", 200}, {"B_3T", 50}}, {}};
  {
    // "N" to the question: nothing changes.
    EditorRun r("{Enter}N{Enter}");
    // Added after the station is built but before run, so the editor finds this existing sheet.
    add_sheets(r.cs->st, {sheet});
    r.run();
    // VERPF stays blank because add_sheets never sets it.
    EXPECT_EQ(rows_of(r.cs->st, "HTL_KP", {"S_3T", "A_3T", "B_3T", "VERPF"}),
              std::vector<std::string>{"100.00|200.00|50.00|"});
  }
  {
    // "J": season B changed, S and A as they were; the letter accepts only
    // S, A to I and blank ("X" and "J" are refused).
    EditorRun r("{Enter}J{Enter}X{Enter}{BackSpace}J{Enter}{BackSpace}B{Enter}VP{Enter}{Down*7}333{PgDn}E{Enter}");
    add_sheets(r.cs->st, {sheet});
    r.run();
    EXPECT_EQ(r.cs->hs.backend.keys_left(), 0u);
    // VERPF has no season prefix, so the board typed in season B's form is stored on the sheet
    // itself, while S_3T and A_3T keep 100 and 200.
    EXPECT_EQ(rows_of(r.cs->st, "HTL_KP", {"S_3T", "A_3T", "B_3T", "VERPF"}),
              std::vector<std::string>{"100.00|200.00|333.00|VP"});
  }
}

// ---- The viewers -------------------------------------------------------------------

std::vector<Sheet> three_sheets() {
  // Each price tells sheet and season: the first digit is the sheet in code order, the last is 1
  // for S and 2 for B, so 222 on screen means H002 in season B.
  return {{"H001", "ZAFIRO", {{"S_3T", 111}, {"B_3T", 112}}, {{"B_1_V", d(2026, 7, 1)}}},
          {"H002", "AMBAR", {{"S_3T", 221}, {"B_3T", 222}}, {}},
          {"H003", "CORAL", {{"S_3T", 331}, {"B_3T", 332}}, {}}};
}

// A station with the three sheets whose sheet area is closed again, so each viewer opens HTL_KP
// itself.
struct ViewerRun {
  explicit ViewerRun(std::string_view keys) : cs(masterdata::testing::station(keys)) {
    add_sheets(cs->st, three_sheets());
    cs->st.areas.close(kSheetArea);
  }
  // Runs the keys, then F12 takes a look at the screen (the viewer puts the
  // screen back when the script runs out).
  pelora::testing::ScreenText until_out(void (*viewer)(core::Station&)) {
    // Filled by the F12 hot key, which fires after every key given to the constructor because F12
    // is typed last.
    std::optional<pelora::testing::ScreenText> seen;
    cs->hs.console.bind_hot_key(console::key::kF12, [&] { seen = cs->hs.screen(); });
    cs->hs.type("{F12}");
    // The viewer leaves only by throwing ScriptExhausted, once F12 has been read and no keys are
    // left.
    EXPECT_THROW(viewer(cs->st), console::ScriptExhausted);
    EXPECT_TRUE(seen);
    // If F12 never fired, the current screen is returned so the checks that follow still print a
    // screen to compare.
    return seen.value_or(cs->hs.screen());
  }
  std::unique_ptr<core::testing::CoreStation> cs;
};

TEST(HotelViewers, StepThroughSheetsInCodeOrderAndSeasons) {
  struct Case {
    const char* keys;
    const char* code;
    const char* price;  // 3 days, as shown
    char season;
  } cases[] = {
      {"", "H001", " 111.00", 'S'},
      {"{Up}", "H001", " 111.00", 'S'},  // stays on the first
      {"{Down}", "H002", " 221.00", 'S'},
      {"{Down*3}", "H003", " 331.00", 'S'},  // stays on the last
      {"{Ctrl+PgDn}{Ctrl+PgUp}", "H001", " 111.00", 'S'},
      {"{Down}{Esc}W{Enter}B{Enter}", "H002", " 222.00", 'B'},  // the same sheet in the new season
      {"{Down}{Esc}W{Enter}B{Enter}{Down}", "H003", " 332.00", 'B'},
  };
  // A fresh station for each case, so each key sequence starts on H001 in season S.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ViewerRun r(c.keys);
    const auto s = r.until_out(HTL_KP_X);
    // The code is at row 6, column 14; the three-day price is at row 14, column 11, seven
    // characters wide; the season letter is at row 7, column 35.
    EXPECT_EQ(s.text_at(6, 14, 4), c.code) << s.dump();
    EXPECT_EQ(s.text_at(14, 11, 7), c.price) << s.dump();
    EXPECT_EQ(s.text_at(7, 35, 1), std::string(1, c.season)) << s.dump();
  }
}

TEST(HotelViewers, EveryValueOfTheSeasonInItsPlace) {
  // Distinct values in every input of season S (A holds another that must
  // not show); code H000 comes before the viewer's other sheets.
  Sheet sheet{"H000", "ZAFIRO", {{"BEL", 2}, {"K_ER", 50}, {"OPTION", 7}, {"A_3T", 999}}, {}};
  const char* const prices[] = {"3T", "4T", "VT", "EZ_T", "ZB_T", "K_FP_T", "1W", "2W", "VW", "EZ_W", "ZB_W", "K_FP_W"};
  // The twelve columns get 101 to 112 in this order, so each cell below names its field: 101.00 at
  // 14,11 is S_3T and 112.00 at 18,40 is S_K_FP_W.
  for (int i = 0; i < 12; ++i) sheet.numbers[std::string("S_") + prices[i]] = 101 + i;
  sheet.numbers["S_KONT_G"] = 120;
  sheet.numbers["S_KONT_R"] = 95;
  // i runs from 0 to 7: the period is i/2+1, V for even i and B for odd, in month 5+i; so S_1_V is
  // 1 May, S_1_B is 1 June, up to S_4_B on 1 December.
  for (int i = 0; i < 8; ++i) sheet.dates["S_" + std::to_string(i / 2 + 1) + (i % 2 ? "_B" : "_V")] = d(2026, 5 + i, 1);
  ViewerRun r("");
  core::Station& st = r.cs->st;
  add_sheets(st, {sheet});
  {
    db::WorkArea& a = st.areas.area(kSheetArea);
    db::RecordLock lock(a);
    ASSERT_TRUE(lock);
    a.set_text("VERPF", "HP");
    a.set_text("ZIM_ART", "DZ");
    a.commit();
  }
  // Closed as in ViewerRun, so the viewer opens the table and starts on H000, the lowest code.
  st.areas.close(kSheetArea);
  const auto s = r.until_out(HTL_KP_X);
  // Row, column and expected text. Widths follow the fields, as " 2" for BEL and "DZ " for
  // ZIM_ART, and none of these cells may hold A_3T's 999.
  struct Cell {
    int row, col;
    const char* text;
  } cells[] = {
      {11, 15, "HP"},       {11, 30, "DZ "},      {11, 46, " 2"},       {11, 56, "PMI"},      {11, 74, "50"},
      {12, 9, " 7"},        {12, 29, "120"},      {12, 33, " 95"},      {14, 11, " 101.00"},  {14, 28, " 102.00"},
      {14, 48, " 103.00"},  {14, 69, " 104.00"},  {15, 13, " 105.00"},  {15, 40, " 106.00"},  {17, 11, " 107.00"},
      {17, 28, " 108.00"},  {17, 48, " 109.00"},  {17, 69, " 110.00"},  {18, 13, " 111.00"},  {18, 40, " 112.00"},
      {20, 3, "01.05.26"},  {20, 12, "01.06.26"}, {20, 22, "01.07.26"}, {20, 31, "01.08.26"}, {20, 41, "01.09.26"},
      {20, 50, "01.10.26"}, {20, 60, "01.11.26"}, {20, 69, "01.12.26"},
  };
  // Each cell is read exactly as wide as its expected text.
  for (const Cell& c : cells)
    EXPECT_EQ(s.text_at(c.row, c.col, static_cast<int>(std::string_view(c.text).size())), c.text)
        << c.row << "," << c.col << "\n" << s.dump();
}

// After the viewer, an area it found open is still open and the selected area is the one the
// caller had.
TEST(HotelViewers, CtrlF4WindowLeavesAnOpenSheetTableOpenAndTheCallersAreaSelected) {
  // {Down}{Esc}{Enter} ends the viewer, so HTL_KP_X returns instead of throwing.
  ViewerRun r("{Down}{Esc}{Enter}");
  core::Station& st = r.cs->st;
  ASSERT_NE(core::open_table(st, {.table = "HTL_KP", .area = kSheetArea}), nullptr);
  // Area 53 is the area expected to be selected after the viewer returns.
  ASSERT_NE(core::open_table(st, {.table = "HTL", .area = 53}), nullptr);
  HTL_KP_X(st);
  EXPECT_TRUE(st.areas.area(kSheetArea).used());
  EXPECT_EQ(st.areas.selected(), 53);

  // Not open before: closed again; an empty table says so.
  ViewerRun closed("{Esc}{Enter}");
  // ViewerRun closed the sheet area, so this call opens it and must close it before it returns.
  HTL_KP_X(closed.cs->st);
  EXPECT_FALSE(closed.cs->st.areas.area(kSheetArea).used());
}

TEST(HotelViewers, ListingTogglesTheDeletionMarkAndShowsIt) {
  ViewerRun r("{Down}{Del}");
  const auto s = r.until_out(HTL_KP_L);
  // Del on H002 toggles its deletion mark, shown as J at row 7, column 75.
  EXPECT_EQ(s.text_at(7, 75, 1), "J") << s.dump();
  EXPECT_SCREEN_CONTAINS(s, "[F9]:Drucken  [Entf.]:Loeschen  [Esc]:Ende");
  // rows_of lists the deleted record with a leading asterisk, and only H002 has one.
  EXPECT_EQ(rows_of(r.cs->st, "HTL_KP", {"HTL_CODE"}), (std::vector<std::string>{"H001", "*H002", "H003"}));
}

// ---- Printouts ---------------------------------------------------------------------

using testing::lines_of;

TEST(HotelPrintouts, SheetAndAllSheets) {
  core::testing::CoreStation cs;
  core::testing::install_sample(cs.st);
  // German texts, as in the expected lines.
  cs.st.g.P_LANG = "DE";
  core::OutputRequest req{.KD = "N"};
  add_sheets(cs.st, {{"H001", "ZAFIRO", {{"S_3T", 111.4}, {"S_KONT_G", 120}, {"S_KONT_R", 7}, {"K_ER", 50}, {"BEL", 2}},
                      {{"S_1_V", d(2026, 6, 1)}, {"S_1_B", d(2026, 6, 30)}}},
                     {"H002", "AMBAR", {}, {}}});
  // go_top puts the area on H001, the one record HTL_KP_DX prints; HTL_KP_D below prints every
  // sheet.
  db::WorkArea& a = cs.st.areas.area(kSheetArea);
  a.go_top();
  print::PrintJob one(print::Destination::Screen);
  HTL_KP_DX(cs.st, one, req);
  const auto lines = lines_of(one.text());
  const auto has = [&](std::string_view l) {
    for (const std::string& x : lines)
      if (x == l) return true;
    return false;
  };
  // Lines are compared whole, so the spacing counts, including the hotel name running straight
  // into FLUGZIEL.
  EXPECT_TRUE(has("HOTEL-CODE:H001    HOTEL:ZAFIROFLUGZIEL:PMI")) << one.text();
  EXPECT_TRUE(has("VERPFLEGUNG:     ZIMMERART:     BELEGUNG: 2   KINDER-ERM.:50%")) << one.text();
  EXPECT_TRUE(has(std::string(121, '-')));
  // An allotment of 120 rooms prints whole.
  EXPECT_TRUE(has("S       :   111    0    0       0          0        0           0    0    0        0          0        0"
                  "         120/  7"))
      << one.text();
  // Only season S, period 1 has dates; every other period prints as a blank date with its dots.
  EXPECT_TRUE(has("SAISON S     01.06.26 30.06.26     .  .     .  .       .  .     .  .       .  .     .  .  ")) << one.text();

  print::PrintJob all(print::Destination::Screen);
  HTL_KP_D(cs.st, all, req);
  int codes = 0;
  // rfind from position 0 matches only a line that starts with the prefix; one such line per sheet
  // gives 2.
  for (const std::string& l : lines_of(all.text())) codes += l.rfind("HOTEL-CODE:", 0) == 0;
  EXPECT_EQ(codes, 2);
}

// ---- The screen ----------------------------------------------------------------------

TEST(HotelPriceScreen, StartsOnAnEmptyTableAndRefusesOnlyWhatNeedsSheets) {
  // No sheets are added; the single Enter chooses Listen, and then the screen waits for a key the
  // script no longer has.
  auto cs = masterdata::testing::station("{Enter}");  // "Listen"
  EXPECT_THROW(HTL_KP(cs->st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "[ HOTEL-KONT./PREISE ]");
  EXPECT_SCREEN_CONTAINS(cs->hs, "Liste leer ! Bitte eine Taste druecken !");
}

TEST(HotelPrintouts, WholeTextOnThePrinter) {
  core::testing::CoreStation cs;
  core::testing::install_sample(cs.st);
  cs.st.g.P_LANG = "DE";
  // Printer control codes show up as the tags in the expected text, such as <17> and [FF].
  core::testing::set_marked_printer_codes(cs.st.g);
  // With KD J, the all-sheets printout begins with the sample address block.
  core::OutputRequest req{.KD = "J"};
  add_sheets(cs.st, {{"H001", "ZAFIRO", {{"S_3T", 111.4}, {"S_KONT_G", 120}, {"S_KONT_R", 7}, {"K_ER", 50}, {"BEL", 2}},
                      {{"S_1_V", d(2026, 6, 1)}, {"S_1_B", d(2026, 6, 30)}}},
                     {"H002", "AMBAR", {}, {}}});
  print::PrintJob all(print::Destination::Printer);
  HTL_KP_D(cs.st, all, req);
  EXPECT_EQ(pelora::testing::spool_text(all.text()), R"(<W>
   </W><10>

)" + std::string(pelora::testing::kSampleAddressBlock) + R"(<10><17>



    HOTEL-CODE:H001    HOTEL:ZAFIROFLUGZIEL:PMI



    VERPFLEGUNG:     ZIMMERART:     BELEGUNG: 2   KINDER-ERM.:50%



    SAISON  :  -3T- -4T- -VT-   EZ-ZUS.   ZUS-BETT  F.K.PRS   :  -1W- -2W- -VW-    EZ-ZUS.   ZUS-BETT  F.K.PRS  :  KONT. (G/R)
    -------------------------------------------------------------------------------------------------------------------------
    S       :   111    0    0       0          0        0           0    0    0        0          0        0         120/  7
    A       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    B       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    C       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    D       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    E       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    F       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    G       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    H       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    I       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0



    SAISON S     01.06.26 30.06.26     .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON A       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON B       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON C       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON D       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON E       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON F       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON G       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON H       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON I       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |



    HOTEL-CODE:H002    HOTEL:AMBARFLUGZIEL:PMI



    VERPFLEGUNG:     ZIMMERART:     BELEGUNG: 0   KINDER-ERM.: 0%



    SAISON  :  -3T- -4T- -VT-   EZ-ZUS.   ZUS-BETT  F.K.PRS   :  -1W- -2W- -VW-    EZ-ZUS.   ZUS-BETT  F.K.PRS  :  KONT. (G/R)
    -------------------------------------------------------------------------------------------------------------------------
    S       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    A       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    B       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    C       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    D       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    E       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    F       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    G       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    H       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    I       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0



    SAISON S       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON A       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON B       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON C       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON D       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON E       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON F       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON G       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON H       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON I       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  <10>[FF])");
  db::WorkArea& a = cs.st.areas.area(kSheetArea);
  a.go_top();
  print::PrintJob one(print::Destination::Printer);
  HTL_KP_DX(cs.st, one, req);
  // A single sheet starts straight at <17>, without the opening block and address that HTL_KP_D
  // printed for the same request.
  EXPECT_EQ(pelora::testing::spool_text(one.text()), R"(<17>



    HOTEL-CODE:H001    HOTEL:ZAFIROFLUGZIEL:PMI



    VERPFLEGUNG:     ZIMMERART:     BELEGUNG: 2   KINDER-ERM.:50%



    SAISON  :  -3T- -4T- -VT-   EZ-ZUS.   ZUS-BETT  F.K.PRS   :  -1W- -2W- -VW-    EZ-ZUS.   ZUS-BETT  F.K.PRS  :  KONT. (G/R)
    -------------------------------------------------------------------------------------------------------------------------
    S       :   111    0    0       0          0        0           0    0    0        0          0        0         120/  7
    A       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    B       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    C       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    D       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    E       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    F       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    G       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    H       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0
    I       :     0    0    0       0          0        0           0    0    0        0          0        0           0/  0



    SAISON S     01.06.26 30.06.26     .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON A       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON B       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON C       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON D       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON E       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON F       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON G       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON H       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  |
    SAISON I       .  .     .  .       .  .     .  .       .  .     .  .       .  .     .  .  <10>[FF])");
}

}  // namespace
}  // namespace pelora::products
