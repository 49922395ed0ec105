#pragma once
// Bookings: what other subsystems call: the price formula of a line, the
// flight-segment routines and the booking detail window.
//
// The price formula is a rule over a plain struct (it never sees a
// station); until it is built it throws core::NotBuilt. The screens show
// the not-available message.

#include "core/station.h"

namespace pelora::bookings {

// The price set of a passenger line: the price fields the formula reads and
// writes (NETTO, VER_PROVX, VER_MWST, AGT_PROVX, AGT_MWST, RS_PRS, VK_PRS,
// EK_PRS and the components they come from), as form variables X_...; every
// screen that changes prices loads them, calls BCH_PRSX and writes back.
// Defined with the price formula.
struct PriceSet;

// The price formula of one line.
void BCH_PRSX(PriceSet& x);

// Flight-segment routines on the current record of the current work area
// (passenger list or import work table).
// Swaps outbound and return leg.
void HR_WECH(core::Station& st);
// Moves the legs of the current line in work area 1 (passenger list) or 2
// (import work table); the previous area is selected again afterwards.
void FLG_WECH(core::Station& st, int area);
// Fills the airports of the legs.
void FLG_HFN(core::Station& st);

// Booking detail window over the current passenger-list line. Mode 0 shows
// the key help "[Enter] : Akzeptieren  [Esc] : Korrigieren" and no
// commission rates; any other mode the commission rates and no key help.
// The console's last key tells whether Enter or Esc ended it; the current
// record may have moved.
void GEFUNDEN(core::Station& st, int mode = 0);

}  // namespace pelora::bookings
