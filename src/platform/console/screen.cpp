/*
 * Renders the cell grid as text: each code page 850 byte becomes its UTF-8 glyph. dump numbers
 * every row and puts bars at both ends of it.
 */
#include "platform/console/screen.h"

#include <cstdio>

#include "platform/text/cp850.h"

namespace pelora::console {

std::string ScreenBuffer::row_text(int row) const {
  std::string out;
  out.reserve(kCols + 16);
  for (int c = 0; c < kCols; ++c) text::append_utf8(out, text::cp850_glyph(at(row, c).ch));
  return out;
}

std::string ScreenBuffer::dump() const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    char num[8];
    std::snprintf(num, sizeof num, "%02d|", r);
    out += num;
    out += row_text(r);
    out += "|\n";
  }
  return out;
}

}  // namespace pelora::console
