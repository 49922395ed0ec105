#pragma once
// Bookings: what other subsystems call: the price formula of a line (with
// loading a line's price set and writing the results back), the flight
// price step and the insurance form, the operator, agency and flight steps
// of booking entry, the booking's variables and work table, the passenger
// line, hotels and services steps, the flight-segment routines and the
// booking detail window.
//
// Screens not built yet show the not-available message.

#include "bookings/booking_vars.h"
#include "bookings/flight_price.h"
#include "bookings/flight_step.h"
#include "bookings/insurance.h"
#include "bookings/hotel_step.h"
#include "bookings/party_step.h"
#include "bookings/passenger_step.h"
#include "bookings/price_formula.h"
#include "core/settings.h"
#include "core/station.h"

namespace pelora::bookings {

// Flight-segment routines on the current record of the current work area
// (passenger list or import work table).
// Swaps outbound and return leg.
void HR_WECH(core::Station& st);
// Moves the legs of the current line in work area 1 (passenger list) or 2
// (import work table); the previous area is selected again afterwards.
void FLG_WECH(core::Station& st, int area);
// Fills the airports of the legs.
void FLG_HFN(core::Station& st);

// Booking detail window over the current record of the current work area
// (a passenger-list line, or a work table of the same layout). Mode 0 shows
// the key help "[Enter] : Akzeptieren  [Esc] : Korrigieren" and no
// commission rates; any other mode the commission rates and no key help.
// The console's last key tells whether Enter or Esc ended it; the current
// record may have moved.
void GEFUNDEN(core::Station& st, int mode = 0);

}  // namespace pelora::bookings
