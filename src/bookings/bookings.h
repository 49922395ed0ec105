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
#include "bookings/commit.h"
#include "bookings/flight_price.h"
#include "bookings/flight_step.h"
#include "bookings/insurance.h"
#include "bookings/hotel_step.h"
#include "bookings/party_step.h"
#include "bookings/passenger_step.h"
#include "bookings/price_formula.h"
#include "core/settings.h"
#include "core/station.h"
#include "platform/db/work_area.h"

#include <array>
#include <string>

namespace pelora::bookings {

// Flight-segment routines on the current record of the current work area
// (passenger list or import work table, both of the passenger line's
// layout). Each writes under the record's lock; a lock that cannot be had
// leaves the line unchanged, without a message. No seats move.
// Swaps outbound and return leg (after its question); the area stays selected.
void HR_WECH(core::Station& st);
// Moves a leg to another of the slots 1 outbound, 2 and 3 intermediate 1
// and 2, 4 return, in the passenger list (area::kPassengerList) or the
// import's work table (area::kBookingLines); the previous area is selected
// again afterwards.
void FLG_WECH(core::Station& st, int area);
// Corrects the departure and arrival airports of the four legs.
void FLG_HFN(core::Station& st);

// The writes behind the three boxes, on the record `a` stands on; true when
// the line was written. Airline, flight number, airports, via, date,
// weekday and times move; remark, free baggage and fare basis stay in their
// slot. move_leg leaves the line alone unless `from` and `to` are two
// different slots of 1 to 4; set_airports writes all eight airports only
// when one of them changed.
bool swap_legs(db::WorkArea& a);
bool move_leg(db::WorkArea& a, int from, int to);
struct AirportPair {
  std::string von, nach;
};
bool set_airports(db::WorkArea& a, const std::array<AirportPair, 4>& airports);

// Booking detail window over the current record of the current work area
// (a passenger-list line, or a work table of the same layout). Mode 0 shows
// the key help "[Enter] : Akzeptieren  [Esc] : Korrigieren" and no
// commission rates; any other mode the commission rates and no key help.
// The console's last key tells whether Enter or Esc ended it; the current
// record may have moved.
void GEFUNDEN(core::Station& st, int mode = 0);

}  // namespace pelora::bookings
