#pragma once
// Passenger list: what other subsystems call: the browse layouts, the search
// dialog, line editors used elsewhere and the passenger counts.
//
// Until built, each shows the not-available message and changes nothing.

#include "core/station.h"

namespace pelora::passengerlist {

// Browse column layouts 1-3 of passenger lines over the current work area
// (the passenger list or a work table of the same structure).
void PL_T1(core::Station& st);
void PL_T2(core::Station& st);
void PL_T3(core::Station& st);

// Search dialog over the current work area; calls the booking detail window
// (bookings::GEFUNDEN) with the same mode. The console's last key tells
// the outcome.
void P_SUCH(core::Station& st, int mode);

// Editor of the current column (AKTFELD/AKTPICT) on the current record.
void P_AENDX(core::Station& st);

// Writes the price set back into the current line after the price formula.
void PRS_REP(core::Station& st);

// Passenger counts: P_PAS_Z counts the current work area from its first
// visible record and shows the result (the area is left at its end);
// P_PAS_ZX adds the current record to the counts; PZ_D prints the count
// block at the current print position.
void P_PAS_Z(core::Station& st);
void P_PAS_ZX(core::Station& st);
void PZ_D(core::Station& st);

}  // namespace pelora::passengerlist
