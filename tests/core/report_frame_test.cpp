#include "core/report_frame.h"

#include <gtest/gtest.h>

#include "core_fixture.h"

namespace pelora::core {
namespace {

using print::Destination;
using print::PrintJob;
using testing::CoreStation;

class ReportFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::install_sample(st());
    Globals& g = st().g;
    g.P_LANG = "DE";
    g.P_SCHMAL_EIN = "chr(27)+'S'";
    g.P_SCHMAL_AUS = "chr(27)+'N'";
    g.P_FAXM = "1";
  }
  Station& st() { return cs.st; }
  CoreStation cs;
};

TEST_F(ReportFrameTest, LetterheadIsAskedForOnPaperAndAlwaysElsewhere) {
  struct Case {
    Destination dest;
    std::string KD;
    bool letterhead, paper;
  } cases[] = {
      {Destination::Printer, "J", true, true},  {Destination::Printer, "N", false, true},
      {Destination::Fax, "N", true, true},      {Destination::Screen, "N", true, false},
      {Destination::Pdf, "N", true, false},     {Destination::Email, " J ", true, false},
  };
  for (const Case& c : cases) {
    PrintJob job(c.dest);
    OutputRequest req{.AD = "D", .KD = c.KD};
    ReportFrame f(st(), job, req);
    EXPECT_EQ(f.letterhead(), c.letterhead) << static_cast<int>(c.dest) << c.KD;
    EXPECT_EQ(f.paper(), c.paper) << static_cast<int>(c.dest);
  }
}

TEST_F(ReportFrameTest, PagesBreakOnPaperOnlyWithTheHeadWhereTheLetterheadLeavesRoom) {
  // On the screen a list never fills a page, and pitch and margin stay.
  PrintJob screen(Destination::Screen);
  OutputRequest req{.AD = "A", .KD = "N"};
  ReportFrame s(st(), screen, req);
  s.pitch(17, 10);
  screen.at(70, 0, "x");
  EXPECT_FALSE(s.page_full(55));
  EXPECT_EQ(screen.margin(), 0);

  // On paper without the letterhead the head stands 10 rows down, with it
  // 2; the number by its picture or as it is.
  req.AD = "D";
  PrintJob plain(Destination::Printer);
  ReportFrame p(st(), plain, req);
  p.pitch(17, 3);
  plain.at(56, 0, "x");
  EXPECT_TRUE(p.page_full(55));
  EXPECT_EQ(p.next_page(), 10);
  EXPECT_EQ(p.page(), 2);
  std::string want = "\f";
  for (int i = 0; i < 10; ++i) want += "\r\n";
  EXPECT_EQ(plain.text().substr(plain.text().find('\f')), want + std::string(3 + 93, ' ') + "Seite:  2");

  req.KD = "J";
  PrintJob head(Destination::Printer);
  ReportFrame h(st(), head, req);
  EXPECT_EQ(h.next_page({.label_end = 10, .number_col = 11, .number_picture = ""}), 2);
  EXPECT_EQ(head.text(), "\f\r\n\r\n    Seite: 2");
}

// A list that keeps its pages everywhere: on the screen the margin, the page
// break and the closing page end hold as on paper, only the pitch codes stay
// away; a list at pitch 10 throughout ends without one.
TEST_F(ReportFrameTest, PagesHoldOnEveryDestinationWhenTheListSaysSo) {
  PrintJob screen(Destination::Screen);
  ReportFrame s(st(), screen, PageRules::EveryDestination);
  EXPECT_FALSE(s.paper());
  EXPECT_TRUE(s.paged());
  s.pitch(17, 6);
  EXPECT_EQ(screen.margin(), 6);
  screen.at(3, 0, "x");
  EXPECT_TRUE(s.page_full(2));
  EXPECT_EQ(s.new_page(), 2);
  screen.at(1, 0, "y");
  s.end();
  EXPECT_EQ(screen.text(), "\r\n\r\n\r\n      x\f\r\n      y\f");
  EXPECT_EQ(screen.margin(), 0);

  PrintJob printer(Destination::Printer);
  OutputRequest req{.AD = "D", .KD = "N"};
  ReportFrame p(st(), printer, req, PageRules::EveryDestination);
  EXPECT_FALSE(p.letterhead());
  p.pitch(10, 6);
  printer.at(0, 0, "x");
  p.end({.fax = FaxStep::Never, .pitch_back = false});
  EXPECT_EQ(printer.text(), "\x1bN      x\f");
}

