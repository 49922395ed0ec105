#pragma once
// Dates as day numbers. The empty date (a blank date field) is a value of its
// own that sorts and compares before every real date.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelora::text {

class Date {
 public:
  // The empty date.
  constexpr Date() = default;

  // A date from its parts; nullopt when the day does not exist.
  static std::optional<Date> from_ymd(int year, int month, int day);
  // A date from a day number as returned by day_number().
  static constexpr Date from_day_number(std::int32_t n) { return Date(n); }

  constexpr bool empty() const { return jd_ == 0; }
  // The Julian day number; 0 for the empty date.
  constexpr std::int32_t day_number() const { return jd_; }

  // REQUIRES: !empty()
  int year() const;
  int month() const;  // 1-12
  int day() const;    // 1-31
  // 1 = Sunday ... 7 = Saturday, as the language's DOW(); 0 for the empty date.
  int dow() const;

  // Day arithmetic; the empty date stays empty.
  Date operator+(std::int32_t days) const { return empty() ? Date() : Date(jd_ + days); }
  Date operator-(std::int32_t days) const { return empty() ? Date() : Date(jd_ - days); }

  friend constexpr auto operator<=>(const Date&, const Date&) = default;

 private:
  constexpr explicit Date(std::int32_t jd) : jd_(jd) {}
  std::int32_t jd_ = 0;
};

// Year, month and day of a day number in one step, for code that needs all
// three per record (DTOS in index keys).
struct Ymd {
  int y, m, d;
};
// REQUIRES: jd is a day number of a real date (not 0).
Ymd civil(std::int32_t jd);

// "yyyymmdd" as stored in DBF date fields and index keys; eight blanks for the
// empty date.
std::string to_dtos(Date d);
// Parses "yyyymmdd"; blanks (or an invalid date) give the empty date.
Date from_dtos(std::string_view s);
// Whether from_dtos(s) gives a real date: then "yyyymmdd" texts order as
// their dates do, byte by byte.
bool is_dtos_date(std::string_view s);

// "dd.mm.yy" (two-digit year, epoch 1960: "59" is 2059, "60" is 1960);
// "  .  .  " for the empty date. With century: "dd.mm.yyyy".
std::string to_dtoc(Date d, bool century = false);
// to_dtos / to_dtoc written into `out`, reusing its buffer: no allocation once
// it has grown, for index keys and expression evaluation.
void write_dtos(Date d, std::string& out);
void write_dtoc(Date d, std::string& out, bool century = false);
// Parses "dd.mm.yy" or "dd.mm.yyyy" with the 1960 epoch; anything that is not
// a valid date gives the empty date.
Date from_ctod(std::string_view s, int epoch = 1960);

// The four-digit year of a two-digit one under an epoch: with 1960, 60-99 are
// 1960-1999 and 00-59 are 2000-2059.
int apply_epoch(int two_digit_year, int epoch = 1960);

// German day name by day-of-week number (1 = Sunday ... 7 = Saturday), as the
// screens and flight days use it: "Sonntag" ... "Samstag"; "" outside 1-7.
std::string_view day_name(int dow);
// The flight-day code: first two letters of the day name, upper case
// ("SO", "MO", "DI", "MI", "DO", "FR", "SA"); "  " for the empty date.
std::string weekday_code(Date d);
// Day-of-week number (1 = Sunday) of a flight-day code, 0 when it is none
// (whole-string comparison: "MO" is 2, "MO " is 0).
int weekday_from_code(std::string_view code);

// German month name 1-12 as the screens show it ("Januar", ..., "Maerz", ...,
// "July", ...); "" outside 1-12.
std::string_view month_name(int month);

// Days in a month of the Gregorian calendar. REQUIRES: 1 <= month <= 12.
int days_in_month(int year, int month);
bool is_leap_year(int year);

}  // namespace pelora::text
