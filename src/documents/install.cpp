#include "documents/install.h"

#include "core/registry.h"
#include "documents/booking_document.h"
#include "documents/document_settings.h"
#include "documents/documents.h"
#include "documents/invoice_list.h"
#include "documents/voucher.h"
#include "documents/list_print.h"

namespace pelora::documents {

void install(core::Registry& reg) {
  reg.setting(kCustomerInvoicesForAgencyBookings.def());
  reg.setting(kSettleInvoicesByDefault.def());
  reg.setting(kBackDatedPaymentCheck.def());
  reg.setting(kAirportNamesInItineraries.def());
  reg.setting(kETicketForWholeBooking.def());
  reg.setting(kSupervisorCodeForDepositEdits.def());
  reg.setting(kNoFlightDataOnVouchers.def());
  reg.setting(kOperatorBookingNumberOnVouchers.def());
  // By name the vouchers print with the options of the booking's first
  // line; the voucher browse hands its own for each run.
  reg.report("HTL_GS_D", [](core::Station& st, print::PrintJob& job, core::OutputRequest& out) {
    HTL_GS_D(st, job, out, voucher_defaults(st));
  });
  reg.report("HTL_GS_C", [](core::Station& st, print::PrintJob& job, core::OutputRequest&) {
    HTL_GS_C(st, job, voucher_defaults(st));
  });
  reg.report("RECH_ALD", [](core::Station& st, print::PrintJob& job, core::OutputRequest& out) { RECH_ALD(st, job, out); });
  // Run by the e-ticket dialog, which hands it its answers for each run;
  // by name alone it prints the current line with the dialog's defaults.
  reg.report(kETicketReport, [](core::Station& st, print::PrintJob& job, core::OutputRequest& out) {
    TX_ETX(st, job, out, TicketRequest{});
  });
  // The booking documents: run by the documents entry with its answers; by
  // name alone a customer invoice of the work copy.
  reg.report(kDocumentReport, [](core::Station& st, print::PrintJob& job, core::OutputRequest& out) {
    RECH_D(st, job, out, DocumentRequest{});
  });
  for (const core::Flag& f : {kMergedSurchargeLayout, kAlternativeChargeLabels, kHotelDetailsPerPassenger,
                              kCompactAddressBlock, kDocumentHeaderOffset, kClerkLineOnDocuments, kClosingTextSpacing,
                              kPitchResetBeforeClosing, kExtraInvoiceCopy})
    reg.setting(f.def());
  for (const core::TextSetting& t : {kInvoiceVatNote, kTravelRegistrationDisclaimer, kSignatureDeclaration,
                                     kFareRulesNote, kDepositPercentage, kInvoiceDueDays})
    reg.setting(t.def());
  namespace l = lists;
  for (const core::Flag& f : {l::kGroupByFlight, l::kOperatorBookingNumbers, l::kFlightGroupsByOperatorBooking,
                              l::kSkipSortMenu, l::kTotalsOnlyDated, l::kAgencyCodeFollowsOption,
                              l::kTicketRemarkBesideName, l::kNoTotals, l::kOperatorBookingLastColumn})
    reg.setting(f.def());
  // The layouts by name with their default options (the printout menu and
  // list_printout() hand their own for a run).
  reg.report("PL_HR_D", [](core::Station& st, print::PrintJob& job, core::OutputRequest& out) { PL_HR_D(st, job, out, {}); });
  reg.report("PL_HR_GF", [](core::Station& st, print::PrintJob& job, core::OutputRequest& out) { PL_HR_GF(st, job, out, {}); });
  reg.report("PL_HR_GA", [](core::Station& st, print::PrintJob& job, core::OutputRequest& out) { PL_HR_GA(st, job, out, {}); });
  reg.report("PL_HR_GH", [](core::Station& st, print::PrintJob& job, core::OutputRequest& out) { PL_HR_GH(st, job, out, {}); });
}

}  // namespace pelora::documents
