#pragma once
// The list of flight series (FLGKONTGD), the report function the series
// screen hands to the output dispatcher: the series its grid shows, in
// table order.

#include "core/reports.h"
#include "core/output_request.h"
#include "core/station.h"
#include "platform/print/print_job.h"

namespace pelora::products {

// REQUIRES: FLGKONTG open in area::kFlightSeries (with the grid's filter).
void FLGKONTGD(core::Station& st, print::PrintJob& job, core::OutputRequest& req);

}  // namespace pelora::products
