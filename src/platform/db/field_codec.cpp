/*
 * Converts field values to and from the fixed-width bytes of a record. Numbers are written through
 * decimal_text, which turns a double into its rounded decimal digits; fits_number and
 * format_number share it and the same sign rule, so the check and the write always agree. Reading
 * never throws: unreadable bytes read as 0, false or whatever text::from_dtos makes of them.
 */
#include "platform/db/field_codec.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace pelora::db {

namespace {

// The decimal digits of |value| rounded half away from zero to `decimals`
// places, as "123.45" (no sign). Returns the length written to buf, 0 when
// the value is not finite or has more than 20 integer digits.
// REQUIRES: buf holds at least 64 bytes; 0 <= decimals <= 18.
int decimal_text(double value, int decimals, char* buf) {
  // Not finite, or 20 or more integer digits: 0, which the callers turn into asterisks.
  if (!std::isfinite(value)) return 0;
  double mag = std::fabs(value);
  if (mag >= 1e20) return 0;
  // The shortest fixed form that reads back as the same double.
  char digits[400];
  // A tiny value such as 1e-300 needs about 300 fraction digits in fixed form, hence the 400
  // bytes.
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, mag, std::chars_format::fixed);
  if (ec != std::errc()) return 0;
  std::string_view s(digits, static_cast<std::size_t>(end - digits));
  std::size_t dot = s.find('.');
  std::string_view ip = dot == std::string_view::npos ? s : s.substr(0, dot);
  std::string_view fp = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  // Work on a digit string: integer part then `decimals` fraction digits.
  char work[64];
  int n = 0;
  // The extra leading digit takes a carry: 9.995 with 2 decimals gives work "09999", rounds to
  // "10000" and yields "10.00". int_len counts this digit.
  work[n++] = '0';  // room for a carry
  for (char c : ip) work[n++] = c;
  int int_len = static_cast<int>(ip.size()) + 1;
  for (int i = 0; i < decimals; ++i)
    work[n++] = i < static_cast<int>(fp.size()) ? fp[static_cast<std::size_t>(i)] : '0';
  // Only the first dropped digit of the shortest text decides, so 2.675 becomes "2.68" although
  // its binary value lies just below.
  bool round_up = static_cast<int>(fp.size()) > decimals && fp[static_cast<std::size_t>(decimals)] >= '5';
  if (round_up) {
    int i = n - 1;
    while (i >= 0) {
      if (work[i] == '9') {
        work[i] = '0';
        --i;
      } else {
        ++work[i];
        break;
      }
    }
  }
  // Drop leading zeros of the integer part, keeping one.
  int start = 0;
  while (start < int_len - 1 && work[start] == '0') ++start;
  int len = 0;
  for (int i = start; i < int_len; ++i) buf[len++] = work[i];
  if (decimals > 0) {
    buf[len++] = '.';
    for (int i = int_len; i < n; ++i) buf[len++] = work[i];
  }
  return len;
}

// True when the rounded text is zero, so -0.001 at 2 decimals is written "0.00" with no minus
// sign.
bool all_zero_digits(const char* s, int n) {
  for (int i = 0; i < n; ++i)
    if (s[i] != '0' && s[i] != '.') return false;
  return true;
}

}  // namespace

double parse_number(std::string_view raw) {
  // Blanks and NULs are trimmed and a leading "+" is skipped, since from_chars rejects it. Empty,
  // blank or asterisk bytes read as 0.
  std::size_t b = 0, e = raw.size();
  while (b < e && (raw[b] == ' ' || raw[b] == '\0')) ++b;
  while (e > b && (raw[e - 1] == ' ' || raw[e - 1] == '\0')) --e;
  if (b < e && raw[b] == '+') ++b;
  if (b == e) return 0;
  double v = 0;
  auto [p, ec] = std::from_chars(raw.data() + b, raw.data() + e, v, std::chars_format::fixed);
  if (ec != std::errc()) return 0;
  (void)p;
  return v;
}

// The fast path takes blanks, an optional "-", digits and at most two decimals up to the last
// byte. For example, "  -12.5" gives 12, then 5 scaled to 50, so -1250.
std::int64_t parse_cents(std::string_view raw) {
  std::size_t i = 0;
  while (i < raw.size() && raw[i] == ' ') ++i;
  bool negative = false;
  if (i < raw.size() && raw[i] == '-') {
    negative = true;
    ++i;
  }
  std::int64_t units = 0;
  int int_digits = 0;
  for (; i < raw.size() && raw[i] >= '0' && raw[i] <= '9'; ++i, ++int_digits) units = units * 10 + (raw[i] - '0');
  std::int64_t cents = 0;
  int decimals = 0;
  if (i < raw.size() && raw[i] == '.') {
    for (++i; i < raw.size() && raw[i] >= '0' && raw[i] <= '9'; ++i, ++decimals) cents = cents * 10 + (raw[i] - '0');
  }
  // Any other form falls back to parse_number and llround. That covers trailing blanks, "+",
  // asterisks, "1.005", or more than 15 integer digits, where units*100 could grow too large.
  if (i != raw.size() || decimals > 2 || int_digits > 15)
    return static_cast<std::int64_t>(std::llround(parse_number(raw) * 100.0));
  if (decimals == 1) cents *= 10;
  const std::int64_t c = units * 100 + cents;
  return negative ? -c : c;
}

text::Date parse_date(std::string_view raw) { return text::from_dtos(raw); }

// Only the first byte counts, so a blank or "?" reads as false.
bool parse_logical(std::string_view raw) {
  if (raw.empty()) return false;
  char c = raw[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// Cut or padded to exactly width bytes, with no terminator.
void format_text(std::string_view value, char* out, int width) {
  auto w = static_cast<std::size_t>(width);
  std::size_t n = value.size() < w ? value.size() : w;
  std::memcpy(out, value.data(), n);
  std::memset(out + n, ' ', w - n);
}

bool fits_number(double value, int width, int decimals) {
  char buf[64];
  int len = decimal_text(value, decimals, buf);
  if (len == 0) return false;
  bool neg = value < 0 && !all_zero_digits(buf, len);
  // A minus takes one byte: -12.5 with width 5 and 2 decimals needs "-12.50", which is 6 bytes, so
  // false.
  return len + (neg ? 1 : 0) <= width;
}

void format_number(double value, char* out, int width, int decimals) {
  char buf[64];
  int len = decimal_text(value, decimals, buf);
  bool neg = len > 0 && value < 0 && !all_zero_digits(buf, len);
  int total = len + (neg ? 1 : 0);
  if (len == 0 || total > width) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return;
  }
  // Right-aligned: 3.5 with width 6 and 2 decimals gives "  3.50".
  int pad = width - total;
  std::memset(out, ' ', static_cast<std::size_t>(pad));
  if (neg) out[pad++] = '-';
  std::memcpy(out + pad, buf, static_cast<std::size_t>(len));
}

void format_date(text::Date value, char* out) {
  // An empty date is stored as eight blanks; any other is stored as the first 8 bytes of to_dtos.
  if (value.empty()) {
    std::memset(out, ' ', 8);
    return;
  }
  std::string s = text::to_dtos(value);
  std::memcpy(out, s.data(), 8);
}

void format_logical(bool value, char* out) { out[0] = value ? 'T' : 'F'; }

}  // namespace pelora::db
