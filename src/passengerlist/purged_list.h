#pragma once
// The purged-bookings list (EXTRAS "Loeschliste", and the question after a
// purge): the working year's ST_<year> in layout 1, with the booking
// window, the invoice's payments, the search, the list printout, delete
// marks and the restore of marked entries into the passenger list.

#include "core/areas.h"
#include "core/settings.h"
#include "core/station.h"
#include "platform/db/work_area.h"

namespace pelora::passengerlist {

// Del toggles a delete mark only for a supervisor who gives the
// supervisor code (asked once per browse).
inline constexpr core::Flag kSupervisorCodeForPurgedList{"supervisor code for purged list"};

inline constexpr core::Area kPurgedArea = core::area::kPurgedList;

// The list screen: opens, browse, the closing question and its pack.
void STOR_LST(core::Station& st);

// F6: every entry of `area` counted, in a box until a key is pressed.
void P_STO_Z(core::Station& st, db::WorkArea& area);

}  // namespace pelora::passengerlist
