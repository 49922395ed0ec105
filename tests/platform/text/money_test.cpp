#include "platform/text/money.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace pelora::text {
namespace {

Money u(double v) { return Money::units(v); }
Rate pct(double p) { return Rate::percent(p); }

// n / d in whole numbers, halves away from zero, worked out the way one
// does on paper: the reference the money type is checked against.
std::int64_t exact_round(std::int64_t n, std::int64_t d) {
  const bool neg = (n < 0) != (d < 0);
  const std::int64_t an = n < 0 ? -n : n, ad = d < 0 ? -d : d;
  const std::int64_t q = an / ad + (2 * (an % ad) >= ad ? 1 : 0);
  return neg ? -q : q;
}

TEST(Money, FieldValuesAreExactAtTheirDecimals) {
  struct Case {
    double v;
    int decimals;
    std::int64_t cents;  // at two decimals; whole units for 0
  };
  const Case cases[] = {
      {100.47, 2, 10047}, {0.1 + 0.2, 2, 30}, {-0.07, 2, -7},      {1.005, 2, 101},  {2.675, 2, 268},
      {-0.005, 2, -1},    {0.0049, 2, 0},     {9999999.99, 2, 999999999},           {-2.5, 0, -300},
      {2.49, 0, 200},     {0.125, 2, 13},     {99999999.995, 2, 10000000000},
  };
  for (const Case& c : cases) EXPECT_EQ(Money::units(c.v, c.decimals).to_cents(), c.cents) << c.v;
  // Every amount of two decimals goes through a field and back unchanged,
  // and is the double a field holding its text reads as.
  for (std::int64_t c = -100'000; c <= 1'000'000; ++c) {
    const Money m = Money::cents(c);
    ASSERT_EQ(Money::units(m.stored()), m) << c;
    ASSERT_EQ(m.stored(), static_cast<double>(c) / 100.0) << c;
  }
  EXPECT_EQ(Money::units(12.3456, 4).stored(4), 12.3456);
  EXPECT_EQ(Money::units(12.3456, 4).stored(), 12.35);
  EXPECT_THROW(Money::units(1e300), std::range_error);
  EXPECT_THROW(Money::units(std::nan("")), std::range_error);
  EXPECT_THROW((Money{Money::Raw{1} << 100}).to_cents(), std::range_error);
}

TEST(Money, RoundsHalvesAwayFromZeroOnce) {
  struct Case {
    Money m;
    std::int64_t cents, whole_cents;
  };
  const Case cases[] = {
      {Money{Money::kPerCent / 2}, 1, 0},       {Money{Money::kPerCent / 2 - 1}, 0, 0},
      {Money{-Money::kPerCent / 2}, -1, 0},     {Money{-Money::kPerCent / 2 + 1}, 0, 0},
      {Money::cents(50), 50, 100},              {Money::cents(-50), -50, -100},
      {Money::cents(49), 49, 0},                {Money::cents(-149), -149, -100},
      {Money::cents(250), 250, 300},            {Money::cents(0), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.m.to_cents(), c.cents) << c.m;
    EXPECT_EQ(c.m.rounded_whole(), Money::cents(c.whole_cents)) << c.m;
  }
  EXPECT_EQ(percent_of(u(100.05), pct(10)), Money{Money::kPerCent * 10005 / 10});  // 10.005, exact
  EXPECT_EQ(percent_of(u(100.05), pct(10)).to_cents(), 1001);
  EXPECT_EQ(percent_of(u(-100.05), pct(10)).to_cents(), -1001);
  // A percentage of a percentage stays exact: 19 % VAT of 12.34 % of 100.01.
  EXPECT_EQ(percent_of(percent_of(u(100.01), pct(12.34)), pct(19)), Money{23'448'344'600});
  // DEM and EUR at 1.95583, rounded once.
  EXPECT_EQ(scaled(u(195.58), 100'000, 195'583), u(100.00));
  EXPECT_EQ(scaled(u(-195.58), 100'000, 195'583), u(-100.00));
  EXPECT_EQ(scaled(u(100.00), 195'583, 100'000), u(195.58));
  EXPECT_EQ(scaled(u(0.01), 1, 2), u(0.01));
  EXPECT_EQ(scaled(u(-0.01), 1, 2), u(-0.01));
}

// The VAT contained in a receipt, gross x r / (100 + r), and the VAT added
// to a commission, net x r / 100, at the usual rates over every amount
// from 0.01 to 999.99, against the exact fraction rounded once. Only some
// rates make exact half cents of contained VAT (20 %: every gross of
// 3 mod 6 cents, 16,667 of them here); at 7 and 19 % they come from the
// added VAT (7 % of 0.50 is 0.035).
TEST(Money, VatAtSevenNineteenAndTwentyPercent) {
  for (const std::int64_t rate : {700, 1900, 2000}) {
    const Rate r{rate};
    int halves = 0;
    for (std::int64_t g = 1; g <= 99'999; ++g) {
      const Money gross = Money::cents(g);
      ASSERT_EQ(contained_vat(gross, r).to_cents(), exact_round(g * rate, 10'000 + rate)) << gross << " @" << r;
      ASSERT_EQ(contained_vat(-gross, r).to_cents(), -exact_round(g * rate, 10'000 + rate)) << gross << " @" << r;
      ASSERT_EQ(percent_of(gross, r).to_cents(), exact_round(g * rate, 10'000)) << gross << " @" << r;
      halves += (2 * g * rate) % (10'000 + rate) == 0 && (2 * g * rate / (10'000 + rate)) % 2 == 1;
    }
    EXPECT_EQ(halves, rate == 2000 ? 16'667 : 0) << r;
  }
  struct Case {
    double amount, rate;
    double contained, added;
  };
  const Case cases[] = {
      {100.47, 20, 16.75, 20.09},  {0.03, 20, 0.01, 0.01},     {100.41, 20, 16.74, 20.08},
      {0.50, 7, 0.03, 0.04},       {12.50, 7, 0.82, 0.88},     {107.00, 7, 7.00, 7.49},
      {0.50, 19, 0.08, 0.10},      {12.50, 19, 2.00, 2.38},    {119.00, 19, 19.00, 22.61},
      {-100.47, 20, -16.75, -20.09}, {100.47, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(contained_vat(u(c.amount), pct(c.rate)).stored(), c.contained) << c.amount << " @" << c.rate;
    EXPECT_EQ(percent_of(u(c.amount), pct(c.rate)).rounded_cents(), u(c.added)) << c.amount << " @" << c.rate;
  }
  EXPECT_EQ(contained_vat(u(100), Rate{-10'000}), Money{});
}

TEST(Money, PlainTextAndOrder) {
  struct Case {
    Money m;
    const char* text;
  };
  const Case cases[] = {
      {u(1234.5), "1234.50"}, {u(-0.5), "-0.50"}, {Money{}, "0.00"}, {Money{-Money::kPerCent / 3}, "0.00"},
      {u(-1234567.89), "-1234567.89"}, {u(0.07), "0.07"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.m.plain(), c.text);
  std::ostringstream os;
  os << Money{-Money::kPerCent * 16745 / 10} << ' ' << u(3);
  EXPECT_EQ(os.str(), "-16.745 3.00");
  EXPECT_LT(u(-0.01), Money{});
  EXPECT_GT(u(0.01), Money{Money::kPerCent - 1});
  EXPECT_EQ(abs(u(-2.5)), u(2.5));
  EXPECT_EQ(u(1.10) * 3 - u(3.30), Money{});
}

}  // namespace
}  // namespace pelora::text
