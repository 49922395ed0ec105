#pragma once
// A book screen test that reads back what a report printed: the printer's
// file (the DOSPRN path) or the PDF through pdftotext.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "book_screen_fixture.h"
#include "platform/sys/process.h"

namespace pelora::cashbooks::testing {

class PrintoutTest : public ScreenTest {
 protected:
  // Printer output goes into a file from now on.
  void to_printer() {
    printer_ = cs.hs.root.path() / "printer.txt";
    std::filesystem::remove(printer_);
    cs.st.g.P_DOSPRN = printer_.string();
  }
  std::string printed() {
    std::ifstream in(printer_, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The text of the PDF made last, which is removed.
  std::string pdf_text() {
    std::filesystem::path pdf;
    for (const auto& e : std::filesystem::directory_iterator(cs.st.paths.dir(sys::Dir::Pdf)))
      if (e.path().extension() == ".PDF") pdf = e.path();
    EXPECT_FALSE(pdf.empty());
    if (pdf.empty()) return {};
    const sys::ProcessResult r =
        sys::run_process(std::vector<std::string>{"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"});
    EXPECT_TRUE(r.ok()) << r.error << r.stderr_text;
    std::filesystem::remove(pdf);
    return r.stdout_text;
  }
  // The line of `out` that holds `what`.
  static std::string line_of(const std::string& out, std::string_view what) {
    const std::size_t at = out.find(what);
    if (at == std::string::npos) return {};
    const std::size_t begin = out.rfind('\n', at) + 1, end = out.find('\n', at);
    return out.substr(begin, end - begin);
  }

  std::filesystem::path printer_;
};

}  // namespace pelora::cashbooks::testing
