#pragma once
// Decimal rounding on the shortest decimal form of a double: the common core
// of round_half_away(), str() and number pictures. Internal to the text layer.

#include <string>

namespace pelora::text::detail {

struct Decimal {
  bool negative = false;   // never set for a value that rounds to zero
  std::string int_digits;  // at least "0", no leading zeros
  std::string frac_digits; // exactly `decimals` digits (none when decimals <= 0)
};

// |x| rounded half away from zero at `decimals` places (negative: left of the
// point). REQUIRES: x is finite.
Decimal round_decimal(double x, int decimals);

}  // namespace pelora::text::detail
