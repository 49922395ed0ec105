/*
 * Each of the three flight-segment entries only passes the station to core::not_available;
 * FLG_WECH ignores its area number.
 */
#include "bookings/bookings.h"

#include "core/registry.h"

namespace pelora::bookings {

void HR_WECH(core::Station& st) { core::not_available(st); }
void FLG_WECH(core::Station& st, int) { core::not_available(st); }
void FLG_HFN(core::Station& st) { core::not_available(st); }

}  // namespace pelora::bookings
