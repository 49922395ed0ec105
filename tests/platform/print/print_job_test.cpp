#include "platform/print/print_job.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "support/temp_dir.h"

namespace pelora::print {
namespace {

const std::string kBoldOn = "\x1b" "E";
const std::string kBoldOff = "\x1b" "F";

// A small report: letterhead in bold, a margin, a date and an amount, a
// correction further left on the same row, a new page by going up, an eject.
void small_report(PrintJob& job) {
  job.code(kBoldOn);
  job.at(1, 0, "FIRMA");
  job.code(kBoldOff);
  job.set_margin(6);
  job.at(3, 0, "Datum:");
  job.at(3, 10, *text::Date::from_ymd(2026, 1, 15), "@D");
  job.at(3, 2, "X");
  job.at(4, 20, 1234.5, "999,999.99");
  job.at(2, 0, "Seite: 2");
  job.eject();
}

std::string expected_report(bool with_codes) {
  const std::string on = with_codes ? kBoldOn : "";
  const std::string off = with_codes ? kBoldOff : "";
  return on + "\r\nFIRMA" + off +
         "\r\n\r\n" + std::string(6, ' ') + "Datum:    15.01.26" +
         "\r" + std::string(8, ' ') + "X" +
         "\r\n" + std::string(26, ' ') + "  1,234.50" +
         "\f\r\n\r\n" + std::string(6, ' ') + "Seite: 2" + "\f";
}

TEST(PrintJob, SmallReportWithCodesOnlyForPrinterAndFax) {
  struct Case {
    Destination dest;
    bool codes;
  };
  for (const Case c : {Case{Destination::Printer, true}, Case{Destination::Fax, true},
                       Case{Destination::Screen, false}, Case{Destination::Pdf, false},
                       Case{Destination::Email, false}}) {
    PrintJob job(c.dest);
    small_report(job);
    EXPECT_EQ(job.text(), expected_report(c.codes)) << static_cast<int>(c.dest);
    EXPECT_EQ(job.row(), 0);
    EXPECT_EQ(job.col(), 0);
  }
}

TEST(PrintJob, PositionCountersAndMargin) {
  PrintJob job(Destination::Printer);
  job.set_margin(4);
  job.at(2, 3, "abc");
  EXPECT_EQ(job.row(), 2);
  EXPECT_EQ(job.col(), 6);  // counted from the margin
  job.at(job.row(), job.col() + 2, "de");
  EXPECT_EQ(job.text(), "\r\n\r\n       abc  de");

  // Codes take no room, and a counter reset prints nothing: the next row is
  // counted from the reset.
  const std::size_t before = job.text().size();
  job.code("\x1bW\x01");
  EXPECT_EQ(job.col(), 10);
  job.set_position(0, 0);
  EXPECT_EQ(job.text().size(), before + 3);
  job.at(1, 0, "Z");
  EXPECT_EQ(job.text().substr(before), "\x1bW\x01\r\n    Z");
  EXPECT_EQ(job.row(), 1);

  // Same row, same column: nothing moves; negative positions count as 0.
  job.at(1, 1, "Y");
  job.at(-3, -1, "Q");
  EXPECT_EQ(job.text().substr(before + 3), "\r\n    ZY\f    Q");
}

TEST(PrintJob, SpoolFileIsReplacedAndErrorsReported) {
  testing::TempDir dir;
  const auto spool = dir / "TMPT_3.TXT";
  {
    std::ofstream(spool) << std::string(100000, 'x');
  }
  {
    PrintJob job(Destination::Fax, spool);
    ASSERT_TRUE(job.status().ok());
    for (int r = 0; r < 3000; ++r) job.at(r, 5, "Zeile mit \x84 und \xc4");  // ä, ─ in code page 850
    job.eject();
    EXPECT_TRUE(job.finish().ok());
    EXPECT_TRUE(job.text().empty());
  }
  std::ifstream in(spool, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  std::string want;
  for (int r = 0; r < 3000; ++r) want += (r ? "\r\n" : "") + std::string(5, ' ') + "Zeile mit \x84 und \xc4";
  EXPECT_EQ(got.str(), want + "\f");

  PrintJob bad(Destination::Printer, dir / "missing" / "TMPT_3.TXT");
  EXPECT_FALSE(bad.status().ok());
  bad.at(1, 1, "lost");
  EXPECT_FALSE(bad.finish().ok());
}

// Amounts of a row of columns: right-aligned where their pictures end; a
// value too large grows left into the gap and, past it, pushes the rest
// of the row right instead of printing over its neighbour or as stars.
TEST(PrintJob, AmountsOfARowNeverOverlapNorTurnToStars) {
  struct Cell {
    int col;
    double x;
    const char* picture;
  };
  struct Case {
    const char* name;
    std::vector<Cell> cells;
    const char* expected;
  } cases[] = {
      {"fit", {{0, 12.5, "9999.99"}, {8, 1234.5, "9999.99"}}, "  12.50 1234.50"},
      {"one more digit takes the gap", {{0, 1.0, "9999.99"}, {10, 12345.5, "9999.99"}}, "   1.00  12345.50"},
      {"a blank is kept", {{0, 1.0, "9999.99"}, {8, 12345.5, "9999.99"}}, "   1.00 12345.50"},
      {"beyond the gap the rest moves right", {{0, 1234.0, "9999.99"}, {8, 123456.5, "9999.99"}, {16, 1, "9999.99"}},
       "1234.00 123456.50    1.00"},
      {"a grown first column pushes its neighbour", {{0, 123456.0, "9999.99"}, {8, 1, "9999.99"}},
       "123456.00    1.00"},
      // A full column keeps a blank after a neighbour that had to move
      // into its place.
      {"after a moved amount a blank stays", {{0, 1.0, "9999.99"}, {8, 123456.0, "9999.99"}, {17, 1234.5, "9999.99"}},
       "   1.00 123456.00 1234.50"},
      {"separators go before the width grows", {{0, 12345678.5, "9,999,999.99"}}, " 12345678.50"},
      {"negative", {{2, -99999.0, "9999.99"}, {10, 0, "9999.99"}}, "-99999.00    0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintJob job(Destination::Screen);
    job.at(1, 0, "");
    for (const Cell& cell : c.cells) job.amount(1, cell.col, cell.x, cell.picture);
    EXPECT_EQ(job.text(), std::string("\r\n") + c.expected);
  }
}

}  // namespace
}  // namespace pelora::print
