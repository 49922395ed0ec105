/*
 * Picks number pictures wide enough that an amount never prints as asterisks. amount_fits is the
 * one test everything uses. amount_column tries the given picture, then wider ones in the same
 * style up to the row's room, then pictures without separators. amount_text runs the same search
 * for one value, with the picture's own width as room.
 */
#include "platform/text/amount_text.h"

#include <algorithm>
#include <cmath>

#include "platform/text/picture.h"

namespace pelora::text {
namespace {

// More integer positions than any amount needs; ends the search for a
// value that no width holds (not finite).
constexpr int kMostDigits = 30;

struct Shape {
  int int_digits = 0;
  int decimals = 0;
  bool separators = false;
};

// Digit positions before the point, or all of them when there is no point, are integer positions.
// Example: "9,999,999.99" gives 7, 2 and separators.
Shape shape_of(std::string_view picture) {
  Shape s;
  const auto point = picture.find('.');
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const char c = picture[i];
    if (c == ',') {
      s.separators = true;
    } else if (Picture::is_digit_position(c)) {
      if (point == std::string_view::npos || i < point)
        ++s.int_digits;
      else
        ++s.decimals;
    }
  }
  return s;
}

// "99,999,999.99" from 8 integer positions, 2 decimals and separators.
std::string picture_of(int int_digits, int decimals, bool separators) {
  std::string out;
  for (int i = 0; i < int_digits; ++i) {
    // A comma goes before each position that has a multiple of three positions after it. With 8
    // positions that is before the third and the sixth: "99,999,999".
    if (separators && i > 0 && (int_digits - i) % 3 == 0) out += ',';
    out += '9';
  }
  if (decimals > 0) out += "." + std::string(static_cast<std::size_t>(decimals), '9');
  return out;
}

bool all_fit(std::span<const double> values, std::string_view picture) {
  return std::all_of(values.begin(), values.end(), [&](double v) { return amount_fits(v, picture); });
}

}  // namespace

bool amount_fits(double x, std::string_view picture) {
  return std::isfinite(x) && transform(x, picture).find('*') == std::string::npos;
}

std::string amount_column(std::string_view picture, std::span<const double> values, int room) {
  if (all_fit(values, picture)) return std::string(picture);
  const Shape s = shape_of(picture);
  // Wider, in the picture's own style, while the line has room.
  for (int n = s.int_digits + 1; n <= kMostDigits; ++n) {
    const std::string wider = picture_of(n, s.decimals, s.separators);
    // Each later n is wider still, so the first picture too wide for the row ends the search.
    if (static_cast<int>(wider.size()) > room) break;
    if (all_fit(values, wider)) return wider;
  }
  // Without separators: first in the picture's width, then as wide as needed.
  const int point = s.decimals > 0 ? s.decimals + 1 : 0;
  std::string plain;
  // Example: "9,999,999.99" is 12 wide, 3 of them for ".99", so the first try is "999999999.99",
  // also 12 wide. When no width up to kMostDigits fits, the widest one tried is returned.
  for (int n = std::max(1, static_cast<int>(picture.size()) - point); n <= kMostDigits; ++n) {
    plain = picture_of(n, s.decimals, false);
    if (all_fit(values, plain)) break;
  }
  return plain;
}

std::string amount_text(double x, std::string_view picture) {
  if (amount_fits(x, picture) || !std::isfinite(x)) return transform(x, picture);
  const double one[] = {x};
  // Room is the picture's own width, so a wider picture with separators is taken only when it is
  // no wider than the picture.
  return transform(x, amount_column(picture, one, static_cast<int>(picture.size())));
}

int amount_start(int col, int picture_width, int width, int used, bool after_moved) {
  // Example: col 10, a picture 12 wide and a text 13 wide start at 9. With used 9 the text is
  // wider than its picture, so it moves to 10.
  const int start = std::max(col, 0) + picture_width - width;
  if (used <= 0) return start;
  const bool keep_blank = width > picture_width || after_moved;
  return start < used || (keep_blank && start == used) ? used + 1 : start;
}

}  // namespace pelora::text
