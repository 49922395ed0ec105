#include "bookings/install.h"

#include "core/registry.h"
#include "bookings/bookings.h"

namespace pelora::bookings {

void install(core::Registry& reg) {
  reg.setting(kPurchasePriceAsTyped.def());
  reg.setting(kContactWindowAtPick.def());
  reg.setting(kOwnAgencyAccounting.def());
  reg.setting(kHotelSourcePresetManual.def());
  reg.setting(kAddressCaptureExtraAgency.def());
  reg.setting(kServiceChargePreset.def());
  reg.setting(kAgencyVatOffAtBooking.def());
  reg.setting(kCommissionFlagsHiddenForPackages.def());
  reg.setting(kHiddenCommissionEntry.def());
  reg.setting(kCommissionPercentagesFixed.def());
  reg.setting(kRequestsWithoutConfirmation.def());
  // Entries are registered here as their screens are built; until then the
  // main menu shows the not-available message for them:
  //   BCH, BCH_AMS, BCH_SE
}

}  // namespace pelora::bookings
