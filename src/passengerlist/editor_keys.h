#pragma once
// The rows of the passenger-list browses' key dispatch that start the
// search dialog, the identity editors and the leg changes, as data: key,
// column entry (none: any column), condition, action, and whether natural
// record order is selected first. The first row whose key, column and
// condition match runs; the browse selects area 1 and its own order again
// afterwards.

#include <string_view>

#include "core/station.h"
#include "passengerlist/passengerlist.h"
#include "platform/db/work_area.h"

namespace pelora::passengerlist {

// Runs the first editor row of `layout` matching the key and the column
// under the cursor; false when none matched (the key is someone else's).
bool run_editor_row(core::Station& st, db::WorkArea& pl, Layout layout, int key, std::string_view column);
// The same inside a browse: `X_SVR` is the browse's memory of an accepted
// supervisor code, which the cancellation (Del, or Enter on "BEMERKUNG")
// clears.
bool run_editor_row(core::Station& st, db::WorkArea& pl, Layout layout, int key, std::string_view column,
                    bool& X_SVR);

}  // namespace pelora::passengerlist
