/*
 * Rounds doubles half away from zero by editing the digits of their shortest fixed decimal text.
 * round_half_away reads the rounded digits back as a double, str_trimmed and str print them with a
 * sign, and val reads a leading number out of a text.
 */
#include "platform/text/number.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/text/decimal.h"

namespace pelora::text {
namespace detail {

Decimal round_decimal(double x, int decimals) {
  Decimal out;
  // The shortest fixed form that reads back as x: the number as written.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed);
  std::string s(buf, res.ptr);
  const auto dot = s.find('.');
  std::string digits = dot == std::string::npos ? s : s.substr(0, dot) + s.substr(dot + 1);
  long point = dot == std::string::npos ? static_cast<long>(s.size()) : static_cast<long>(dot);

  // keep is the count of digits left after rounding: 2.675 at 2 places gives digits "2675", point
  // 1 and keep 3, so the '5' decides and "267" becomes "268".
  const long keep = point + decimals;
  if (keep < static_cast<long>(digits.size())) {
    // With keep below zero every digit lies right of the rounding place and the value rounds to
    // zero; at keep 0 the first digit decides, so 600 at -3 rounds up to 1000.
    const bool up = keep >= 0 && digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep < 0 ? 0 : keep));
    if (up) {
      long i = static_cast<long>(digits.size()) - 1;
      while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
      if (i >= 0) {
        ++digits[static_cast<std::size_t>(i)];
      } else {
        // A carry through all nines adds a digit and moves the point: 9.996 at 2 gives "999", then
        // "000", then "1000" with point 2, that is 10.00.
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  }
  // Digits now end at position `keep` (or earlier when x had fewer digits);
  // the part before `point` is the integer.
  if (static_cast<long>(digits.size()) < point) digits.append(static_cast<std::size_t>(point) - digits.size(), '0');
  out.int_digits = digits.substr(0, static_cast<std::size_t>(point));
  if (decimals > 0) {
    out.frac_digits = digits.substr(static_cast<std::size_t>(point));
    out.frac_digits.resize(static_cast<std::size_t>(decimals), '0');
  }
  const auto first = out.int_digits.find_first_not_of('0');
  out.int_digits = first == std::string::npos ? "0" : out.int_digits.substr(first);
  // A result of zero drops the sign, so -0.004 at 2 places and -0.0 both come out unsigned.
  const bool zero = out.int_digits == "0" && out.frac_digits.find_first_not_of('0') == std::string::npos;
  out.negative = std::signbit(x) && !zero;
  return out;
}

}  // namespace detail

double round_half_away(double x, int decimals) {
  if (!std::isfinite(x)) return x;
  const detail::Decimal d = detail::round_decimal(x, decimals);
  std::string s = d.int_digits;
  if (!d.frac_digits.empty()) s += "." + d.frac_digits;
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return d.negative ? -v : v;
}

std::string str_trimmed(double x, int decimals) {
  if (!std::isfinite(x)) return "*";
  // Negative decimals are clamped to 0, so STR never rounds to tens.
  const detail::Decimal d = detail::round_decimal(x, decimals < 0 ? 0 : decimals);
  std::string s = d.negative ? "-" : "";
  s += d.int_digits;
  if (!d.frac_digits.empty()) s += "." + d.frac_digits;
  return s;
}

std::string str(double x, int width, int decimals) {
  if (width <= 0) return std::string();
  const auto w = static_cast<std::size_t>(width);
  if (!std::isfinite(x)) return std::string(w, '*');
  std::string s = str_trimmed(x, decimals);
  // A text longer than width becomes all asterisks: -12.5 at width 4 and 1 decimal needs "-12.5",
  // five characters.
  if (s.size() > w) return std::string(w, '*');
  return std::string(w - s.size(), ' ') + s;
}

double val(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::string t;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    if (s[i] == '-') t += '-';
    ++i;
  }
  bool point = false;
  bool any = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      t += c;
      any = true;
    } else if (c == '.' && !point) {
      t += c;
      point = true;
    } else {
      break;
    }
  }
  // Text with no digit at all, such as "", "-" or "-.", gives 0.
  if (!any) return 0;
  if (t.back() == '.') t.pop_back();
  double v = 0;
  const char* first = t.data();
  if (*first == '-') ++first;
  std::from_chars(first, t.data() + t.size(), v);
  return t[0] == '-' ? -v : v;
}

}  // namespace pelora::text
