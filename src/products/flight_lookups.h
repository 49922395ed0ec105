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
void show_flight_grid(core::Station& st, db::WorkArea& a, const ChooserColumn& column, int colour_role,
                      const core::BrowseKeys& keys);

// What the F4 and Alt+F4 input rows hold; the extra flight also its times
// and seats. Texts padded to their field widths.
struct FlightSearch {
  text::Date X_G_DAT;
  std::string X_FLG_CODE = std::string(3, ' ');
  std::string X_FLG_NR = std::string(4, ' ');
  std::string X_VON = std::string(3, ' ');
  std::string X_NACH = std::string(3, ' ');
  std::string X_VIA = std::string(3, ' ');
  std::string X_AGT_CODE = std::string(3, ' ');
  double X_ABFLUG = 0;
  double X_ANKUNFT = 0;
  double X_KONT_G = 0;

  void describe(core::VarList& v);
  // Only the date (and no agency) is filled: a seek, no filter.
  bool date_only() const;
  // The filter over the filled values, each an equality, naming the
  // variables (never their text); "" when nothing is filled.
  std::string filter();
};

enum class ExtraFlightOutcome {
  Added,       // appended; the area stands on it
  Incomplete,  // date, airline, number, from, to or via empty: nothing added
  Exists,      // a dated flight has that key already; the area stands on it
  Refused,     // the table's file lock stayed refused: nothing added
};

// Appends the extra flight of the F4 window: under the table's file lock,
// checked again just before the append that no dated flight has its key,
// written whole in one write, the weekday taken from the date, both seat
// counters the seats typed. REQUIRES: FLGKONT open in `flights` with its
// index.
ExtraFlightOutcome add_extra_flight(db::WorkArea& flights, const FlightSearch& x,
                                    const db::WaitPolicy& wait);

// The windows (F4, Alt+F4, Shift+F4).
void FLGKONTX(core::Station& st);
void FLGKONTY(core::Station& st);
void FLGKONTZ(core::Station& st);

}  // namespace pelora::products
