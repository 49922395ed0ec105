// The customers and the private addresses: their master screens.

#include "masterdata/master_screen.h"
#include "masterdata/masterdata_defs.h"

namespace pelora::masterdata {

// Until the station's store of typed settings reads it, the setting has its
// default: a duplicate name is refused.
bool accept_duplicate_names(const core::Station&) { return kAcceptDuplicateNames.default_value; }

void KND(core::Station& st) { run_master(st, customer_def()); }

void ADR(core::Station& st) { run_master(st, address_def()); }

}  // namespace pelora::masterdata
