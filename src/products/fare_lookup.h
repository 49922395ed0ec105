#pragma once
// The look-ups of the three flight price tables (fares FLGPRS, airport
// taxes FLGTAX, surcharges FLGZUS). The tables have no index on purpose:
// their physical order is the rule. A look-up reads the table from its
// first record and takes the first record that fits, so among records
// whose validities overlap the one standing first wins ("Sortieren" puts
// the earliest validity start first; records entered since stand at the
// end). There is deliberately no check for duplicates or overlaps.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/db/work_area.h"
#include "platform/text/date.h"

namespace pelora::products {

// Work areas of the price tables.
inline constexpr int kFareArea = 33;
inline constexpr int kTaxArea = 34;
inline constexpr int kSurchargeArea = 35;

// The key every record of the three tables carries.
struct PriceKey {
  std::string_view ver_code;  // operator code
  std::string_view von;       // from-airport
  std::string_view nach;      // to-airport
  text::Date g_dat_v;         // first day of validity, inclusive
  text::Date g_dat_b;         // last day of validity, inclusive
};

// What the booking's price step asks for: the booking's operator, the
// leg's airports and the leg's date (empty for an open leg).
struct RouteDay {
  std::string_view ver_code;
  std::string_view von;
  std::string_view nach;
  text::Date day;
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

// The values the price step takes from a tax record.
struct TaxValues {
  double TAX_1 = 0;  // outbound flight
  double TAX_2 = 0;  // return flight
  double TAX_3 = 0;  // both ways
};

// The values the price step takes from a surcharge record.
struct SurchargeValues {
  double ZUSCHLAG_1 = 0;  // flight surcharge
  double ZUSCHLAG_2 = 0;  // fixed surcharge
  double ZUSCHLAG_3 = 0;
  double SG_OW = 0;  // service fee one way
  double SG_RT = 0;  // service fee both ways
};

// Each look-up searches the table open in `area` from record 1 in record
// number order, whatever filter or order the area has, and leaves the area
// on the record found, or at its end when none fits (that is where the fare
// display expects the fare table). Deleted records count like the others:
// they stay in the table until "Loeschen" packs it.
// REQUIRES: a table with the price tables' key fields is open in `area`.

// The record number of the first record fitting operator, route and day;
// 0 when none does.
std::uint32_t first_route_match(db::WorkArea& area, const RouteDay& q);
// The first record of the operator valid on `day`, whatever its route.
std::uint32_t first_operator_day_match(db::WorkArea& area, std::string_view ver_code,
                                       text::Date day);

// Positions the fare table on the fare of the leg (or at its end) and
// says whether one was found. REQUIRES: FLGPRS open in `fares`.
bool find_fare(db::WorkArea& fares, const RouteDay& q);
// The airport taxes of the leg. REQUIRES: FLGTAX open in `taxes`.
std::optional<TaxValues> find_tax(db::WorkArea& taxes, const RouteDay& q);
// The surcharges (and fees) of the leg. REQUIRES: FLGZUS open.
std::optional<SurchargeValues> find_surcharge(db::WorkArea& surcharges, const RouteDay& q);
// The service fees: the first surcharge record of the operator valid on
// the day. REQUIRES: FLGZUS open.
std::optional<SurchargeValues> find_service_fee(db::WorkArea& surcharges,
                                                std::string_view ver_code, text::Date day);

}  // namespace pelora::products
