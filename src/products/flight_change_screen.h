#pragma once
// The flight change of booked passengers ("Flugaend." of the passenger
// list; the entry FLG_AEND is in products.h): what a visit holds and the
// two changes it runs.

#include <string>

#include "core/station.h"
#include "platform/ui/browse.h"
#include "products/flight_change.h"

namespace pelora::products {

// What one visit of the screen holds.
struct FlightChangeVisit {
  int P_MENU = 0;  // the menu choice 1 to 4
  FlightChangeVars x;  // the selection form
  std::string mark;    // the mark of the visit; empty until typed or asked
  char leg() const { return P_MENU == 1 || P_MENU == 3 ? 'H' : 'R'; }
  bool range() const { return P_MENU >= 3; }
};

// Moves the leg ("H" or "R") of every selected line to a dated flight
// chosen with the flight chooser from a date. True when the change ran.
bool HR_F_AEN(core::Station& st, char leg);

// Shifts the leg of every selected line to the same flight 1 to 7 days
// earlier or later. True when the change ran.
bool HR_FXAEN(core::Station& st, char leg);

}  // namespace pelora::products
