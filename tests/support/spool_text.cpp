/*
 * Walks the bytes once, building the current line and flushing it through end_line at CR LF or a
 * lone LF, which adds the line's mark. lines_around() finds the line holding the mark and widens
 * by whole lines both ways.
 */
#include "support/spool_text.h"

#include <cstdio>

namespace pelora::testing {

std::string spool_text(std::string_view bytes) {
  std::string out, line;
  auto end_line = [&](std::string_view mark) {
    // The bar goes in before the mark: "ab " then LF gives "ab |[LF]".
    if (!line.empty() && line.back() == ' ') line += '|';
    out += line;
    out += mark;
    out += '\n';
    line.clear();
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // A CR LF pair counts as one line end, and i skips the LF; a CR as the last byte becomes
    // "[CR]".
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      end_line("");
      ++i;
    } else if (c == '\n') {
      end_line("[LF]");
    } else if (c == '\f') {
      line += "[FF]";
    } else if (c == '\r') {
      line += "[CR]";
    } else if (c < 0x20 || c == 0x7f) {
      // ESC (0x1B) becomes "[1B]"; bytes from 0x80 up pass unchanged.
      char hex[8];
      std::snprintf(hex, sizeof hex, "[%02X]", c);
      line += hex;
    } else {
      line += static_cast<char>(c);
    }
  }
  // The last line, with no line end after it, gets the same bar but no newline.
  if (!line.empty() && line.back() == ' ') line += '|';
  return out + line;
}

std::string lines_around(std::string_view text, std::string_view mark, int before, int after) {
  const std::size_t hit = text.find(mark);
  if (hit == std::string_view::npos) return "";
  std::size_t from = text.rfind('\n', hit);
  from = from == std::string_view::npos ? 0 : from + 1;
  for (int i = 0; i < before && from > 0; ++i) {
    // from - 2 steps over the newline ending the previous line to find where that line starts: in
    // "a\nb\nc" with the hit in c, from is 4, rfind('\n', 2) is 1, so from becomes 2, the start of
    // b.
    const std::size_t p = from >= 2 ? text.rfind('\n', from - 2) : std::string_view::npos;
    from = p == std::string_view::npos ? 0 : p + 1;
  }
  std::size_t to = text.find('\n', hit);
  // to starts at the newline after the hit line and moves one line per step; npos takes the rest
  // of the text.
  for (int i = 0; i < after && to != std::string_view::npos; ++i) to = text.find('\n', to + 1);
  return std::string(text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
}

}  // namespace pelora::testing
