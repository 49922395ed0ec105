#pragma once
// The PDF converter: spool text (code page 850, CR LF lines, form feeds
// between pages) laid out on A4 pages in a monospaced TrueType font that has
// the umlauts and box-drawing characters. One PDF page per printed page: a
// form feed starts a new one, and so does a page that runs past the lines
// per page. Printer control codes are left out. A page whose longest line is
// wider than the paper is narrowed (as condensed print would be) rather
// than cut.

#include <filesystem>
#include <string_view>

#include "platform/print/result.h"

namespace pelora::print {

struct PdfLayout {
  std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  double font_size = 10;    // points
  double top_margin = 30;   // points
  double left_margin = 30;  // points
  int lines_per_page = 68;
};

// Writes `pdf` (replaced) from `spool_text`. Error when the font cannot be
// loaded or the file cannot be written; no half-written file is left.
Result write_pdf(std::string_view spool_text, const std::filesystem::path& pdf,
                 const PdfLayout& layout = {});

// The same from a spool file.
Result convert_spool_to_pdf(const std::filesystem::path& spool, const std::filesystem::path& pdf,
                            const PdfLayout& layout = {});

}  // namespace pelora::print
