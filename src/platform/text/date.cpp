/*
 * Converts between Julian day numbers and calendar dates, and formats and parses the text forms
 * used by tables and screens. from_ymd and civil are the two directions of the day-number
 * arithmetic. Each text form is written through civil and read back through from_ymd. A failed
 * parse gives the empty date (day number 0), never an impossible date.
 */
#include "platform/text/date.h"

#include <cstdint>
#include <cstring>

namespace pelora::text {

// All arithmetic is in 64-bit integers, so no step overflows for a 32-bit day number. m counts
// months from March (0 is March), so m / 10 is 1 only for m 10 and 11, which become January and
// February of the next year.
Ymd civil(std::int32_t jd) {
  std::int64_t a = std::int64_t{jd} + 32044;
  std::int64_t b = (4 * a + 3) / 146097;
  std::int64_t c = a - 146097 * b / 4;
  std::int64_t d = (4 * c + 3) / 1461;
  std::int64_t e = c - 1461 * d / 4;
  std::int64_t m = (5 * e + 2) / 153;
  return Ymd{static_cast<int>(100 * b + d - 4800 + m / 10),
             static_cast<int>(m + 3 - 12 * (m / 10)),
             static_cast<int>(e - (153 * m + 2) / 5 + 1)};
}


bool is_leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap_year(y) ? 29 : kDays[m - 1];
}

std::optional<Date> Date::from_ymd(int year, int month, int day) {
  // The range check runs first, so the formula sees only real dates.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > days_in_month(year, month))
    return std::nullopt;
  // a is 1 for January and February and 0 otherwise, so the year is counted from March and its
  // leap day falls at the end.
  const std::int64_t a = (14 - month) / 12;
  const std::int64_t y = std::int64_t{year} + 4800 - a;
  const std::int64_t m = month + 12 * a - 3;
  const std::int64_t jd = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
  return Date(static_cast<std::int32_t>(jd));
}

int Date::year() const { return civil(jd_).y; }
int Date::month() const { return civil(jd_).m; }
int Date::day() const { return civil(jd_).d; }
int Date::dow() const {
  if (empty()) return 0;
  // Julian day 0 was a Monday.
  const std::int32_t r = (jd_ + 1) % 7;
  // In C++ the remainder of a negative day number is negative, so it is shifted back into 0-6.
  // Example: day 0 gives r = 1 and returns 2, Monday when 1 = Sunday.
  return (r < 0 ? r + 7 : r) + 1;
}

namespace {
// Two decimal digits of v at p.
void put2(char* p, int v) {
  // v / 10 % 10 keeps only the tens digit, so a value above 99 writes just its last two digits.
  p[0] = static_cast<char>('0' + v / 10 % 10);
  p[1] = static_cast<char>('0' + v % 10);
}
}  // namespace

void write_dtos(Date d, std::string& out) {
  if (d.empty()) {
    out.assign(8, ' ');
    return;
  }
  const Ymd c = civil(d.day_number());
  // resize keeps the buffer's capacity, so a reused string needs no new allocation after the first
  // date.
  out.resize(8);
  char* p = out.data();
  // A year of 1-9999 is written as two pairs: 2024 writes "20", then "24".
  put2(p, c.y / 100);
  put2(p + 2, c.y % 100);
  put2(p + 4, c.m);
  put2(p + 6, c.d);
}

std::string to_dtos(Date d) {
  std::string out;
  write_dtos(d, out);
  return out;
}

namespace {

// The parts of "yyyymmdd" when it is a real date (as from_ymd takes it).
// Dates are read per record by filters: the eight digits are checked at once.
bool dtos_parts(std::string_view s, int& year, int& month, int& day) {
  if (s.size() != 8) return false;
  std::uint64_t v;
  std::memcpy(&v, s.data(), 8);
  // Every byte 0x30-0x39: high half 3, and still 3 after adding 6.
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ULL, kAllThrees = 0x3030303030303030ULL;
  // Checks all eight digits in one 64-bit word; byte order does not matter, as every byte is
  // tested alike. The first test leaves only bytes 0x30-0x3F. Adding 6 moves 0x3A-0x3F to
  // 0x40-0x45 and keeps 0x30-0x39 at or below 0x3F. No byte carries into the next because each is
  // at most 0x3F by then, which is why the second test must come after the first.
  if ((v & kHighHalves) != kAllThrees || ((v + 0x0606060606060606ULL) & kHighHalves) != kAllThrees) return false;
  auto digit = [&](std::size_t i) { return s[i] - '0'; };
  year = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
  month = digit(4) * 10 + digit(5);
  day = digit(6) * 10 + digit(7);
  // Four digits may give year 0, which is refused here. Month and day are checked against the
  // calendar, so from_ymd cannot fail after this.
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}

}  // namespace

