#include "platform/print/pdf.h"

#include <hpdf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "platform/print/drop_files.h"
#include "platform/sys/temp_files.h"
#include "platform/text/cp850.h"

namespace pelora::print {

namespace {

constexpr unsigned char kEsc = 0x1B;
// Printer commands ESC <letter> <one parameter byte> that the spool may hold
// (wide, style, underline, condensed width ...); the parameter goes with them.
constexpr std::string_view kEscWithParameter = "W!-xSwlQ3AJtRkpUM";
// A4 in points.
constexpr double kPageWidth = 595.276;
constexpr double kPageHeight = 841.89;
// Narrower than this a page would be unreadable; longer lines are cut there.
constexpr double kMinScalePercent = 30;

using Page = std::vector<std::string>;  // lines of code-page-850 cells

// Puts byte `c` into the cell at `col`; a blank never erases what a
// carriage return went back over, as on paper.
void put_cell(std::string& line, std::size_t col, char c) {
  if (col >= line.size()) line.resize(col + 1, ' ');
  if (c != ' ') line[col] = c;
}

bool blank_page(const Page& p) {
  return std::all_of(p.begin(), p.end(), [](const std::string& l) {
    return l.find_first_not_of(' ') == std::string::npos;
  });
}

// The printed pages of a spool text: form feeds end pages, CR returns to
// column 0 of the same line, codes and other control bytes take no room.
std::vector<Page> split_pages(std::string_view text, int lines_per_page) {
  std::vector<Page> sheets;  // as separated by form feeds
  Page page;
  std::string line;
  std::size_t col = 0;
  auto end_line = [&] {
    page.push_back(std::move(line));
    line.clear();
    col = 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      end_line();
    } else if (c == '\r') {
      col = 0;
    } else if (c == '\f') {
      end_line();
      sheets.push_back(std::move(page));
      page.clear();
    } else if (c == '\t') {
      col = (col / 8 + 1) * 8;
    } else if (c == kEsc) {
      if (i + 1 < text.size()) {
        ++i;
        if (kEscWithParameter.find(text[i]) != std::string_view::npos && i + 1 < text.size()) ++i;
      }
    } else if (c < 0x20 || c == 0x7F) {
      // other printer control bytes (condensed on/off, bell ...) print nothing
    } else {
      put_cell(line, col++, static_cast<char>(c));
    }
  }
  end_line();
  sheets.push_back(std::move(page));
  // The closing eject of a report leaves nothing after it: no blank sheet.
  if (sheets.size() > 1 && blank_page(sheets.back())) sheets.pop_back();

  std::vector<Page> pages;
  for (Page& s : sheets) {
    while (!s.empty() && s.back().find_first_not_of(' ') == std::string::npos) s.pop_back();
    if (s.empty()) {
      pages.emplace_back();
      continue;
    }
    for (std::size_t first = 0; first < s.size(); first += static_cast<std::size_t>(lines_per_page)) {
      const std::size_t last = std::min(s.size(), first + static_cast<std::size_t>(lines_per_page));
      pages.emplace_back(std::make_move_iterator(s.begin() + static_cast<std::ptrdiff_t>(first)),
                         std::make_move_iterator(s.begin() + static_cast<std::ptrdiff_t>(last)));
    }
  }
  return pages;
}

struct HaruError {
  HPDF_STATUS code = 0;
  HPDF_STATUS detail = 0;
};

void HPDF_STDCALL on_haru_error(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data) {
  auto* e = static_cast<HaruError*>(user_data);
  if (e->code == 0) {
    e->code = error_no;
    e->detail = detail_no;
  }
}

// The document is freed whatever way the conversion leaves.
class HaruDoc {
 public:
  explicit HaruDoc(HaruError& err) : doc_(HPDF_New(on_haru_error, &err)) {}
  ~HaruDoc() {
    if (doc_ != nullptr) HPDF_Free(doc_);
  }
  HaruDoc(const HaruDoc&) = delete;
  HaruDoc& operator=(const HaruDoc&) = delete;
  HPDF_Doc get() const { return doc_; }

 private:
  HPDF_Doc doc_;
};

std::string haru_message(const HaruError& e) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "PDF library error 0x%04X/%u", static_cast<unsigned>(e.code),
                static_cast<unsigned>(e.detail));
  return buf;
}

