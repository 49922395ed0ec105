#pragma once
// The hotel settlement (ABR_HTL): the hotel part of package and hotel
// lines of the live passenger list under a filter built from a form, its
// totals box and the browse. It draws no number and posts nothing.

#include <string>

#include "core/form_vars.h"
#include "core/output_request.h"
#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/print/print_job.h"
#include "platform/text/date.h"
#include "settlements/boxes.h"
#include "settlements/calculation.h"

namespace pelora::settlements {

// The form variables of the hotel filter, blank-padded to their widths.
struct HotelVars {
  std::string X_HTL_CODE = std::string(10, ' ');
  std::string X_HOTEL = std::string(30, ' ');
  text::Date X_HTL_VON, X_HTL_BIS;
  std::string X_BEZ_HTL = " ";
  std::string X_AGT_I_CODE = std::string(3, ' ');
  std::string X_BEZ_AGT_I = " ";

  void describe(core::VarList& v);
};

// The filter over the passenger line: a condition per filled form field,
// naming its variable (typed text never becomes expression text), then
// always "not marked for the purge" and the kinds "P" or "H". Cancelled
// lines stay in.
std::string hotel_filter(const core::VarList& vars);

// The hotel totals; the incoming agency's costs stand apart and are not
// part of the balance.
struct HotelTotals {
  Money sales, purchase, costs;
  Money balance() const { return sales - purchase; }
};

// Sums HTL_PRS, HTLEKPRS and AGT_I_KOST over the lines of the area under
// its filter; the area keeps its record.
HotelTotals total_hotel(db::WorkArea& pl);

// The totals box (ABR_H_BER's picture).
BoxLayout hotel_box(const HotelTotals& t);

// The printout over the sorted copy TMPA_<n> (area::kTmpa), registered with the
// output dispatcher under this name.
void ABR_HTLD(core::Station& st, print::PrintJob& job, core::OutputRequest& req);

// The screen: form, filter, browse; every table closed at its end.
void ABR_HTL(core::Station& st);

}  // namespace pelora::settlements
