#pragma once
// Helpers shared by the letterhead and the output dispatcher; not for other
// callers.

#include "core/station.h"
#include "platform/db/work_area.h"

namespace pelora::core::detail {

// Opens the agency table shared in area::kAgencies (with its code index when
// there is one) and selects it. nullptr when it cannot be opened; `refused`,
// when given, is then the failed open, for NF.
db::WorkArea* open_agency(Station& st, db::OpenResult* refused = nullptr);

// Positions `agt` on the own agency P_AGT; false when there is none.
bool seek_own_agency(Station& st, db::WorkArea& agt);

}  // namespace pelora::core::detail
