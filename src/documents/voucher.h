#pragma once
// The hotel voucher of a package or hotel booking (documents menu item
// "Voucher/(Gutschein)"): the browse of the booking's lines, the print
// options, the DIN A4 voucher and the pre-printed coupon.

#include <string>

#include "core/output_request.h"
#include "core/settings.h"
#include "core/station.h"
#include "documents/document_settings.h"
#include "platform/print/print_job.h"

namespace pelora::documents {

// Company settings of the vouchers (the clerk line of the info block is
// the booking documents' kClerkLineOnDocuments).
inline constexpr core::Flag kNoFlightDataOnVouchers{"no flight data on vouchers"};
inline constexpr core::Flag kOperatorBookingNumberOnVouchers{"operator booking number on vouchers"};

// What the print options decided for one voucher.
struct VoucherOptions {
  char KH = 'K';        // addressee: 'K' customer, 'H' hotel, 'I' incoming agency
  bool FD = false;      // print the flights
  double FNRECNO = 0;   // footnote record, 0 none
  // The incoming agency of this voucher: the booking's, or the one picked
  // for a DIN A4 voucher of a booking without one.
  std::string AGT_I_CODE, AGENTUR_I;
  double AGT_I_PROV = 0;
};

// The voucher browse. REQUIRES: the booking's active lines in TMPA_<n>
// (area::kTmpa) and the passenger list (area::kPassengerList) on its first line.
void HTL_GS(core::Station& st);

// The two layouts over the lines in area::kTmpa (registered by name with
// the options of the booking's first line).
void HTL_GS_D(core::Station& st, print::PrintJob& job, core::OutputRequest& out, const VoucherOptions& o);
void HTL_GS_C(core::Station& st, print::PrintJob& job, const VoucherOptions& o);

// The options a voucher of the lines in area::kTmpa starts from: the
// customer as addressee, no flights, no footnote, the first line's
// incoming agency.
VoucherOptions voucher_defaults(core::Station& st);

}  // namespace pelora::documents
