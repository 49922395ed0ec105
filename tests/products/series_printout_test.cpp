/*
 * Tests the flight-series printout FLGKONTGD through PrintStation, which installs sample data,
 * opens FLGKONTG and FLGKONT shared with the FLGKONT index, saves series with save_series and
 * prints them into a PrintJob whose text is returned. The tests check that only series passing the
 * FLGKONTG filter are printed, in fixed columns. On the printer, pages are split by form feeds and
 * each page repeats the column heading. The letterhead is printed on the screen, and on the
 * printer only when req.KD is "J".
 */
#include "products/series_printout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "../core/core_fixture.h"
#include "flight_fixture.h"
#include "products/series_changes.h"
#include "support/spool_text.h"

namespace pelora::products {
namespace {

using testing::d;

// Splits a printout into its lines and drops a trailing carriage return, so that CRLF output still
// compares equal; empty lines are kept as empty strings.
std::vector<std::string> printed_lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string l; std::getline(ss, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

struct PrintStation {
  PrintStation() {
    core::testing::install_sample(cs.st);
    EXPECT_TRUE(cs.st.use(kAreaFLGKONTG, "FLGKONTG", db::OpenMode::Shared));
    EXPECT_TRUE(cs.st.use(kAreaFLGKONT, "FLGKONT", db::OpenMode::Shared));
    EXPECT_TRUE(cs.st.areas.set_index(kAreaFLGKONT, {"FLGKONT"}));
  }
  // Every series shares route DUS-AYT, times 6.45 and 10.3, validity 1 May to 31 October 2026 and
  // 180 seats; only code, number, weekday and via vary. A failed save records a fatal failure and
  // returns from add.
  void add(std::string code, std::string nr, std::string weekday, std::string via = "") {
    FlightSeries s;
    s.id = {std::move(code), std::move(nr), "DUS", "AYT", std::move(via)};
    s.weekday = std::move(weekday);
    s.abflug = 6.45;
    s.ankunft = 10.3;
    s.von = d(2026, 5, 1);
    s.bis = d(2026, 10, 31);
    s.seats = 180;
    SeriesTables t{cs.st.areas.area(kAreaFLGKONTG), cs.st.areas.area(kAreaFLGKONT), {}};
    ASSERT_EQ(save_series(t, s, true).outcome, SaveOutcome::Saved);
  }
  std::string print(print::Destination dest) {
    print::PrintJob job(dest);
    FLGKONTGD(cs.st, job, req);
    return job.text();
  }
  core::testing::CoreStation cs;
  core::OutputRequest req;
};

TEST(SeriesPrintout, OneLinePerFilteredSeriesInItsColumns) {
  PrintStation s;
  s.add("XQ", "812", "MO", "IST");
  s.add("PC", "1012", "");
  // The filter keeps XQ 812 only, so the PC series must be absent from the screen output, as
  // checked below.
  s.cs.st.areas.area(kAreaFLGKONTG).set_filter("FLG_CODE = 'XQ'");
  const std::string out = s.print(print::Destination::Screen);
  const auto lines = printed_lines(out);
  auto has = [&](std::string_view l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("F L U G - K O N T I N G E N T E  (Gesamt)"));
  EXPECT_TRUE(has("-----------------------------------------"));
  EXPECT_TRUE(has("FLUG-NR VON NACH VIA FLUGTAG ABFLUG ANKUNFT GUELTIG (von-bis) KONT"));
  // The arrival 10.3 is printed with two decimals as 10.30, and the dates are printed as dd.mm.yy.
  EXPECT_TRUE(has("XQ 812  DUS AYT  IST    MO     6.45  10.30  01.05.26-31.10.26  180"));
  EXPECT_TRUE(has(std::string(66, '-')));
  EXPECT_EQ(out.find("PC 1012"), std::string::npos);
  EXPECT_NE(out.find("Hauptstr. 1"), std::string::npos);  // letterhead on screen
}

TEST(SeriesPrintout, PrinterPagesRepeatTheHeadingAndTheLetterheadFollowsTheAnswer) {
  PrintStation s;
  // Sixty series do not fit on one printer page, so the output splits into at least two pages at
  // the '\f' characters.
  for (int i = 0; i < 60; ++i) s.add("XQ", std::to_string(1000 + i), "MO");
  s.req.KD = "N";
  const std::string out = s.print(print::Destination::Printer);
  EXPECT_EQ(out.find("Hauptstr. 1"), std::string::npos);
  std::vector<std::string> pages;
  std::stringstream ss(out);
  for (std::string p; std::getline(ss, p, '\f');) pages.push_back(p);
  ASSERT_GE(pages.size(), 2u);
  // Printer lines carry a four-space left margin that the screen lines lack.
  const std::string heading = "    FLUG-NR VON NACH VIA FLUGTAG ABFLUG ANKUNFT GUELTIG (von-bis) KONT";
  for (int p = 0; p < 2; ++p) {
    const auto lines = printed_lines(pages[static_cast<std::size_t>(p)]);
    EXPECT_NE(std::find(lines.begin(), lines.end(), heading), lines.end()) << "page " << p + 1;
    // A printed page holds at most 60 lines, heading included.
    EXPECT_LE(lines.size(), 60u);
  }
  s.req.KD = "J";
  EXPECT_NE(s.print(print::Destination::Printer).find("Hauptstr. 1"), std::string::npos);
}

// The whole printout on the printer, letterhead and codes included, and
// the rows around a page break.
TEST(SeriesPrintout, WholeTextOnThePrinter) {
  PrintStation s;
  // With marked codes, spool_text shows the printer control sequences as tags such as <W>, <10>
  // and [FF], so the expected text can include them.
  core::testing::set_marked_printer_codes(s.cs.st.g);
  s.add("XQ", "812", "MO", "IST");
  s.add("PC", "1012", "");
  s.req.KD = "J";
  EXPECT_EQ(pelora::testing::spool_text(s.print(print::Destination::Printer)), R"(<W>
   </W><10>

)" + std::string(pelora::testing::kSampleAddressBlock) + R"(<10><10>





    F L U G - K O N T I N G E N T E  (Gesamt)
    -----------------------------------------


    FLUG-NR VON NACH VIA FLUGTAG ABFLUG ANKUNFT GUELTIG (von-bis) KONT
    ------- --- ---- --- ------- ------ ------- ----------------- ----
    XQ 812  DUS AYT  IST    MO     6.45  10.30  01.05.26-31.10.26  180
    PC 1012 DUS AYT                6.45  10.30  01.05.26-31.10.26  180
    ------------------------------------------------------------------<10>[FF])");
  // With 52 series and no letterhead, the first page ends after XQ 1043. The next page opens with
  // the heading and its rule before XQ 1044. lines_around returns the two lines before the [FF]
  // line, that line itself, and the four lines after it.
  for (int i = 0; i < 50; ++i) s.add("XQ", std::to_string(1000 + i), "MO");
  s.req.KD = "N";
  const std::string out = pelora::testing::spool_text(s.print(print::Destination::Printer));
  EXPECT_EQ(pelora::testing::lines_around(out, "[FF]", 2, 4), R"(    XQ 1041 DUS AYT         MO     6.45  10.30  01.05.26-31.10.26  180
    XQ 1042 DUS AYT         MO     6.45  10.30  01.05.26-31.10.26  180
    XQ 1043 DUS AYT         MO     6.45  10.30  01.05.26-31.10.26  180[FF]
    FLUG-NR VON NACH VIA FLUGTAG ABFLUG ANKUNFT GUELTIG (von-bis) KONT
    ------- --- ---- --- ------- ------ ------- ----------------- ----
    XQ 1044 DUS AYT         MO     6.45  10.30  01.05.26-31.10.26  180
    XQ 1045 DUS AYT         MO     6.45  10.30  01.05.26-31.10.26  180)");
}

}  // namespace
}  // namespace pelora::products
