#pragma once
// The dated-flight screen "Fluege (Einzeln)" (FLGKONT): the filter box and
// grid over the dated flights, where times (carried to the booked
// passengers and the flight's allotment), seat total, class, remark and
// the blocked flag are changed and flights marked for deletion; removal of
// the marked flights, the index rebuild and the printout.

#include "core/settings.h"
#include "core/station.h"
#include "platform/ui/browse.h"
#include "products/dated_flights.h"

namespace pelora::products {

// Del marks only flights without seats left (a flight still on sale is not
// removed by mistake).
inline constexpr core::Flag kSoldOutOnly{"delete only sold-out flights"};

// The screen (menu entry "Fluege (Einzeln)").
void FLGKONT(core::Station& st);

}  // namespace pelora::products
