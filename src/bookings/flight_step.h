#pragma once
// The flight step of booking entry: BCH_FLG fills one flight leg of the
// booking (outbound, return or an intermediate leg) from the agency's seat
// allotments or the dated flights through the flight chooser, as an open
// ticket ("OPEN"), or, for a user with the extra-flight right, as an extra
// flight typed on the row (and stored as a dated flight on request). The
// step fills only the leg's form variables; seats are taken per passenger
// line later.
//
// It needs the dated flights open in their fixed area (31) and the agency
// allotments in theirs (32), each with its index, as the booking driver
// opens them.

#include <string>
#include <string_view>

#include "core/form_vars.h"
#include "core/station.h"
#include "platform/text/date.h"

namespace pelora::bookings {

// The form variables of one leg, X_<p>_..., <p> the leg letter: "H"
// outbound, "S" "T" "U" "V" "W" "Y" intermediate, "R" return.
struct LegVars {
  explicit LegVars(char letter = 'H') : leg(letter) {}

  char leg;
  std::string X_FLG_CODE = std::string(3, ' ');
  std::string X_FLG_NR = std::string(4, ' ');
  std::string X_VON = std::string(3, ' ');
  std::string X_NACH = std::string(3, ' ');
  std::string X_VIA = std::string(3, ' ');
  text::Date X_ABFLGDAT;
  std::string X_FLG_TAG = std::string(2, ' ');
  double X_ABFLUG = 0;
  double X_ANKUNFT = 0;
  std::string X_BEM = std::string(4, ' ');  // "OPEN" for an open ticket
  double X_KONT_G = 0;                       // seats of the flight chosen
  double X_KONT_R = 0;                       // and those left on it
  bool X_WAHL = false;                       // the leg is chosen
  std::string X_ZF = "N";                    // "J": marked as an extra flight the dated flights do not hold

  // Not chosen, no extra flight, blank texts, no date, zero times and seats.
  void clear();
  // Under the names X_<p>_FLG_CODE ... X_<p>_ZF.
  void describe(core::VarList& v);
};

// What the step needs of the rest of the booking.
struct LegStepInput {
  std::string_view X_AGT_CODE;        // the booking's agency: its allotments are looked at first
  const LegVars* outbound = nullptr;  // for an open return leg: airline and reversed airports
};

// The flight step on screen row `row` for `leg`. The outcome is in the
// leg's variables; X_FLG_OK is set to whether the leg was chosen.
void BCH_FLG(core::Station& st, int row, LegVars& leg, const LegStepInput& in, bool& X_FLG_OK);

// The seats the leg's flight has now, into X_KONT_G and X_KONT_R: the
// agency `agt`'s allotment on it when there is one, else the dated flight
// (both areas as BCH_FLG needs them; each keeps its order and record).
// False, the leg unchanged, when neither holds the flight.
bool read_leg_seats(core::Station& st, LegVars& leg, std::string_view agt);

}  // namespace pelora::bookings
