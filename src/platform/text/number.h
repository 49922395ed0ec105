#pragma once
// Numbers as texts: rounding money half away from zero, the language's
// STR(n, width, decimals) and VAL(text).

#include <string>
#include <string_view>

namespace pelora::text {

// `x` rounded to `decimals` places (may be negative: -2 rounds to hundreds),
// halves away from zero. The half is judged on the shortest decimal form of
// `x`, so values whose binary form lies just below a half still round up as
// written: 2.675 -> 2.68, 1.005 -> 1.01, -2.5 -> -3.
// REQUIRES: -15 <= decimals <= 15.
double round_half_away(double x, int decimals);

// The language's STR(): `x` rounded half away from zero to `decimals` places,
// right-aligned in `width` characters ("-" before the first digit, "0" before
// the point of a value below 1, no "-0"); `width` asterisks when it does not
// fit (or x is not finite). With decimals > 0 the width includes the point.
std::string str(double x, int width = 10, int decimals = 0);

// Like str() without alignment: the shortest text (no leading blanks).
std::string str_trimmed(double x, int decimals);

// The language's VAL(): leading blanks, an optional sign, digits and one
// decimal point; reading stops at the first other character. "" and text
// without a leading number give 0.
double val(std::string_view s);

}  // namespace pelora::text
