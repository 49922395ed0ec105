/*
 * Registers with `reg` the accounting menu entry BH, the report BH_CX_D and the company-setting
 * keys of cash books. Those keys are the nine flags, the export folder and the invoice payment
 * code, each added through its own definition.
 */
#include "cashbooks/install.h"

#include "cashbooks/accounts.h"
#include "cashbooks/cashbooks.h"
#include "cashbooks/export.h"
#include "cashbooks/settings.h"
#include "core/registry.h"

namespace pelora::cashbooks {

void install(core::Registry& reg) {
  reg.entry("BH", [](core::Station& st, const core::EntryArgs&) { BH(st); });
  reg.report("BH_CX_D", [](core::Station& st, print::PrintJob& job, core::OutputRequest& req) { BH_CX_D(st, job, req); });
  for (const core::Flag& f : {kStartsOnAgencyBooks, kOwnAgencyAccounting, kWideText, kLedgerCodes,
                              kNegativeWarning, kCompactHeader, kCompanyLine, kRowBalance, kPassengerName})
    reg.setting(f.def());
  reg.setting(kExportFolder.def());
  reg.setting(kInvoicePaymentCode.def());
}

}  // namespace pelora::cashbooks
