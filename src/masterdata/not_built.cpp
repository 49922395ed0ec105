// Shared master-data routines that are not built yet: they say so and
// choose nothing, so callers take their "cancelled" path.

#include "core/registry.h"
#include "masterdata/masterdata.h"

namespace pelora::masterdata {

CustomerAddress KNDADR(core::Station& st, const CustomerQuery&) {
  core::not_available(st);
  return {};
}

}  // namespace pelora::masterdata
