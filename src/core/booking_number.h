#pragma once
// Drawing the next booking number. Numbers are the highest BCH_NR of the
// passenger list plus 1, deleted lines included (the year rollover seeds a
// deleted line so that numbering continues above the old year). The draw
// takes the file lock of the passenger list and leaves it held: the caller
// appends the booking's lines under it and then releases it with unlock(),
// so no other station can draw the same number meanwhile.

#include <cstdint>
#include <optional>

#include "platform/db/work_area.h"

namespace pelora::core {

// How often a refused file lock is tried again (on the station clock, a
// tenth of a second apart) before the draw gives up.
inline constexpr int kBookingLockRetries = 50;

// REQUIRES: `pl` holds the passenger list open shared, with the booking-
// number index attached as order 1 (or no index at all: then every record
// is read). No filter in force.
// Returns the new number with the file lock held, or nullopt (no lock
// held) when the lock could not be had.
std::optional<std::int64_t> draw_booking_number(db::WorkArea& pl,
                                                int retries = kBookingLockRetries);

}  // namespace pelora::core
