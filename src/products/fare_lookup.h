#pragma once
// The first-match rule of the three flight price tables, as plain
// functions over a record's key, and the table walk the look-ups of the
// public header (products.h) are built on.

#include <cstdint>
#include <string_view>

#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "products/products.h"

namespace pelora::products {

// The key every record of the three tables carries.
struct PriceKey {
  std::string_view ver_code;  // operator code
  std::string_view von;       // from-airport
  std::string_view nach;      // to-airport
  text::Date g_dat_v;         // first day of validity, inclusive
  text::Date g_dat_b;         // last day of validity, inclusive
};

// Whether the validity contains `day`, both ends included. Dates compare
// with the empty date before every date, so an empty day (an open leg) is
// contained only by a validity with an empty start, and a validity with an
// empty end contains no real day.
bool valid_on(text::Date g_dat_v, text::Date g_dat_b, text::Date day);

// Codes compare as the stored fields do: trailing blanks do not count.
bool same_code(std::string_view a, std::string_view b);

// A record fits a route look-up when operator, from- and to-airport are the
// same and its validity contains the day.
bool fits_route(const PriceKey& rec, const RouteDay& q);
// A record fits the service-fee look-up when the operator is the same and
// its validity contains the day; the route does not count.
bool fits_operator_day(const PriceKey& rec, std::string_view ver_code, text::Date day);

// The table walks of the look-ups: from record 1 in record-number order,
// leaving the area on the record found or at its end.
// REQUIRES: a table with the price tables' key fields is open in `area`.

// The record number of the first record fitting operator, route and day;
// 0 when none does.
std::uint32_t first_route_match(db::WorkArea& area, const RouteDay& q);
// The first record of the operator valid on `day`, whatever its route.
std::uint32_t first_operator_day_match(db::WorkArea& area, std::string_view ver_code,
                                       text::Date day);

}  // namespace pelora::products