std::string rtrimmed(const std::string& s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace

Result write_pdf(std::string_view spool_text, const std::filesystem::path& pdf,
                 const PdfLayout& layout) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(layout.font, ec)) {
    return Result::failure("font not found: " + layout.font.string());
  }
  const int lpp = std::max(1, layout.lines_per_page);
  const std::vector<Page> pages = split_pages(spool_text, lpp);

  HaruError err;
  HaruDoc doc(err);
  if (doc.get() == nullptr) return Result::failure("PDF library could not start");
  HPDF_Doc d = doc.get();
  HPDF_SetCompressionMode(d, HPDF_COMP_ALL);
  HPDF_UseUTFEncodings(d);
  HPDF_SetCurrentEncoder(d, "UTF-8");
  const char* font_name = HPDF_LoadTTFontFromFile(d, layout.font.c_str(), HPDF_TRUE);
  HPDF_Font font = font_name != nullptr ? HPDF_GetFont(d, font_name, "UTF-8") : nullptr;
  if (font == nullptr || err.code != 0) {
    return Result::failure("cannot load the font " + layout.font.string() + " (" +
                           haru_message(err) + ")");
  }

  const double leading = (kPageHeight - 2 * layout.top_margin) / lpp;
  const double usable_width = kPageWidth - 2 * layout.left_margin;
  for (const Page& lines : pages) {
    HPDF_Page page = HPDF_AddPage(d);
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(kPageWidth));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(kPageHeight));
    HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(layout.font_size));
    const double cell = HPDF_Page_TextWidth(page, "0");

    std::vector<std::string> utf8;
    utf8.reserve(lines.size());
    std::size_t widest = 0;
    for (const std::string& l : lines) {
      std::string t = rtrimmed(l);
      widest = std::max(widest, t.size());
      utf8.push_back(text::cp850_to_utf8(t));
    }
    if (widest > 0 && cell > 0 && widest * cell > usable_width) {
      const double scale = std::max(kMinScalePercent, 100.0 * usable_width / (widest * cell));
      HPDF_Page_SetHorizontalScalling(page, static_cast<HPDF_REAL>(scale));
    }
    HPDF_Page_BeginText(page);
    double y = kPageHeight - layout.top_margin - layout.font_size;
    for (const std::string& t : utf8) {
      if (!t.empty()) {
        HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(layout.left_margin),
                          static_cast<HPDF_REAL>(y), t.c_str());
      }
      y -= leading;
    }
    HPDF_Page_EndText(page);
    if (err.code != 0) return Result::failure("cannot lay out the PDF: " + haru_message(err));
  }

  // Made in memory and written here, not by the library, so that a write
  // the system refuses (a full disk) comes with its reason; under a marked
  // name of this writer and renamed into place whole.
  if (HPDF_SaveToStream(d) != HPDF_OK || err.code != 0)
    return Result::failure("cannot lay out the PDF: " + haru_message(err));
  std::string bytes(HPDF_GetStreamSize(d), '\0');
  HPDF_ResetStream(d);
  for (std::size_t got = 0; got < bytes.size();) {
    auto n = static_cast<HPDF_UINT32>(bytes.size() - got);
    const HPDF_STATUS st = HPDF_ReadFromStream(d, reinterpret_cast<HPDF_BYTE*>(bytes.data() + got), &n);
    got += n;
    if (st == HPDF_STREAM_EOF || n == 0) {
      bytes.resize(got);
      break;
    }
    if (st != HPDF_OK) return Result::failure("cannot lay out the PDF: " + haru_message(err));
  }
  sys::MarkedTemp tmp(pdf);
  if (!tmp) return Result::failure("cannot write " + pdf.string() + ": " + tmp.error().message());
  if (const std::error_code written = tmp.write(bytes))
    return Result::failure("cannot write " + pdf.string() + ": " + written.message());
  if (const std::error_code placed = tmp.put_in_place(true, false))
    return Result::failure("cannot write " + pdf.string() + ": " + placed.message());
  return Result::success();
}

Result convert_spool_to_pdf(const std::filesystem::path& spool, const std::filesystem::path& pdf,
                            const PdfLayout& layout) {
  std::string text;
  if (Result r = read_file_bytes(spool, text); !r.ok()) return r;
  return write_pdf(text, pdf, layout);
}

}  // namespace pelora::print
