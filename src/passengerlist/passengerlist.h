#pragma once
// Passenger list: what other subsystems call: the browse layouts, the search
// dialog, line editors used elsewhere and the passenger counts.
//
// Until built, each shows the not-available message and changes nothing.

#include <cstddef>
#include <span>

#include "core/screens.h"
#include "core/station.h"

namespace pelora::passengerlist {

// Browse column layouts of passenger lines, for any table of the passenger
// line's structure (the passenger list, the purged list, their copies):
// heading, column entry and picture per column. Layout 1 is the standard
// view, layout 2 the camping and package view with the hotels, layout 3 the
// extended view with every intermediate leg. Key handlers recognise a
// column only by its exact entry text ("ZIM_ART+'/'+VERPF"), so the entries
// are part of this interface. The column counts are the layouts' own sizes.
inline constexpr std::size_t kLayout1Columns = 67, kLayout2Columns = 68, kLayout3Columns = 105;
std::span<const core::BrowseCol> PL_T1();
std::span<const core::BrowseCol> PL_T2();
std::span<const core::BrowseCol> PL_T3();

enum class Layout { T1 = 1, T2, T3 };
std::span<const core::BrowseCol> layout_columns(Layout layout);

// The sort menu of passenger-line browses (F10): natural order or one of the
// seven passenger-list indexes. `current` is the order in force (0 natural,
// 1-7 the index); returns the order chosen, 0 after Esc. Puts the screen
// back and empties the type-ahead buffer.
int sort_menu(core::Station& st, int current);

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