Date from_dtos(std::string_view s) {
  int y = 0, m = 0, d = 0;
  // Blanks fail the digit test, so an empty field reads back as the empty date.
  if (!dtos_parts(s, y, m, d)) return Date();
  return Date::from_ymd(y, m, d).value_or(Date());
}

bool is_dtos_date(std::string_view s) {
  int y = 0, m = 0, d = 0;
  return dtos_parts(s, y, m, d);
}

void write_dtoc(Date d, std::string& out, bool century) {
  if (d.empty()) {
    out.assign(century ? "  .  .    " : "  .  .  ");
    return;
  }
  const Ymd c = civil(d.day_number());
  // The template supplies the dots, and only the digit pairs are overwritten. Example: 5 March
  // 2024 gives "05.03.2024", or "05.03.24" without the century.
  out.assign(century ? "dd.mm.yyyy" : "dd.mm.yy");
  char* p = out.data();
  put2(p, c.d);
  put2(p + 3, c.m);
  if (century) {
    put2(p + 6, c.y / 100);
    put2(p + 8, c.y % 100);
  } else {
    put2(p + 6, c.y % 100);
  }
}

std::string to_dtoc(Date d, bool century) {
  std::string out;
  write_dtoc(d, out, century);
  return out;
}

int apply_epoch(int two_digit_year, int epoch) {
  // The epoch's century plus the two digits, moved up a century when that falls before the epoch.
  // With 1960, 59 gives 1959 and then 2059; 60 gives 1960.
  int y = epoch / 100 * 100 + two_digit_year;
  if (y < epoch) y += 100;
  return y;
}

Date from_ctod(std::string_view s, int epoch) {
  // Day, month and year are the digit groups in that order; any non-digit
  // separates them, as typed dates may use "." or "/" or "-".
  int v[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int k = 0;
  bool in_group = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      if (!in_group) {
        // A fourth digit group makes the text invalid; it is not ignored.
        if (k == 3) return Date();
        in_group = true;
      }
      // At most four digits a group, which also keeps v from overflowing.
      if (++digits[k] > 4) return Date();
      v[k] = v[k] * 10 + (c - '0');
    } else if (in_group) {
      in_group = false;
      ++k;
    }
  }
  // A text that ends in a digit closes its last group here.
  if (in_group) ++k;
  if (k != 3) return Date();
  int year = v[2];
  // Only a one- or two-digit year goes through the epoch; three or four digits are used as
  // written. So "1.2.05" is 1 February 2005 and "1.2.0005" is year 5.
  if (digits[2] <= 2) year = apply_epoch(year, epoch);
  return Date::from_ymd(year, v[1], v[0]).value_or(Date());
}

namespace {
constexpr std::string_view kDayNames[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                          "Donnerstag", "Freitag", "Samstag"};
// "July" is how the screens have always spelled it.
constexpr std::string_view kMonthNames[] = {"Januar", "Februar", "Maerz",     "April",
                                            "Mai",    "Juni",    "July",      "August",
                                            "September", "Oktober", "November", "Dezember"};
constexpr std::string_view kWeekdayCodes[] = {"SO", "MO", "DI", "MI", "DO", "FR", "SA"};
}  // namespace

std::string_view day_name(int dow) { return dow >= 1 && dow <= 7 ? kDayNames[dow - 1] : ""; }

std::string_view month_name(int month) {
  return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
}

std::string weekday_code(Date d) {
  // The empty date is handled before dow() is called; for a real date dow() is 1-7, so the index
  // is in range.
  return d.empty() ? std::string("  ") : std::string(kWeekdayCodes[d.dow() - 1]);
}

int weekday_from_code(std::string_view code) {
  for (int i = 0; i < 7; ++i)
    if (code == kWeekdayCodes[i]) return i + 1;
  return 0;
}

}  // namespace pelora::text
