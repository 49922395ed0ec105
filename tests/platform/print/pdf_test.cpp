/*
 * Renders spool text into PDF pages and reads the result back with the poppler tools pdftotext and
 * pdfinfo, skipping every test when either is missing. Pages are split by form feeds and by a page
 * length of 68 lines. Printer codes are left out, and code page 850 bytes come out as the matching
 * Unicode characters.
 */
#include "platform/print/pdf.h"

#include <gtest/gtest.h>

#include "platform/print/print_job.h"
#include "platform/sys/process.h"
#include "support/temp_dir.h"

namespace pelora::print {
namespace {

// The vector is taken by value so the brace lists at the call sites can build it.
std::string tool_output(std::vector<std::string> argv) {
  const sys::ProcessResult r = sys::run_process(argv);
  EXPECT_TRUE(r.ok()) << argv[0] << ": " << r.error << r.stderr_text;
  return r.stdout_text;
}

class PdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!sys::find_program("pdftotext") || !sys::find_program("pdfinfo")) {
      GTEST_SKIP() << "poppler-utils not installed";
    }
  }
  std::string text_of(const std::filesystem::path& pdf) {
    return tool_output({"pdftotext", "-layout", pdf.string(), "-"});
  }
  // pdfinfo prints a "Pages:" line. The count starts after the six characters of that label and
  // the blanks that follow it, and runs to the line end; "?" is returned if the line is missing.
  std::string pages_of(const std::filesystem::path& pdf) {
    const std::string info = tool_output({"pdfinfo", pdf.string()});
    const std::size_t at = info.find("Pages:");
    if (at == std::string::npos) return "?";
    const std::size_t begin = info.find_first_not_of(' ', at + 6);
    return info.substr(begin, info.find('\n', begin) - begin);
  }
  testing::TempDir dir_;
};

TEST_F(PdfTest, PrintedPagesBecomePdfPages) {
  const auto spool = dir_ / "TMPT_3.TXT";
  {
    PrintJob job(Destination::Pdf, spool);
    job.code("\x1bW\x01");  // a PDF job leaves codes out
    job.at(1, 0, "Reiseb\x81ro M\x81ller");                  // ü
    job.at(3, 0, "\xda\xc4\xc4\xc4\xc4\xbf");                // ┌────┐
    job.at(4, 0, "\xb3Kabine\xb3");                            // │Kabine│
    job.at(6, 0, std::string(120, '='));                     // wider than the paper
    job.at(7, 0, "Seite: 1");
    job.eject();
    for (int r = 0; r < 80; ++r) job.at(r, 2, "Zeile " + std::to_string(r + 1));
    job.eject();
    ASSERT_TRUE(job.finish().ok());
  }
  const auto pdf = dir_ / "P_3_0915.PDF";
  ASSERT_TRUE(convert_spool_to_pdf(spool, pdf).ok());

  // One sheet ejected, then 80 lines: 68 on a page, the rest on the next.
  EXPECT_EQ(pages_of(pdf), "3");
  const std::string text = text_of(pdf);
  EXPECT_NE(text.find("Reisebüro Müller"), std::string::npos) << text;
  EXPECT_NE(text.find("┌────┐"), std::string::npos) << text;
  EXPECT_NE(text.find("│Kabine│"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(120, '=')), std::string::npos);
  EXPECT_NE(text.find("Zeile 68"), std::string::npos);
  // pdftotext ends each page with a form feed. So "Zeile 68" must come before the first form feed
  // after "Zeile 1", and "Zeile 69" after the form feed that follows "Zeile 68".
  EXPECT_LT(text.find("Zeile 68"), text.find('\f', text.find("Zeile 1\n")));
  EXPECT_GT(text.find("Zeile 69"), text.find('\f', text.find("Zeile 68")));
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

TEST_F(PdfTest, ControlCodesAndCarriageReturnsOnTheLine) {
  const auto pdf = dir_ / "codes.pdf";
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL of the code sequence inside the string. After "\r" the
  // line starts again at column 0, where blanks leave the earlier characters standing and XY
  // replaces D and E, giving "ABCXYF".
  ASSERT_TRUE(write_pdf("\x1bW\x01WIDE\x1bW\x00 \x0f" "small\x12\r\nABCDEF\r   XY\r\n"s, pdf).ok());
  EXPECT_EQ(pages_of(pdf), "1");
  const std::string text = text_of(pdf);
  EXPECT_NE(text.find("WIDE small"), std::string::npos) << text;
  EXPECT_NE(text.find("ABCXYF"), std::string::npos) << text;

  // An empty spool is one empty page, not a broken file.
  ASSERT_TRUE(write_pdf("", pdf).ok());
  EXPECT_EQ(pages_of(pdf), "1");
  // Two form feeds give two pages, so each form feed closes a page and nothing opens after the
  // last one.
  ASSERT_TRUE(write_pdf("\f\f", pdf).ok());
  EXPECT_EQ(pages_of(pdf), "2");
}

// A font that cannot be loaded fails with its path in the error and leaves no PDF behind. A
// missing spool or output directory fails too.
TEST_F(PdfTest, MissingFontOrSpoolIsAnError) {
  const auto pdf = dir_ / "x.pdf";
  PdfLayout layout;
  layout.font = dir_ / "none.ttf";
  const Result r = write_pdf("Text", pdf, layout);
  EXPECT_NE(r.error.find("none.ttf"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_FALSE(convert_spool_to_pdf(dir_ / "missing.txt", pdf).ok());
  EXPECT_FALSE(write_pdf("Text", dir_ / "no-dir" / "x.pdf").ok());
}

}  // namespace
}  // namespace pelora::print
