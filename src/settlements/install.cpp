#include "settlements/install.h"

#include "core/registry.h"
#include "settlements/settings.h"
#include "settlements/settlements.h"

namespace pelora::settlements {

void install(core::Registry& reg) {
  reg.entry("ABR", [](core::Station& st, const core::EntryArgs&) { ABR(st); });
  for (const core::Flag& f : {kBookingNumberFilter, kOwnAgencyAccounting, kPriceFilterExcludesTicketTypes,
                              kTransferTotalHidden})
    reg.setting(f.def());
}

}  // namespace pelora::settlements
