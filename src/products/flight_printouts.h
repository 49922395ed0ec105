#pragma once
// The lists of dated flights (FLGKONT_D) and of agency allotments
// (FLGKONTA_D), the report functions their screens hand to the output
// dispatcher: the records the grid's filter shows, in key order.

#include "core/output_request.h"
#include "core/station.h"
#include "platform/print/print_job.h"

namespace pelora::products {

// REQUIRES: FLGKONT open in area::kDatedFlights (with the grid's filter).
void FLGKONT_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req);
// REQUIRES: FLGKONTA open in area::kFlightAllotments (with the grid's filter).
void FLGKONTA_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req);

}  // namespace pelora::products
