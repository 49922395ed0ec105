#pragma once
// The flight price step BCH_PRS of booking entry for kinds "C" and "B": the
// flight kind from the two legs, the airport taxes, surcharges and service
// fees of the booking's operator for the booked route and date, and the
// fare record handed to the fare display, which sets the list price.
//
// The choice of legs and values is a plain rule over the leg states and
// three look-ups (flight_price_rule); BCH_PRS runs it over the price
// tables and then shows the fare.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bookings/bookings.h"
#include "core/passenger_line.h"
#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "products/products.h"

namespace pelora::bookings {

// One leg of the line: its state (dated, open, blank), airports and date.
struct PriceLeg {
  core::LegState state = core::LegState::Blank;
  std::string_view von, nach;
  text::Date day;
};

struct FlightStepInput {
  std::string_view ver_code;  // the booking's operator
  PriceLeg outbound, ret;
  bool infant = false;    // title "INF": no taxes, no surcharge or fee look-up
  bool pta_plus = false;  // PTA "+": a round trip is priced by its return leg
};

// What the step sets. Values not touched by a case keep what they hold
// (the previous line's of the same booking, or 0).
struct FlightCharges {
  std::string X_FLG_ART;  // "RT" / "OW"; kept when neither leg is booked
  Money X_TAX_1, X_TAX_2, X_TAX_3;
  Money X_ZUSCHLAG, X_ZUSCHL_2, X_ZUSCHL_3;
  Money X_SG_OW, X_SG_RT;
};

// The three look-ups of the price tables (first matching record).
struct PriceLookups {
  std::function<std::optional<products::TaxValues>(const products::RouteDay&)> tax;
  std::function<std::optional<products::SurchargeValues>(const products::RouteDay&)> surcharge;
  std::function<std::optional<products::SurchargeValues>(std::string_view ver_code,
                                                         text::Date day)>
      service_fee;
};

// Which leg the fare is looked up by.
enum class FareLeg { None, Outbound, Return };

// The rule: sets the flight kind, taxes, surcharges and fees in `x` and
// says by which leg the fare is to be found.
FareLeg flight_price_rule(const FlightStepInput& in, const PriceLookups& look, FlightCharges& x);

// The step: the rule over the tax and surcharge tables, the fare table
// positioned on the fare of the chosen leg (at its end when there is none),
// then the fare display. `fare` carries title, flight kind (set here from
// `x`) and receives the list price, designator and fare bases.
// REQUIRES: FLGPRS, FLGTAX, FLGZUS open in their fixed work areas
// (products::kFareArea, kTaxArea, kSurchargeArea).
void BCH_PRS(core::Station& st, const FlightStepInput& in, FlightCharges& x,
             products::FareChoice& fare);

}  // namespace pelora::bookings
