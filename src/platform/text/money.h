#pragma once
// Money: the one type for amounts the program computes, and the one rule
// for rounding them.
//
// An amount is an exact decimal in units of 10^-10. Fields hold two
// decimals and rates two decimals of a percent, so sums, differences and
// percentages of amounts, and the VAT of a commission (a percentage of a
// percentage), are exact at this scale: nothing is rounded on the way. An
// amount is rounded once, half away from zero, where it is stored or
// printed (to_cents, rounded_cents, stored) or where a rule divides
// (scaled, contained_vat). Binary fractions would put half cents on the
// wrong side: the VAT in 100.47 at 20 % is 16.745 exactly, 16.75 rounded,
// but 16.744999... in double.
//
// The raw value has 128 bits: about +-1.7e28 units, far beyond any sum of
// fields. Only the conversions to cents and doubles need the value inside
// +-9.2e16 units; beyond that they throw std::range_error.

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace pelora::text {

// A percentage with two decimals (fields N 5,2), held in hundredths.
struct Rate {
  std::int64_t hundredths = 0;

  // A rate as a field or an input holds it; finer than two decimals is
  // rounded half away from zero as written (see round_half_away).
  static Rate percent(double p);
  double value() const { return static_cast<double>(hundredths) / 100.0; }

  friend constexpr bool operator==(Rate, Rate) = default;
};

struct Money {
  __extension__ typedef __int128 Raw;
  static constexpr Raw kPerUnit = 10'000'000'000;  // raw per unit
  static constexpr Raw kPerCent = kPerUnit / 100;

  Raw raw = 0;

  constexpr Money() = default;
  // A raw value. Explicit, and the type is no aggregate, so that a bare
  // number in a brace list (a struct of amounts) never becomes a raw value.
  constexpr explicit Money(Raw r) : raw(r) {}

  static constexpr Money cents(std::int64_t c) { return Money{c * kPerCent}; }
  // A value as a number field or an input holds it, exact at `decimals`
  // places (0-10): anything finer is rounded half away from zero as
  // written, so 1.005 is 1.01 like everywhere else in the program.
  static Money units(double v, int decimals = 2);

  // Rounded to the cent, half away from zero.
  std::int64_t to_cents() const;
  Money rounded_cents() const { return cents(to_cents()); }
  // Rounded to whole units, half away from zero (the company's P_RND).
  Money rounded_whole() const;
  // The value for a number field or a picture: rounded half away from
  // zero to `decimals` places (0-10), then the nearest double.
  double stored(int decimals = 2) const;
  // Two decimals, no blanks, never "-0.00": "1234.50", "-0.50", "0.00".
  std::string plain() const;
  void append_plain(std::string& out) const;

  constexpr bool zero() const { return raw == 0; }
  constexpr bool positive() const { return raw > 0; }
  constexpr bool negative() const { return raw < 0; }

  friend constexpr Money operator+(Money a, Money b) { return Money{a.raw + b.raw}; }
  friend constexpr Money operator-(Money a, Money b) { return Money{a.raw - b.raw}; }
  friend constexpr Money operator-(Money a) { return Money{-a.raw}; }
  friend constexpr Money operator*(Money a, std::int64_t n) { return Money{a.raw * n}; }
  friend constexpr Money operator*(std::int64_t n, Money a) { return Money{a.raw * n}; }
  constexpr Money& operator+=(Money b) {
    raw += b.raw;
    return *this;
  }
  constexpr Money& operator-=(Money b) {
    raw -= b.raw;
    return *this;
  }
  friend constexpr bool operator==(Money a, Money b) = default;
  friend constexpr std::strong_ordering operator<=>(Money a, Money b) {
    return a.raw < b.raw ? std::strong_ordering::less
                         : a.raw > b.raw ? std::strong_ordering::greater : std::strong_ordering::equal;
  }
};

constexpr Money abs(Money a) { return a.raw < 0 ? -a : a; }

// amount x rate / 100, exact (beyond 10^-10 half away from zero, which an
// amount of two decimals never reaches).
Money percent_of(Money amount, Rate rate);

// amount x num / den, rounded once to the cent, half away from zero: a
// rate applied where the rule rounds (currency conversion, a percentage
// stored as such). REQUIRES: den > 0.
Money scaled(Money amount, std::int64_t num, std::int64_t den);

// The VAT contained in a gross amount at `rate` percent:
// gross x rate / (100 + rate), rounded once to the cent, half away from
// zero. 100.47 at 20 % is 16.75. A rate of -100 % or below contains
// nothing (0).
Money contained_vat(Money gross, Rate rate);

// The exact value with at least two decimals ("16.745", "-0.50"): for
// test messages and logs.
std::ostream& operator<<(std::ostream& os, Money m);
std::ostream& operator<<(std::ostream& os, Rate r);

}  // namespace pelora::text
