#pragma once
// The insurance form BCH_VERS of booking entry: three insurances of a line
// (texts and prices), and whether they carry over to the next passengers
// of the booking. They are stored only in the line fields VERS_1 to VERS_3
// and VERS_PRS_1 to VERS_PRS_3 and enter the sales price through the price
// formula.

#include <string>

#include "core/form_vars.h"
#include "core/station.h"

namespace pelora::bookings {

inline constexpr int kInsuranceTextWidth = 40;

// The form variables of the three insurances, kept by booking entry from
// passenger to passenger.
struct Insurances {
  std::string X_VERS_1, X_VERS_2, X_VERS_3;       // 40 characters, upper case
  double X_VERS_P_1 = 0, X_VERS_P_2 = 0, X_VERS_P_3 = 0;
  // The answer to "Gelten die Versicherungsdaten fuer die anderen Kunden
  // auch (J/N)?": true keeps them for the next passengers.
  bool for_others = false;

  void describe(core::VarList& v);
};

// Before a passenger's "Versicherung abschliessen (J/N) ?": unless the
// insurances were to hold for the other passengers, they are cleared, so a
// passenger who takes none carries none.
void insurances_for_next_passenger(Insurances& v);

// The box on rows 6-10, columns 3-68: the three texts and prices typed,
// then the question whether they hold for the other passengers. Screen,
// colours and cursor are put back.
void BCH_VERS(core::Station& st, Insurances& v);

// Screen "H" of booking entry: the three texts on rows 10-12 at column 13.
void show_insurances(core::Station& st, const Insurances& v);

}  // namespace pelora::bookings
