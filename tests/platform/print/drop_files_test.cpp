/*
 * Tests the writers of fax drop files and mail queue files, which put the spool text first and
 * then "@@" control lines, and the checks that refuse header values and mail addresses. Both
 * writers run every header value through these checks and, when one is refused, fail without
 * leaving the file behind. They also break each "@@" inside the document with a blank, so document
 * text cannot be read as a control line.
 */
#include "platform/print/drop_files.h"

#include <gtest/gtest.h>

#include "platform/print/header_values.h"
#include "support/temp_dir.h"

namespace pelora::print {
namespace {

// EXPECT is used because an ASSERT cannot return from a function that returns a value; on failure
// the string is still returned for the comparison to report.
std::string read_all(const std::filesystem::path& p) {
  std::string s;
  EXPECT_TRUE(read_file_bytes(p, s).ok()) << p;
  return s;
}

TEST(FaxDrop, ControlLinesOfBothModesWithAndWithoutLogo) {
  const std::string logo = "\\PELORA\\PLRFAX\\LOGO.PCX";
  struct Case {
    int mode;
    std::string logo;
    std::string lines;
  };
  // Mode 1 writes the control lines bare and mode 2 closes them with "@@", except the DEL line,
  // which gets a single "@". A logo adds a GFK line with its path and two fixed numbers, and the
  // number loses its trailing blanks.
  const Case cases[] = {
      {1, "",
       "@@NMR 0049 30 1234\r\n@@DEL Abschluss\r\n@@WDH 3\r\n@@MSG 4\r\n@@LNG Statisch\r\n"},
      {1, logo,
       "@@NMR 0049 30 1234\r\n@@DEL Abschluss\r\n@@WDH 3\r\n@@MSG 4\r\n@@LNG Statisch\r\n"
       "@@GFK \\PELORA\\PLRFAX\\LOGO.PCX 1300 80\r\n"},
      {2, "",
       "@@NMR 0049 30 1234@@\r\n@@DEL Abschluss@\r\n@@WDH 3@@\r\n@@MSG 2@@\r\n"
       "@@LNG Dynamisch@@\r\n"},
      {2, "\\PELORA\\PLRUTL\\LOGO.PCX",
       "@@NMR 0049 30 1234@@\r\n@@DEL Abschluss@\r\n@@WDH 3@@\r\n@@MSG 2@@\r\n"
       "@@LNG Dynamisch@@\r\n@@GFK \\PELORA\\PLRUTL\\LOGO.PCX 1300 80\r\n"},
  };
  testing::TempDir dir;
  const auto drop = dir / "TMPF_3.FAX";
  for (const Case& c : cases) {
    // The number comes from an 18-character field: the padding goes.
    ASSERT_TRUE(write_fax_drop(drop, "Rechnung\r\nSumme\f", "0049 30 1234      ", c.mode, c.logo).ok());
    // This spool ends in a form feed and has no line end, so "\r\n" is put between it and the
    // first control line.
    EXPECT_EQ(read_all(drop), "Rechnung\r\nSumme\f\r\n" + c.lines) << c.mode << c.logo;
  }
  // A spool that ends with a line end gets none added.
  ASSERT_TRUE(write_fax_drop(drop, "Text\r\n", "123", 1, "").ok());
  EXPECT_EQ(read_all(drop).substr(0, 17), "Text\r\n@@NMR 123\r\n");
}

// An empty or blank number, or a mode other than 1 or 2, writes the document unchanged with no
// control lines, and the logo is then ignored too.
TEST(FaxDrop, UnaddressedOrUnknownModeDropsTheDocumentAlone) {
  testing::TempDir dir;
  const auto drop = dir / "TMPF_3.FAX";
  for (const auto& [number, mode] : {std::pair<std::string, int>{"", 1}, {"   ", 2}, {"123", 0}, {"123", 3}}) {
    ASSERT_TRUE(write_fax_drop(drop, "Text", number, mode, "\\PELORA\\PLRFAX\\LOGO.PCX").ok());
    EXPECT_EQ(read_all(drop), "Text");
  }
}

TEST(FaxDrop, DocumentTextCannotForgeControlLines) {
  testing::TempDir dir;
  const auto drop = dir / "TMPF_3.FAX";
  ASSERT_TRUE(write_fax_drop(drop, "Name: X\r\n@@NMR 0190 666@@\r\n@@@\r\n", "123", 2, "").ok());
  const std::string got = read_all(drop);
  // Each "@@" in the document gets a blank inserted, so "@@@" becomes "@ @ @"; only the control
  // lines after the text keep "@@".
  EXPECT_EQ(got.substr(0, got.find("@@NMR 123")), "Name: X\r\n@ @NMR 0190 666@ @\r\n@ @ @\r\n");
}

// The sender loses its trailing blanks and each header line closes with "@@". A blank line and two
// lines of one blank follow, then the body, with its "@@" broken up as in fax drops.
TEST(MailQueue, HeaderLinesThenTheDocument) {
  testing::TempDir dir;
  const auto queue = dir / "E_3_0915.PQX";
  ASSERT_TRUE(write_mail_queue(queue, "info@reisen.example   ", "kunde@example.com",
                               "Rechnung \"Nr. 12\" f\x81r M\x81ller", "Rechnung\r\nmail@@x\f")
                  .ok());
  EXPECT_EQ(read_all(queue),
            "@@FR info@reisen.example@@\r\n"
            "@@TO kunde@example.com@@\r\n"
            "@@SB Rechnung \"Nr. 12\" f\x81r M\x81ller@@\r\n"
            "\r\n \r\n \r\n"
            "Rechnung\r\nmail@ @x\f");
}

// Every writer must refuse each bad value in any header slot. A refused subject names "subject" in
// the error and leaves no file behind. A single "@" inside a value is allowed, and so is the empty
// value.
TEST(HeaderValues, LineBreaksAndControlMarksAreRefusedEverywhere) {
  const std::string bad[] = {"a\r\n@@TO evil@example.com", "a\nb", "a\rb", "x@@y", "@@", "abc@",
                             std::string("a\0b", 3), "tab\there"};
  testing::TempDir dir;
  const auto file = dir / "OUT";
  for (const std::string& v : bad) {
    EXPECT_NE(header_value_problem(v), "") << v;
    EXPECT_FALSE(write_fax_drop(file, "Text", v, 1, "").ok()) << v;
    EXPECT_FALSE(write_fax_drop(file, "Text", "123", 1, v).ok()) << v;
    EXPECT_FALSE(write_mail_queue(file, v, "a@b.de", "s", "Text").ok()) << v;
    EXPECT_FALSE(write_mail_queue(file, "a@b.de", v, "s", "Text").ok()) << v;
    const Result r = write_mail_queue(file, "a@b.de", "c@d.de", v, "Text");
    EXPECT_FALSE(r.ok()) << v;
    EXPECT_NE(r.error.find("subject"), std::string::npos) << r.error;
    EXPECT_FALSE(std::filesystem::exists(file)) << v;
  }
  for (const std::string_view good : {"", "0049 (30) 123-45", "Rechnung Nr. 5 @ Berlin", "M\x81ller"}) {
    EXPECT_EQ(header_value_problem(good), "") << good;
  }
}

// Surrounding blanks are accepted. A leading "-", more than one address, angle brackets, embedded
// blanks or line breaks, and a missing local part or domain are refused.
TEST(HeaderValues, MailAddresses) {
  for (const std::string_view good : {"kunde@example.com", "  a.b-c+d@sub.example.de  "}) {
    EXPECT_EQ(mail_address_problem(good), "") << good;
  }
  for (const std::string_view bad : {"", "   ", "kunde", "a@b@c", "@example.com", "kunde@",
                                     "-oProxy@x.de", "a b@c.de", "a@b.de,c@d.de", "<a@b.de>",
                                     "a@b.de\r\nBcc: x@y.de", "a@@b.de"}) {
    EXPECT_NE(mail_address_problem(bad), "") << bad;
  }
}

}  // namespace
}  // namespace pelora::print
