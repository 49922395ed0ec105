#pragma once
// The two copy shortcuts of the passenger-list browses. Neither moves
// seats: the reorganisation's recount puts the counters right.

#include "core/station.h"

namespace pelora::passengerlist {

// Ctrl+F6: the current line of area::kPassengerList (an active one) as a line of another
// booking number and passenger, through this user's work table BCHX_<n> in
// area::kBookingLines, appended to the list under its file lock after "J".
void P_BCH_UB(core::Station& st);

// Ctrl+F4: the flight clipboard. "K" copies the legs of the current line
// into a new clipboard table K_<n>_<mmss> held open in area::kCheques until the
// browse closes its tables; "E" writes them into the current line.
void P_FLG_KE(core::Station& st);

}  // namespace pelora::passengerlist
