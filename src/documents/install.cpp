#include "documents/install.h"

#include "core/registry.h"
#include "documents/documents.h"

namespace pelora::documents {

void install(core::Registry& reg) {
  reg.setting(kCustomerInvoicesForAgencyBookings.def());
  reg.setting(kInvoicePaymentCode.def());
  reg.setting(kSettleInvoicesByDefault.def());
  reg.setting(kBackDatedPaymentCheck.def());
  reg.setting(kAirportNamesInItineraries.def());
  reg.setting(kETicketForWholeBooking.def());
  // Run by the e-ticket dialog, which hands it its answers for each run;
  // by name alone it prints the current line with the dialog's defaults.
  reg.report(kETicketReport, [](core::Station& st, print::PrintJob& job) { TX_ETX(st, job, TicketRequest{}); });
}

}  // namespace pelora::documents
