/*
 * Registers the bookings module with the program. It adds the company settings declared by the
 * booking steps, the hotel step and the import, and three menu entries that call BCH, BCH_AMS and
 * BCH_SE. Only "BCH" reads arguments from the menu, the booking kind and the screen letter; the
 * other two entries ignore them.
 */
#include "bookings/install.h"

#include "bookings/ams_import.h"
#include "bookings/booking_driver.h"
#include "bookings/bookings.h"
#include "bookings/exchange.h"
#include "bookings/hotel_step.h"
#include "bookings/party_step.h"
#include "bookings/passenger_step.h"
#include "bookings/price_formula.h"
#include "core/registry.h"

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
  reg.setting(kAutoAdvance.def());
  reg.setting(kShowLastBookingNumber.def());
  reg.setting(kOperatorCommissionModePreset.def());
  reg.setting(kAgencyCommissionFlagsPreset.def());
  reg.setting(kOperatorCommissionFlagsPreset.def());
  reg.setting(kFlightOnlyOperatorSurchargeCommission.def());
  reg.setting(kExchangeKey.def());
  // The booking menu passes the kind and the screen: "C" "S", "P" "E", ...
  reg.entry("BCH", [](core::Station& st, const core::EntryArgs& args) {
    // The kind is the first character of the first argument, or 'C' when that argument is missing
    // or empty. For example, args {"P","E"} give kind 'P'.
    const char kind = !args.empty() && !args[0].empty() ? args[0][0] : 'C';
    // The screen is the first character of the second argument, or 'S' when there is none. So
    // empty args call BCH(st, 'C', 'S'), and {"P","E"} call BCH(st, 'P', 'E').
    const char screen = args.size() > 1 && !args[1].empty() ? args[1][0] : 'S';
    BCH(st, kind, screen);
  });
  reg.setting(kAjetImport.def());
  reg.setting(kImportDefaultSource.def());
  reg.setting(kImportOperatorFragments.def());
  reg.setting(kImportAgencyRules.def());
  reg.setting(kImportExclusionRules.def());
  reg.setting(kImportFeeNet.def());
  reg.setting(kImportServiceCharge.def());
  reg.setting(kImportPurchaseOnly.def());
  reg.entry("BCH_AMS", [](core::Station& st, const core::EntryArgs&) { BCH_AMS(st); });
  reg.entry("BCH_SE", [](core::Station& st, const core::EntryArgs&) { BCH_SE(st); });
}

}  // namespace pelora::bookings
