#include "documents/install.h"

#include "core/registry.h"
#include "documents/documents.h"

namespace pelora::documents {

void install(core::Registry& reg) {
  reg.setting(kCustomerInvoicesForAgencyBookings.def());
  reg.setting(kInvoicePaymentCode.def());
  reg.setting(kSettleInvoicesByDefault.def());
  reg.setting(kBackDatedPaymentCheck.def());
}

}  // namespace pelora::documents
