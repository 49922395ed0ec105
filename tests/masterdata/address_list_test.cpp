// The address lists: the printed layout per table, the page break, the
// menu, the record the screen stands on afterwards, and a list printed to a
// printer that is a file.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "masterdata/address_list.h"
#include "masterdata/masterdata_defs.h"
#include "masterdata_fixture.h"
#include "platform/text/cp850.h"
#include "support/spool_text.h"

namespace pelora::masterdata {
namespace {

using testing::add_records;
using testing::Fields;

// The lines of a job's output; a form feed is a line "<FF>" of its own.
std::vector<std::string> lines_of(const std::string& text) {
  // Starts with one empty line so text before the first newline has a line to append to; a form
  // feed closes the current line, adds "<FF>" and opens a fresh one, and '\r' is dropped so CRLF
  // and LF read alike, e.g. "a\r\nb\fc" gives {"a", "b", "<FF>", "c"}.
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '\n') {
      out.emplace_back();
    } else if (c == '\f') {
      out.emplace_back("<FF>");
      out.emplace_back();
    } else if (c != '\r') {
      out.back() += c;
    }
  }
  return out;
}

// Opens the table in area 0, moves to its first record and runs the list into a screen job, whose
// collected text is returned; a failed open is recorded as a test failure but the list still runs.
std::string list_of(core::Station& st, std::string_view table) {
  EXPECT_TRUE(testing::open_master(st, table, 0));
  st.areas.current().go_top();
  print::PrintJob job(print::Destination::Screen);
  KNT_L1_D(st, job);
  return job.text();
}

// Every list line the tests compare starts with these six blanks.
const std::string kMargin(6, ' ');

// A line with the texts at their columns, without trailing blanks.
std::string at(std::vector<std::pair<int, std::string>> parts) {
  // Pads the line with blanks up to each part's column, then overwrites from that column, so a
  // later part wins where parts overlap; for example {{1, "DUS"}, {27, "ORT"}} gives a blank,
  // "DUS", blanks up to column 27, then "ORT".
  std::string line;
  for (const auto& [col, text] : parts) {
    if (static_cast<int>(line.size()) < col) line.resize(static_cast<std::size_t>(col), ' ');
    line.replace(static_cast<std::size_t>(col), text.size(), text);
  }
  // Trailing blanks are cut, so the comparisons below rtrim the program's lines the same way.
  return std::string(text::rtrim(line));
}
// Columns of 22, 57, 18 and 18 dashes joined by "*--*", the rule that stands above and below the
// head and below the rows.
const std::string kRule = "*" + std::string(22, '-') + "*--*" + std::string(57, '-') + "*--*" +
                          std::string(18, '-') + "*--*" + std::string(18, '-') + "*";

