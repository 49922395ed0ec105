#pragma once
// Drawing the next booking number: draw_next over BCH_NR of the passenger
// list. Numbers are the highest BCH_NR plus 1, deleted lines included (the
// year rollover seeds a deleted line so that numbering continues above the
// old year). The draw takes the file lock of the passenger list and the
// returned draw keeps it: the caller appends the booking's lines under it
// and then releases it (release(), or the end of the draw's scope), so no
// other station can draw the same number meanwhile.

#include "core/numbering.h"
#include "platform/db/work_area.h"

namespace pelora::core {

// How often a refused file lock is tried again (on the station clock, a
// tenth of a second apart) before the draw gives up.
inline constexpr int kBookingLockRetries = 50;

// The booking number: BCH_NR, with the booking-number index as order 1.
inline constexpr NumberSpec kBookingNumber{"BCH_NR", 1, 0};

// REQUIRES: `pl` holds the passenger list open shared, with the booking-
// number index attached as order 1 (or no index at all: then every record
// is read).
// Drawn: the new number, with the file lock held by the draw; LockRefused
// (no lock held) when the lock could not be had.
NumberDraw draw_booking_number(db::WorkArea& pl, int retries = kBookingLockRetries);

}  // namespace pelora::core
