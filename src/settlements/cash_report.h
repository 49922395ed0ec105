#pragma once
// The cash report over the passenger list (settlement menu "Kassenbericht"):
// the active passenger lines of an operator, an agency and a booking kind,
// booked or travelling in a date range, copied and sorted into the user's
// work tables and browsed; the settlement calculators of both sides total
// the listed lines, and the printout lists every line with its purchase
// and sales price and paid flags, the sums, their balance and the
// passenger counts.

#include <string>
#include <string_view>

#include "core/output_request.h"
#include "core/station.h"
#include "platform/print/print_job.h"
#include "settlements/lists.h"

namespace pelora::settlements {

// The filter over the variables of ListVars (X_VER_CODE, X_AGT_CODE,
// X_BCH_ART, X_DAT_VON, X_DAT_BIS): the codes and the kind given; with
// `by` "B" the booking-date bounds given, with "F" the travel dates (the
// outbound or the return date on or after the from-date, on or before the
// to-date); always only lines without a status.
std::string cash_report_filter(const ListVars& x, std::string_view by);

// The screen; every table is closed at the end.
void KAS_BER(core::Station& st);

// The printout over the sorted copy in area::kTmpb; `x` gives the dates
// of its title.
void KAS_BERD(core::Station& st, print::PrintJob& job, core::OutputRequest& req, const ListVars& x);

}  // namespace pelora::settlements
