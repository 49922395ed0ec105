#include "cashbooks/settings.h"

namespace pelora::cashbooks {

// The settings store of the station is not there yet: every installation
// gets the default.
bool starts_on_agency_books(const core::Station&) { return kStartsOnAgencyBooks.default_value; }

}  // namespace pelora::cashbooks
