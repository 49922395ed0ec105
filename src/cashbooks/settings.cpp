/*
 * Reads from the station settings whether the cash books start on the agency books.
 */
#include "cashbooks/settings.h"

namespace pelora::cashbooks {

bool starts_on_agency_books(const core::Station& st) { return st.settings.get(kStartsOnAgencyBooks); }

}  // namespace pelora::cashbooks
