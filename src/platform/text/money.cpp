#include "platform/text/money.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "platform/text/number.h"

namespace pelora::text {
namespace {

using Raw = Money::Raw;

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
constexpr std::int64_t kIntPow10[] = {1,          10,          100,          1'000,          10'000,         100'000,
                                      1'000'000,  10'000'000,  100'000'000,  1'000'000'000,  10'000'000'000};

// q = n / d rounded half away from zero. REQUIRES: d > 0.
template <typename I>
constexpr I div_half_away(I n, I d) {
  I q = n / d;
  I r = n % d;
  if (r < 0) r = -r;
  if (r >= d - r) q += (n < 0 ? -1 : 1);
  return q;
}

// raw / d rounded half away from zero, as a 64-bit integer. Most amounts
// fit 64 bits, where the division is much cheaper.
std::int64_t rounded_quotient(Raw raw, std::int64_t d) {
  constexpr Raw lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
  if (raw >= lo && raw <= hi) return div_half_away<std::int64_t>(static_cast<std::int64_t>(raw), d);
  const Raw q = div_half_away<Raw>(raw, d);
  if (q < lo || q > hi) throw std::range_error("amount out of range");
  return static_cast<std::int64_t>(q);
}

void check_decimals(int decimals) {
  if (decimals < 0 || decimals > 10) throw std::invalid_argument("decimals out of range");
}

// v x 10^decimals as a whole number, halves away from zero, judged on
// the shortest decimal form of v as round_half_away() judges it.
std::int64_t whole_at(double v, int decimals) {
  check_decimals(decimals);
  const double x = v * kPow10[decimals];
  // Beyond 2^52 a double has no fraction to round; such an amount (45
  // thousand billion units at two decimals) is a broken input.
  if (!(std::fabs(x) < 4503599627370496.0)) throw std::range_error("amount out of range");
  // The product is the decimal value up to a few units of the last place.
  // Away from a half that cannot change the nearest whole number; near a
  // half the shortest decimal form of v decides, as everywhere else.
  const double frac = std::fabs(x - std::trunc(x));
  const double tolerance = 1e-6 + std::fabs(x) * 1e-14;
  if (std::fabs(frac - 0.5) > tolerance) return std::llround(x);
  return std::llround(round_half_away(v, decimals) * kPow10[decimals]);
}

template <typename I>
I checked_mul(I a, I b) {
  I p;
  if (__builtin_mul_overflow(a, b, &p)) throw std::range_error("amount out of range");
  return p;
}

// Two decimals of |c| after the point, sign first.
void append_cents(std::string& out, std::int64_t c) {
  if (c < 0) out += '-';
  std::uint64_t u = c < 0 ? 0 - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
  char buf[24];
  char* const end = buf + sizeof buf;
  char* p = end;
  *--p = static_cast<char>('0' + u % 10);
  u /= 10;
  *--p = static_cast<char>('0' + u % 10);
  u /= 10;
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  out.append(p, end);
}

}  // namespace

Rate Rate::percent(double p) { return Rate{whole_at(p, 2)}; }

Money Money::units(double v, int decimals) {
  return Money{static_cast<Raw>(whole_at(v, decimals)) * (kPerUnit / kIntPow10[decimals])};
}

std::int64_t Money::to_cents() const { return rounded_quotient(raw, static_cast<std::int64_t>(kPerCent)); }

Money Money::rounded_whole() const { return Money{div_half_away<Raw>(raw, kPerUnit) * kPerUnit}; }

double Money::stored(int decimals) const {
  check_decimals(decimals);
  const std::int64_t n = rounded_quotient(raw, kIntPow10[10 - decimals]);
  // One correctly rounded division: the double nearest the decimal.
  return static_cast<double>(n) / kPow10[decimals];
}

std::string Money::plain() const {
  std::string s;
  append_plain(s);
  return s;
}

void Money::append_plain(std::string& out) const { append_cents(out, to_cents()); }

Money percent_of(Money amount, Rate rate) {
  // raw x hundredths / 100 (hundredths) / 100 (percent).
  return Money{div_half_away<Raw>(checked_mul<Raw>(amount.raw, rate.hundredths), 10'000)};
}

Money scaled(Money amount, std::int64_t num, std::int64_t den) {
  if (den <= 0) throw std::invalid_argument("scaled: denominator not positive");
  const Raw n = checked_mul<Raw>(amount.raw, num);
  return Money{div_half_away<Raw>(n, checked_mul<Raw>(den, Money::kPerCent)) * Money::kPerCent};
}

Money contained_vat(Money gross, Rate rate) {
  // gross x (R/100) / (100 + R/100) = gross x R / (10000 + R), R in hundredths.
  const std::int64_t den = 10'000 + rate.hundredths;
  if (den <= 0) return Money{};
  return scaled(gross, rate.hundredths, den);
}

std::ostream& operator<<(std::ostream& os, Money m) {
  std::string s = m.raw < 0 ? "-" : "";
  const Raw a = m.raw < 0 ? -m.raw : m.raw;
  Raw whole = a / Money::kPerUnit;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
    whole /= 10;
  } while (whole != 0);
  s += digits;
  std::string frac(10, '0');
  Raw f = a % Money::kPerUnit;
  for (int i = 9; i >= 0; --i, f /= 10) frac[static_cast<std::size_t>(i)] = static_cast<char>('0' + static_cast<int>(f % 10));
  while (frac.size() > 2 && frac.back() == '0') frac.pop_back();
  return os << s << '.' << frac;
}

std::ostream& operator<<(std::ostream& os, Rate r) { return os << r.value() << '%'; }

}  // namespace pelora::text