TEST(AddressList, RowsPerTableInUpperCaseAtTheirColumns) {
  auto cs = testing::station();
  core::Station& st = cs->st;
  add_records(st, "KND", {{{"NAME", "Schmidt-Rottluff"}, {"VORNAME", "Karl Friedrich"},
                           {"PLZ", "4021099"}, {"ORT", "Duesseldorf-Nord"},
                           {"STRASSE", "Koenigsallee 1"}, {"TELEFON", "0211 1"},
                           {"TELEFAX", "0211 2"}}});
  add_records(st, "FLGHAFEN", {{{"FH_CODE", "DUS"}, {"ORT", "Duesseldorf"}, {"LAND", "Deutschland"}}});
  add_records(st, "VER", {{{"VER_CODE", "007"}, {"VERANST", "ALPHA REISEN"}}});

  struct Case {
    const char* table;
    std::string header, row;
  };
  // The expected rows show the cuts the list makes: name and first name upper-cased in 22 columns
  // ("SCHMIDT-ROTTLUFF,KARL "), the postcode "4021099" cut to "40210", and the city cut to ten
  // characters ("DUESSELDOR").
  const Case cases[] = {
      {"KND", at({{1, "KUNDE"}, {27, "ADRESSE"}, {88, "TELEFON"}, {110, "TELEFAX"}}),
       at({{1, "SCHMIDT-ROTTLUFF,KARL "}, {27, "40210"}, {33, "DUESSELDOR"},
           {44, "KOENIGSALLEE 1"}, {88, "0211 1"}, {110, "0211 2"}})},
      {"FLGHAFEN", at({{1, "FLUGHAFEN"}, {27, "ORT"}, {88, "LAND"}}),
       at({{1, "DUS"}, {27, "DUESSELDOR"}, {88, "DEUTSCHLAND"}})},
      {"VER", at({{1, "VERANSTALTER"}, {27, "ADRESSE"}, {88, "TELEFON"}, {110, "TELEFAX"}}),
       at({{1, "007 ALPHA REISEN"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const auto lines = lines_of(list_of(st, c.table));
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[4], kMargin + kRule);
    EXPECT_EQ(text::rtrim(lines[5]), kMargin + c.header);
    EXPECT_EQ(lines[6], kMargin + kRule);
    EXPECT_EQ(text::rtrim(lines[7]), kMargin + c.row);
    EXPECT_EQ(lines[8], kMargin + kRule);
  }
}

TEST(AddressList, HeadRepeatsOnANewPageOncePastRow62) {
  auto cs = testing::station();
  std::vector<Fields> rows;
  // Codes "001" to "060", three digits zero-padded, so each row is easy to find by its code.
  for (int i = 1; i <= 60; ++i) rows.push_back({{"VER_CODE", text::padl(std::to_string(i), 3, '0')}});
  add_records(cs->st, "VER", rows);
  const auto lines = lines_of(list_of(cs->st, "VER"));
  // 57 records on rows 7 to 63 of the first page, the rest after the head
  // on the next.
  ASSERT_GT(lines.size(), 72u);
  EXPECT_EQ(text::alltrim(lines[63]), "057");
  EXPECT_EQ(lines[64], "<FF>");
  EXPECT_EQ(lines[65 + 4], kMargin + kRule);
  EXPECT_EQ(text::alltrim(lines[65 + 7]), "058");
}

// The list on the printer, whole: pitch and margin, the head between its
// rules, the rows, the closing rule, pitch 10 and the page end.
TEST(AddressList, WholeTextOnThePrinter) {
  auto cs = testing::station();
  core::Station& st = cs->st;
  // With these codes the expected text shows the pitch codes as <17> and <10> and the page end as
  // [FF].
  core::testing::set_marked_printer_codes(st.g);
  add_records(st, "VER", {{{"VER_CODE", "001"}, {"VERANST", "EINS"}, {"PLZ", "40210"}, {"ORT", "DUESSELDORF"},
                           {"STRASSE", "KOENIGSALLEE 1"}, {"TELEFON", "0211 1"}, {"TELEFAX", "0211 2"}},
                          {{"VER_CODE", "002"}, {"VERANST", "ZWEI"}}});
  ASSERT_TRUE(testing::open_master(st, "VER", 0));
  st.areas.current().go_top();
  print::PrintJob job(print::Destination::Printer);
  KNT_L1_D(st, job);
  // Rows end in "|" at the right edge while the head line does not, and the closing rule is
  // followed directly by pitch 10 and the page end.
  EXPECT_EQ(pelora::testing::spool_text(job.text()), R"(<17>



      *----------------------*--*---------------------------------------------------------*--*------------------*--*------------------*
       VERANSTALTER              ADRESSE                                                      TELEFON               TELEFAX
      *----------------------*--*---------------------------------------------------------*--*------------------*--*------------------*
       001 EINS                  40210 DUESSELDOR KOENIGSALLEE 1                              0211 1                0211 2            |
       002 ZWEI                                                                                                                       |
      *----------------------*--*---------------------------------------------------------*--*------------------*--*------------------*<10>[FF])");
}

TEST(AddressList, AirportsOfferOnlyTheFirstFormat) {
  auto cs = testing::station();
  ASSERT_TRUE(testing::open_master(cs->st, "FLGHAFEN", 56));
  // The scripted console runs out of keys while the menu is up, so the menu is still on screen to
  // be checked.
  EXPECT_THROW(LBL_PRT(cs->st, "FLGHAFEN"), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "Liste (Format 1)");
  EXPECT_SCREEN_LACKS(cs->hs, "Liste (Format 2)");

  auto cs2 = testing::station();
  ASSERT_TRUE(testing::open_master(cs2->st, "VER", kOperatorArea));
  EXPECT_THROW(LBL_PRT(cs2->st, "VER"), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs2->hs, "Etikette (3X7)");
}

TEST(AddressList, PrintsTheFilteredRecordsAndLeavesTheTableOnItsRecord) {
  // The dispatcher takes one key while it opens the viewer.
  auto cs = testing::station("{Enter}{Enter}{Enter}{Esc}{Esc}");
  core::Station& st = cs->st;
  add_records(st, "VER", {{{"VER_CODE", "001"}, {"VERANST", "EINS"}},
                          {{"VER_CODE", "002"}, {"VERANST", "ZWEI"}},
                          {{"VER_CODE", "003"}, {"VERANST", "DREI"}}});
  ASSERT_TRUE(testing::open_master(st, "VER", kOperatorArea));
  db::WorkArea& a = st.areas.area(kOperatorArea);
  // The filter leaves out record 2 and the area stands on record 3; both must be as before once
  // the print is done.
  a.set_filter("VER_CODE<>\"002\"");
  a.go_to(3);
  LBL_PRT(st, "VER");
  EXPECT_EQ(a.recno(), 3u);
  EXPECT_EQ(a.filter_text(), "VER_CODE<>\"002\"");
  // The screen output goes to the file named by P_TMPT, read here as raw bytes.
  std::ifstream in(*st.path_of(st.g.P_TMPT), std::ios::binary);
  std::stringstream spool;
  spool << in.rdbuf();
  EXPECT_NE(spool.str().find("001 EINS"), std::string::npos);
  EXPECT_EQ(spool.str().find("002 ZWEI"), std::string::npos);
  EXPECT_NE(spool.str().find("003 DREI"), std::string::npos);
}

TEST(AddressList, PrinterThatIsAFileReadsBackWithUmlauts) {
  auto cs = testing::station("{Enter}D{Enter}{Enter}");
  core::Station& st = cs->st;
  const std::filesystem::path printer = cs->hs.root.path() / "drucker.txt";
  // Pointing the printer at a plain file sends the list's bytes there instead of to a device.
  st.g.P_DOSPRN = printer.string();
  add_records(st, "VER",
              {{{"VER_CODE", "001"}, {"VERANST", text::utf8_to_cp850("Größe Reisen")},
                {"ORT", text::utf8_to_cp850("München")}}});
  ASSERT_TRUE(testing::open_master(st, "VER", kOperatorArea));
  LBL_PRT(st, "VER");
  std::ifstream in(printer, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The table holds CP850 bytes, so the file is converted back to UTF-8 before searching; the
  // upper-casing turns "ö" into "Ö" and leaves "ß" as it is.
  const std::string utf8 = text::cp850_to_utf8(bytes.str());
  EXPECT_NE(utf8.find("001 GRÖßE REISEN"), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("MÜNCHEN"), std::string::npos);
}

}  // namespace
}  // namespace pelora::masterdata
