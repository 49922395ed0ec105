// The option list and the discount list: which lines they list, the
// discount total, and the discount printout to the printer spool and PDF.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/output.h"
#include "documents/documents.h"
#include "editor_fixture.h"
#include "passengerlist/passengerlist.h"
#include "platform/sys/process.h"
#include "support/files.h"
#include "support/spool_text.h"

namespace pelora::passengerlist {
namespace {

using masterdata::testing::Fields;
using testing::EditorStation;

// Turns a date into the text form the line fields take, so the fixtures below can set option and
// booking dates relative to the station's today.
std::string dtos(text::Date d) { return text::to_dtos(d); }

// Runs `fn` with `keys` and the screen seen at the first F12.
pelora::testing::ScreenText shown(EditorStation& s, const std::string& keys, const std::function<void()>& fn) {
  // Cleared first, so a screen captured by an earlier run cannot pass for this one.
  s.seen.reset();
  s.run(keys, fn);
  // Fails the test when the keys reached no F12, i.e. the run ended before the screen meant to be
  // checked.
  EXPECT_TRUE(s.seen);
  // Falls back to the current screen so the caller's checks still run and report what is there.
  return s.seen ? *s.seen : pelora::testing::ScreenText(s.cs->hs.screen());
}

TEST(OptionList, ListsTheNextSevenDaysWithoutMarkedLines) {
  EditorStation s;
  const text::Date today = s.st().today();
  // Option dates bracket the week: today and today+7 are listed, yesterday and today+8 are not; a
  // line without an option is left out, the STORNO line is listed and the LOESCHEN line is not.
  s.add_lines({{{"NAME", "GESTERN"}, {"OPTION", dtos(today + -1)}},
               {{"NAME", "HEUTE"}, {"OPTION", dtos(today)}, {"SEX", "MR"}},
               {{"NAME", "SIEBEN"}, {"OPTION", dtos(today + 7)}, {"SEX", "MRS"}},
               {{"NAME", "ACHT"}, {"OPTION", dtos(today + 8)}},
               {{"NAME", "OHNE"}},
               {{"NAME", "STORNIERT"}, {"OPTION", dtos(today + 2)}, {"BEMERKUNG", "STORNO"}},
               {{"NAME", "MARKIERT"}, {"OPTION", dtos(today + 3)}, {"BEMERKUNG", "LOESCHEN"}}});
  // The list starts with no area open, so the checks of areas 1 and 16 afterwards show that it
  // closes what it opened.
  s.st().areas.close_all();
  const auto screen = shown(s, "{F12}{Esc}", [&] { P_OPTION(s.st()); });
  EXPECT_SCREEN_CONTAINS(screen, "[ BUCHUNGEN MIT OPTION ]");
  EXPECT_SCREEN_CONTAINS(screen, "[F6]:Pas.-Zahl  [F7]:Info  [F9]:Drucken   [Esc]:Ende");
  for (const char* listed : {"HEUTE", "SIEBEN", "STORNIERT"}) EXPECT_SCREEN_CONTAINS(screen, listed);
  for (const char* left : {"GESTERN", "ACHT", "OHNE", "MARKIERT"}) EXPECT_SCREEN_LACKS(screen, left);
  EXPECT_FALSE(s.st().areas.area(1).used());
  EXPECT_FALSE(s.st().areas.area(16).used());

  // F6 counts the listed lines (the cancelled one not).
  const auto counted = shown(s, "{F6}{F12}{Esc}{Esc}", [&] { P_OPTION(s.st()); });
  // Of the three listed lines, HEUTE and SIEBEN make the 2; the STORNO line is shown but not
  // counted.
  EXPECT_SCREEN_CONTAINS(counted, "GESAMT      :     2");
  EXPECT_SCREEN_CONTAINS(counted, "Anzahl der Buchungen:      1");
}

TEST(OptionList, F9PrintsTheListedLinesAsAPassengerList) {
  EditorStation s;
  const text::Date today = s.st().today();
  s.add_lines({{{"NAME", "HEUTE"}, {"OPTION", dtos(today)}, {"SEX", "MR"}},
               {{"NAME", "ACHT"}, {"OPTION", dtos(today + 8)}, {"SEX", "MR"}}});
  s.st().areas.close_all();
  const std::filesystem::path printer = s.cs->hs.root.path() / "drucker.txt";
  // Sends printer output to a file under the test root, where the test reads it back.
  s.st().g.P_DOSPRN = printer.string();
  // Registers the passenger list layout with default list options so F9 has a report to print
  // with.
  s.st().reports.add("PL_HR_D", [](core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
    documents::PL_HR_D(st, job, req, documents::ListPrint{});
  });
  // The same answers as the discount printout below: offered output, N, then leave; the screen
  // dump explains a failed run.
  EXPECT_TRUE(s.run("{F9}{Enter}N{Enter}{Esc}", [&] { P_OPTION(s.st()); })) << s.cs->hs.screen().dump();
  std::ifstream in(printer, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_NE(bytes.str().find("HEUTE"), std::string::npos) << bytes.str();
  // ACHT's option lies beyond the week, so F9 prints only what the list shows.
  EXPECT_EQ(bytes.str().find("ACHT"), std::string::npos) << bytes.str();
}

TEST(OptionList, NothingInTheWeekSaysSo) {
  EditorStation s;
  s.add_lines({{{"NAME", "ACHT"}, {"OPTION", dtos(s.st().today() + 8)}}});
  s.st().areas.close_all();
  // With no line in the week, the list returns false without waiting for a key and leaves its
  // message on screen.
  EXPECT_FALSE(s.run("", [&] { P_OPTION(s.st()); }));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "Kein Eintrag ! Bitte eine Taste druecken !");
}

// Lines booked today and the day before, with and without discount.
void discounted(EditorStation& s) {
  const text::Date today = s.st().today();
  // Discounts 10, 20, 5 and 7 make each total below traceable: only active lines in the range are
  // summed.
  s.add_lines({{{"NAME", "HEUTE"}, {"BCH_DAT", dtos(today)}, {"RABATT", "10"}},
               {{"NAME", "GESTERN"}, {"BCH_DAT", dtos(today + -1)}, {"RABATT", "20"}},
               {{"NAME", "OHNE"}, {"BCH_DAT", dtos(today)}},
               {{"NAME", "STORNIERT"}, {"BCH_DAT", dtos(today)}, {"RABATT", "5"}, {"BEMERKUNG", "STORNO"}},
               {{"NAME", "MARKIERT"}, {"BCH_DAT", dtos(today)}, {"RABATT", "7"}, {"BEMERKUNG", "LOESCHEN"}}});
  s.st().areas.close_all();
}

TEST(DiscountList, RangeDefaultsToTodayAndClearedListsTheYear) {
  EditorStation s;
  discounted(s);
  // Two Enters accept the offered range, which defaults to today alone.
  const auto today = shown(s, "{Enter}{Enter}{F12}{Esc}", [&] { P_RABATT(s.st()); });
  EXPECT_SCREEN_CONTAINS(today, "[ BUCHUNGEN MIT RABATT ]");
  // Only HEUTE's 10 is summed: STORNIERT's 5 is listed but not added, and MARKIERT's 7 is not
  // listed at all.
  EXPECT_SCREEN_CONTAINS(today, "RABATT (Gesamt) :   10.00");  // the cancelled line not
  for (const char* listed : {"HEUTE", "STORNIERT"}) EXPECT_SCREEN_CONTAINS(today, listed);
  for (const char* left : {"GESTERN", "OHNE", "MARKIERT"}) EXPECT_SCREEN_LACKS(today, left);

  // Ctrl+Y clears each range field; a cleared range takes the year, so yesterday's 20 joins: 10 +
  // 20 = 30.
  const auto year = shown(s, "{Ctrl+Y}{Enter}{Ctrl+Y}{Enter}{F12}{Esc}", [&] { P_RABATT(s.st()); });
  EXPECT_SCREEN_CONTAINS(year, "RABATT (Gesamt) :   30.00");
  for (const char* listed : {"HEUTE", "GESTERN", "STORNIERT"}) EXPECT_SCREEN_CONTAINS(year, listed);

  // Esc at the first range field ends the list, still returning true, and leaves area 1 closed.
  EXPECT_TRUE(s.run("{Esc}", [&] { P_RABATT(s.st()); }));  // Esc in the range: nothing listed
  EXPECT_FALSE(s.st().areas.area(1).used());
}

// Enough discounted lines for a second printed page, one of them cancelled.
void many(EditorStation& s) {
  const text::Date today = s.st().today();
  std::vector<Fields> rows;
  // 45 lines, each with 100 list price, 20 tax, 5 surcharge and 10 discount; i % 5 == 0 makes i =
  // 0, 5, ..., 40 children (9 of them), and i == 3 is the one cancelled line.
  for (int i = 0; i < 45; ++i)
    rows.push_back({{"BCH_NR", std::to_string(100 + i)},
                    {"NAME", "KUNDE" + std::to_string(i)},
                    {"VORNAME", "ANNA"},
                    {"SEX", i % 5 == 0 ? "CHD" : "MRS"},
                    {"FLG_ART", "RT"},
                    {"BCH_DAT", dtos(today)},
                    {"LST_PRS", "100"},
                    {"TAX_1", "20"},
                    {"ZUSCHLAG", "5"},
                    {"RABATT", "10"},
                    {"BEMERKUNG", i == 3 ? "STORNO" : ""},
                    {"H_FLG_CODE", "XQ"},
                    {"H_VON", "DUS"},
                    {"H_NACH", "AYT"},
                    {"H_ABFLGDAT", dtos(today + 30)},
                    {"R_VON", "AYT"},
                    {"R_NACH", "DUS"},
                    {"R_BEM", "OPEN"}});
  s.add_lines(rows);
  s.st().areas.close_all();
  // The discount printout needs its layout registered before F9 can print it.
  s.st().reports.add("RABATT_D", RABATT_D);
}

using pelora::testing::file_bytes;

TEST(DiscountList, PrintedToThePrinterSpoolWithSubtotalsPagesAndCounts) {
  EditorStation s;
  many(s);
  const std::filesystem::path printer = s.cs->hs.root.path() / "drucker.txt";
  s.st().g.P_DOSPRN = printer.string();
  // Range as offered, F9, "D" and no letterhead, leave.
  EXPECT_TRUE(s.run("{Enter}{Enter}{F9}{Enter}N{Enter}{Esc}", [&] { P_RABATT(s.st()); }))
      << s.cs->hs.screen().dump()
      << s.cs->hs.screen().dump();
  const std::string out = file_bytes(printer);
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out.find("B U C H U N G E N   M I T   R A B A T T"), std::string::npos) << out;
  // The subtotal label sits 76 blanks in, under the columns it sums, at each page foot.
  const std::string sub = std::string(76, ' ') + "ZWISCHENSUMME:";
  EXPECT_NE(out.find(sub), std::string::npos) << out;
  // 45 rows do not fit one page, so a second page number and a form feed must appear.
  EXPECT_NE(out.find("Seite:  2"), std::string::npos) << out;
  EXPECT_NE(out.find('\f'), std::string::npos);
  // 44 active lines: 4400.00 list price, 880.00 taxes, 220.00 surcharges, 440.00 discount.
  EXPECT_NE(out.find(std::string(82, ' ') + "= SUMME:   4400.00   880.00   220.00   440.00"), std::string::npos) << out;
  // Row numbers count from 1, so row 3 is i = 2, an adult (2 % 5 != 0).
  EXPECT_NE(out.find("    3 MRS KUNDE2, ANNA"), std::string::npos) << out;
  // The outbound leg comes from the H_ fields and the return leg from the R_ fields with their
  // remark.
  EXPECT_NE(out.find("XQ  DUS-AYT"), std::string::npos) << out;
  EXPECT_NE(out.find("AYT-DUS OPEN"), std::string::npos) << out;
  // Every listed line is counted, 9 children among the 45.
  EXPECT_NE(out.find("Anz.-GESAMT:           36         9         0        45"), std::string::npos) << out;
}

TEST(DiscountList, PrintedToPdf) {
  if (!sys::find_program("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
  EditorStation s;
  many(s);
  // P picks PDF output; the following Enters accept the offered answers before leaving.
  EXPECT_TRUE(s.run("{Enter}{Enter}{F9}P{Enter}{Enter}{Enter}{Esc}", [&] { P_RABATT(s.st()); }));
  const std::filesystem::path dir = s.st().paths.dir(sys::Dir::Pdf);
  std::filesystem::path pdf;
  // Either case of the extension is accepted; if several files match, the last one iterated is
  // used.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".PDF" || e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty());
  // -layout keeps the columns in line and "-" writes the text to stdout for the checks below.
  const std::vector<std::string> argv = {"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"};
  const sys::ProcessResult r = sys::run_process(argv);
  ASSERT_TRUE(r.ok()) << r.error << r.stderr_text;
  const std::string& t = r.stdout_text;
  EXPECT_NE(t.find("B U C H U N G E N"), std::string::npos) << t;  // the layout reads blanks loosely
  EXPECT_NE(t.find("KUNDE44, ANNA"), std::string::npos) << t;
  EXPECT_NE(t.find("= SUMME:"), std::string::npos) << t;
  EXPECT_NE(t.find("Anz.-GESAMT:"), std::string::npos) << t;
  EXPECT_EQ(t.find("ZWISCHENSUMME:"), std::string::npos) << t;  // pages break only on paper
}

// The printer's spool at the head, around the page break and at the end,
// with the printer codes marked.
TEST(DiscountList, HeadPageBreakAndEndOnThePrinterWholeRows) {
  EditorStation s;
  many(s);
  // Printer control codes are written in a marked form, so spool_text shows them as the tags in
  // the expected text.
  core::testing::set_marked_printer_codes(s.st().g);
  const std::filesystem::path printer = s.cs->hs.root.path() / "drucker.txt";
  s.st().g.P_DOSPRN = printer.string();
  EXPECT_TRUE(s.run("{Enter}{Enter}{F9}{Enter}N{Enter}{Esc}", [&] { P_RABATT(s.st()); }));
  const std::string out = pelora::testing::spool_text(pelora::testing::file_bytes(printer));
  // Everything before the first data row: title, the range in the head (both ends today by
  // default) and the column heads.
  EXPECT_EQ(out.substr(0, out.find("    1 ")), R"(<10>



      B U C H U N G E N   M I T   R A B A T T
      ---------------------------------------                    15.01.26

      Fuer die Buchhaltung

      <17>

          von: 15.01.26  bis: 15.01.26


NR.   N A M E            TICKET-NR.     BCH-NR.  H I N F L U G        R U E C K F L U G       BRUTTO      TAX ZUSCHLAG   RABATT K
----- --- -------------- -------------- -------- -------------------- -------------------- --------- -------- -------- -------- -
)");
  // The first page ends after row 43: rows 1-43 are i = 0..42, minus the cancelled i = 3, which
  // leaves 42 active lines, so 4200.00, 840.00, 210.00 and 420.00; page 2 repeats that subtotal
  // under its page number before the column heads.
  EXPECT_EQ(pelora::testing::lines_around(out, "[FF]", 2, 14), R"(   43 MRS KUNDE42, ANNA                      142 XQ  DUS-AYT 14.02.26     AYT-DUS OPEN        100.00    20.00     5.00    10.00  |
---------------------------------------------------------------------------------------------------------------------------------
                                                                            ZWISCHENSUMME:   4200.00   840.00   210.00   420.00[FF]









                                                                                             Seite:  2
                                                                            ZWISCHENSUMME:   4200.00   840.00   210.00   420.00

NR.   N A M E            TICKET-NR.     BCH-NR.  H I N F L U G        R U E C K F L U G       BRUTTO      TAX ZUSCHLAG   RABATT K
----- --- -------------- -------------- -------- -------------------- -------------------- --------- -------- -------- -------- -)");
  // Every line has flight kind RT and a surcharge, so RETURN and Mit Zuschl. repeat the overall
  // counts, while the other rows stay 0.
  EXPECT_EQ(pelora::testing::lines_around(out, "= SUMME:", 1, 14), R"(---------------------------------------------------------------------------------------------------------------------------------
                                                                                  = SUMME:   4400.00   880.00   220.00   440.00

                      ERW       CHD       INF   ERW+CHD
-------------------------------------------------------
Anz.-GESAMT:           36         9         0        45
RETURN (RT):           36         9         0        45
ONEWAY (OW):            0         0         0         0
ZWI.FLG (1):            0         0         0         0
ZWI.FLG (2):            0         0         0         0
Mit Zuschl.:           36         9         0        45
PTA        :            0         0         0         0
REQUEST    :            0         0         0         0
-------------------------------------------------------<10>[FF])");
}

}  // namespace
}  // namespace pelora::passengerlist