TEST_F(ReportFrameTest, TheEndResetsThePaperAndHandsAFaxToTheFaxStepAsTheModeSays) {
  PrintJob printer(Destination::Printer);
  OutputRequest req{.AD = "D", .KD = "N"};
  ReportFrame p(st(), printer, req);
  p.pitch(17, 10);
  p.end();
  EXPECT_EQ(printer.text(), "\x1bS\x1bN\f");
  EXPECT_EQ(printer.margin(), 0);

  // Fax mode 0: a printout that asks for the mode sends no control lines.
  st().g.P_FAXM = "0";
  PrintJob fax(Destination::Fax);
  OutputRequest freq{.AD = "F", .KD = "N", .F_FAX_NR = "0211 987"};
  ReportFrame f(st(), fax, freq);
  f.end(FaxStep::WithFaxMode);
  EXPECT_EQ(fax.text(), "\x1bN\f");
  f.end(FaxStep::Never, false);
  EXPECT_EQ(fax.text(), "\x1bN\f\x1bN");

  st().g.P_FAXM = "1";
  PrintJob sent(Destination::Fax);
  ReportFrame g(st(), sent, freq);
  cs.hs.type("x");  // the "FAX wird gesendet an" message
  g.end(FaxStep::WithFaxMode);
  EXPECT_NE(sent.text().find("\f\r\n@@NMR 0211 987"), std::string::npos) << sent.text();

  // A list printed without a request has no letterhead and nothing to fax
  // it to: no number is asked for (no key is scripted).
  PrintJob bare_job(Destination::Fax);
  ReportFrame bare(st(), bare_job);
  EXPECT_FALSE(bare.letterhead());
  bare.end();
  EXPECT_EQ(bare_job.text(), "\x1bN\f");
}

TEST_F(ReportFrameTest, AColumnTablePrintsARowFromOneValuePerColumn) {
  const ColumnTable cols({{.col = 0, .picture = "@D"},
                          {.col = 9, .width = 5},
                          {.col = 15, .width = 6, .align = Column::Align::Right},
                          {.col = 22, .picture = "9999.99"},
                          {.col = 30, .picture = "9999.99", .money = true}});
  struct Case {
    std::vector<Cell> cells;
    std::string row;
  } cases[] = {
      // Texts cut to their width with trailing blanks dropped, right-aligned
      // where asked; numbers by picture.
      {{*text::Date::from_ymd(2026, 5, 1), std::string("KASSE-1"), std::string("ab "), 12.5, 3.0},
       "01.05.26 KASSE     ab   12.50    3.00"},
      // Empty cells print nothing: a carry-over row of amounts only.
      {{{}, {}, {}, 7.0, 8.0}, "                         7.00    8.00"},
      // An amount wider than its picture grows instead of turning into
      // asterisks as the plain picture does, one blank after the row so far.
      {{{}, {}, {}, 123456.0, 123456.0}, "                      ****.** 123456.00"},
      // Fewer cells than columns leave the rest blank.
      {{{}, std::string("A")}, "         A"},
  };
  for (const Case& c : cases) {
    PrintJob job(Destination::Screen);
    cols.print(job, 0, std::span<const Cell>(c.cells));
    EXPECT_EQ(job.text(), c.row);
  }
}

}  // namespace
}  // namespace pelora::core
