/*
 * Registers the settlement module with the registry: each settlement setting flag is declared,
 * then three report names are bound to print functions that the output dispatcher can call by
 * name.
 */
#include "settlements/install.h"

#include "core/registry.h"
#include "settlements/hotel.h"
#include "settlements/lists.h"
#include "settlements/printout.h"
#include "settlements/screen.h"
#include "settlements/settings.h"
#include "settlements/settlements.h"

namespace pelora::settlements {

void install(core::Registry& reg) {
  // "ABR" is reached from the passenger-list menu, which registers it once that menu exists.
  for (const core::Flag& f : {kBookingNumberFilter, kOwnAgencyAccounting, kPriceFilterExcludesTicketTypes,
                              kTransferTotalHidden, kOperatorMarksOwnCustomersPaid, kOpenItemsByBookingDate,
                              kSurchargesInPriceColumn, kDiscountColumn, kCommissionQuestionOff})
    reg.setting(f.def());
  reg.report("ABR_HTLD", ABR_HTLD);
  // ABRA_ALD and ABRV_ALD share result_list; each lambda only fixes the side, Agency for the first
  // and Operator for the second.
  reg.report("ABRA_ALD", [](core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
    result_list(st, job, req, Side::Agency);
  });
  reg.report("ABRV_ALD", [](core::Station& st, print::PrintJob& job, core::OutputRequest& req) {
    result_list(st, job, req, Side::Operator);
  });
}

}  // namespace pelora::settlements
