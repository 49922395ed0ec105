/*
 * Checks the three flight price listings for fares, airport taxes and surcharges by filling their
 * tables and reading the printed text. ReportStation opens FLGPRS, FLGTAX and FLGZUS shared in
 * their areas, appends records valid from 1 May to 31 October 2026, and runs a report into a
 * PrintJob for screen, printer or PDF with its OutputRequest. The tests compare whole lines, split
 * printer output into pages at form feeds, and check where the letterhead appears for each
 * destination and answer.
 */
#include "products/price_printouts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../core/core_fixture.h"
#include "flight_fixture.h"
#include "products/fare_lookup.h"
#include "support/spool_text.h"

namespace pelora::products {
namespace {

using core::testing::CoreStation;

using testing::d;

using testing::lines_of;

// Matches a whole line exactly, so column spacing is part of each check.
bool has_line(const std::vector<std::string>& lines, std::string_view text) {
  for (const std::string& l : lines)
    if (l == text) return true;
  return false;
}

// A sample station in German with the three price tables open; req is handed to every report, and
// tests set its answers before printing.
struct ReportStation {
  ReportStation() {
    core::testing::install_sample(cs.st);
    cs.st.g.P_LANG = "DE";
    for (auto [area, name] : {std::pair{kFareArea, "FLGPRS"}, {kTaxArea, "FLGTAX"}, {kSurchargeArea, "FLGZUS"}})
      EXPECT_TRUE(cs.st.use(area, name, db::OpenMode::Shared));
  }
  db::WorkArea& area(int n) { return cs.st.areas.area(n); }
  // Appends one record with code and route and a fixed validity, which prints as
  // 01.05.26-31.10.26; each amount names its field.
  void add(int n, std::string_view ver, std::string_view von, std::string_view nach,
           std::vector<std::pair<std::string_view, double>> amounts) {
    db::WorkArea& a = area(n);
    ASSERT_TRUE(a.append_blank());
    a.set_text("VER_CODE", ver);
    a.set_text("VON", von);
    a.set_text("NACH", nach);
    a.set_date("G_DAT_V", d(2026, 5, 1));
    a.set_date("G_DAT_B", d(2026, 10, 31));
    for (auto [f, v] : amounts) a.set_num(f, v);
    a.commit();
    a.unlock();
  }
  // Runs the report into a fresh job for the destination and returns its text, so every call
  // prints anew with the current filter and answers.
  std::string print(void (*report)(core::Station&, print::PrintJob&, core::OutputRequest&), print::Destination dest) {
    print::PrintJob job(dest);
    report(cs.st, job, req);
    return job.text();
  }
  CoreStation cs;
  core::OutputRequest req;
};

TEST(PricePrintouts, FareListShowsTheFilteredFaresWithClassK1) {
  ReportStation s;
  s.add(kFareArea, "TUI", "DUS", "PMI", {{"K1_ERW_RT", 299}, {"K1_INF_OW", 12.5}, {"K2_ERW_RT", 777}});
  s.add(kFareArea, "LTU", "HAM", "AYT", {{"K1_ERW_RT", 350}});
  // The filter on the area limits the list to TUI, so LTU must not appear below.
  s.area(kFareArea).set_filter("VER_CODE = 'TUI'");
  const auto lines = lines_of(s.print(FLGPRS_D, print::Destination::Screen));
  EXPECT_TRUE(has_line(lines, "F L U G P R E I S E"));
  EXPECT_TRUE(has_line(lines, "-------------------"));
  EXPECT_TRUE(has_line(lines, "VER.-CODE  VON  NACH  Gueltig (von-bis)  ERW-RT   ERW-OW   CHD-RT   "
                              "CHD-OW   INF-RT   INF-OW"));
  // Only the class K1 columns: 299 under ERW-RT, 12.5 as 12.50 under INF-OW, and unset amounts as
  // 0.00.
  EXPECT_TRUE(has_line(lines, "   TUI     DUS   PMI  01.05.26-31.10.26  299.00     0.00     0.00     "
                              "0.00     0.00    12.50"));
  EXPECT_TRUE(has_line(lines, std::string(93, '-')));
  EXPECT_TRUE(has_line(lines, "Hauptstr. 1"));  // the letterhead on screen too
  const std::string all = s.print(FLGPRS_D, print::Destination::Screen);
  EXPECT_EQ(all.find("LTU"), std::string::npos);
  EXPECT_EQ(all.find("777"), std::string::npos);  // other classes are not printed
}

TEST(PricePrintouts, TaxAndSurchargeColumns) {
  ReportStation s;
  s.add(kTaxArea, "TUI", "DUS", "PMI", {{"TAX_1", 11.5}, {"TAX_2", 1234.5}, {"TAX_3", 23}});
  s.add(kSurchargeArea, "TUI", "DUS", "PMI",
        {{"ZUSCHLAG_1", 20}, {"ZUSCHLAG_2", 7.5}, {"ZUSCHLAG_3", 1}, {"SG_OW", 66}, {"SG_RT", 99}});
  const auto tax = lines_of(s.print(FLGTAX_D, print::Destination::Screen));
  EXPECT_TRUE(has_line(tax, "F L U G H A F E N G E B U E H R E N"));
  EXPECT_TRUE(has_line(tax, "   TUI     DUS   PMI  01.05.26-31.10.26    11.50  1234.50    23.00"));
  EXPECT_TRUE(has_line(tax, std::string(66, '-')));
  const std::string zus = s.print(FLGZUS_D, print::Destination::Screen);
  const auto z = lines_of(zus);
  EXPECT_TRUE(has_line(z, "F L U G Z U S C H L A E G E"));
  EXPECT_TRUE(has_line(z, "   TUI     DUS   PMI  01.05.26-31.10.26       20.00         7.50         1.00"));
  EXPECT_TRUE(has_line(z, std::string(79, '-')));
  EXPECT_EQ(zus.find("66.00"), std::string::npos);  // service fees are not printed
}

TEST(PricePrintouts, PrinterPagesRepeatTheHeadingAndTheSurchargeLetterheadFollowsTheAnswer) {
  ReportStation s;
  // 70 records fill more than one printer page, as the page split below needs at least two.
  for (int i = 0; i < 70; ++i) s.add(kTaxArea, "TUI", "DUS", "PMI", {{"TAX_1", i}});
  s.req.AD = "D";
  s.req.KD = "N";
  const std::string out = s.print(FLGTAX_D, print::Destination::Printer);
  std::vector<std::string> pages;
  std::stringstream ss(out);
  // Pages are split at each form feed.
  for (std::string p; std::getline(ss, p, '\f');) pages.push_back(p);
  ASSERT_GE(pages.size(), 2u);
  const std::string heading = "VER.-CODE  VON  NACH  Gueltig (von-bis)    TAX-H    TAX-R   TAX-HR";
  for (int p = 0; p < 2; ++p) {
    const auto lines = lines_of(pages[static_cast<std::size_t>(p)]);
    EXPECT_TRUE(has_line(lines, "      " + heading)) << "page " << p + 1;  // margin 6 at 17 cpi
    // Each page repeats the heading and holds at most 60 lines.
    EXPECT_LE(lines.size(), 60u) << "page " << p + 1;
  }
  EXPECT_NE(out.find("Hauptstr. 1"), std::string::npos);  // taxes: letterhead whatever the answer

  s.add(kSurchargeArea, "TUI", "DUS", "PMI", {{"ZUSCHLAG_1", 1}});
  // Surcharges with KD N have no letterhead on the printer, but a PDF still gets it.
  EXPECT_EQ(s.print(FLGZUS_D, print::Destination::Printer).find("Hauptstr. 1"), std::string::npos);
  EXPECT_NE(s.print(FLGZUS_D, print::Destination::Pdf).find("Hauptstr. 1"), std::string::npos);
  s.req.KD = "J";
  EXPECT_NE(s.print(FLGZUS_D, print::Destination::Printer).find("Hauptstr. 1"), std::string::npos);
}

// The whole printout on the printer: title at 10 characters per inch, the
// list at 17 with its wider margin, and the end.
TEST(PricePrintouts, WholeTextOnThePrinter) {
  ReportStation s;
  core::testing::set_marked_printer_codes(s.cs.st.g);
  s.add(kTaxArea, "TUI", "DUS", "PMI", {{"TAX_1", 11.5}, {"TAX_2", 1234.5}, {"TAX_3", 23}});
  s.add(kTaxArea, "LTU", "HAM", "AYT", {{"TAX_1", 9}});
  s.req.KD = "N";
  // The title at <10>, the list at <17> with its 6-space margin, and the job closed by <10> and a
  // form feed.
  EXPECT_EQ(pelora::testing::spool_text(s.print(FLGTAX_D, print::Destination::Printer)), R"(<W>
   </W><10>

)" + std::string(pelora::testing::kSampleAddressBlock) + R"(<10><10>





    F L U G H A F E N G E B U E H R E N
    -----------------------------------<17>


      VER.-CODE  VON  NACH  Gueltig (von-bis)    TAX-H    TAX-R   TAX-HR
      ---------  ---  ----  -----------------  -------  -------  -------
         TUI     DUS   PMI  01.05.26-31.10.26    11.50  1234.50    23.00
         LTU     HAM   AYT  01.05.26-31.10.26     9.00     0.00     0.00
      ------------------------------------------------------------------<10>[FF])");
}

}  // namespace
}  // namespace pelora::products
