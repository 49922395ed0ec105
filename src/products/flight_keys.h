#pragma once
// The key lengths and field widths of the flight keys and the keys the
// folder builds besides those in products/products.h (which says what the
// keys are).

#include <string>
#include <string_view>

#include "core/areas.h"
#include "platform/db/work_area.h"
#include "products/products.h"

namespace pelora::products {

// Fixed work area of the flight series; the dated flights' and the
// allotments' are in products/products.h.
inline constexpr core::Area kAreaFLGKONTG = core::area::kFlightSeries;  // series

inline constexpr int kFlightKeyLength = 24;
inline constexpr int kAllotmentKeyLength = 27;

// Field widths of the flight identity, as in every flight table.
inline constexpr int kAirlineWidth = 3;   // FLG_CODE
inline constexpr int kFlightNrWidth = 4;  // FLG_NR
inline constexpr int kAirportWidth = 3;   // VON, NACH, VIA
inline constexpr int kAgencyWidth = 3;    // AGT_CODE

// The flight key an allotment key starts with.
std::string_view flight_key_of_allotment(std::string_view allotment_key);

// The flight identity of a leg of a passenger-list line, by its prefix ("H_", "R_").
FlightId leg_id_of(db::WorkArea& pl, std::string_view prefix);

// The key of the current allotment (G_DAT, the flight identity and AGT_CODE).
std::string allotment_key_of(db::WorkArea& area);

}  // namespace pelora::products
