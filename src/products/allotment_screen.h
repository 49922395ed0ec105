#pragma once
// The agency-allotment screen "AGT-Kont." (FLGKONTA): the filter box and
// grid over the allotments, the weekly allotment entry from a picked dated
// flight, the seat change with the flight kept in step, class, remark and
// blocked flag, the deletion under the supervisor code and the printout.

#include "core/station.h"
#include "platform/ui/browse.h"
#include "products/allotments.h"

namespace pelora::products {

// What one visit of the screen remembers.
struct AllotmentVisit {
  bool supervisor_code_given = false;  // asked at the first deletion only
};

// The screen (menu entry "AGT-Kont.", variants V1 and V2).
void FLGKONTA(core::Station& st);

// The dated-flight picker over FLGKONT (area::kDatedFlights, opened by the caller with
// its index), starting at the current dated flight. True when a flight was
// taken with Enter: area::kDatedFlights then stands on it.
bool TB_FKONT(core::Station& st);

// The picker's Ctrl+Enter: a date asked on row 6, the grid moved to the
// first dated flight on or after it.
int DB_EDF(core::Station& st, ui::Browse& grid, int column);

// The allotment entry for the dated flight area::kDatedFlights stands on: the agency
// typed or picked, the last date, seats, class and remark; then one
// allotment per week (see enter_allotments). REQUIRES: FLGKONT in 31,
// FLGKONTA in 32, both with their indexes, and AGT in 50 with its code
// index.
void FKONTA_E(core::Station& st);

}  // namespace pelora::products
