#pragma once
// The printout of the chart of accounts (report function BH_CX_D, run by
// the chart screen's F9 over the chart open in area::kAccounts).

#include "core/output_request.h"
#include "core/station.h"
#include "platform/print/print_job.h"

namespace pelora::cashbooks {

void BH_CX_D(core::Station& st, print::PrintJob& job, const core::OutputRequest& req);

}  // namespace pelora::cashbooks
