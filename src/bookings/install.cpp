#include "bookings/install.h"

#include "core/registry.h"
#include "bookings/bookings.h"

namespace pelora::bookings {

void install(core::Registry& reg) {
  reg.setting(kPurchasePriceAsTyped.def());
  reg.setting(kContactWindowAtPick.def());
  reg.setting(kOwnAgencyAccounting.def());
  // Entries are registered here as their screens are built; until then the
  // main menu shows the not-available message for them:
  //   BCH, BCH_AMS, BCH_SE
}

}  // namespace pelora::bookings
