#pragma once
// The flight look-up windows of the hot keys: F4 searches the dated
// flights (and, for a user with P_B11, adds an extra flight when none
// matches), Alt+F4 the agency allotments, Shift+F4 shows how one dated
// flight is split across agencies. They only show: nothing is chosen for
// the screen below. A window uses the caller's table when the caller has
// it open in its fixed area and puts that table's record, order and filter
// back afterwards; a table it opened itself it closes again. Private to the
// products folder (the entries are registered in install.cpp).

#include <string>

#include "core/screens.h"
#include "core/station.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "products/flight_keys.h"
#include "products/products.h"

namespace pelora::products {

// The box of the chooser and of the windows' result grids; the grid stands
// inside its frame.
inline constexpr int kGridBoxTop = 5, kGridBoxLeft = 2, kGridBoxBottom = 21, kGridBoxRight = 77;

// The one-column flight grid in its box (colour role `colour_role`), over
// the area in its order and filter; screen, colours and cursor put back.
void show_flight_grid(core::Station& st, db::WorkArea& a, const ChooserColumn& column, core::Colour colour_role,
                      const core::BrowseKeys& keys);

// What the input rows hold and the extra flight: FlightSearch and
// add_extra_flight in products.h.

// The windows (F4, Alt+F4, Shift+F4).
void FLGKONTX(core::Station& st);
void FLGKONTY(core::Station& st);
void FLGKONTZ(core::Station& st);

}  // namespace pelora::products
