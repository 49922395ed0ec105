#include "passengerlist/passengerlist.h"

#include "core/registry.h"

namespace pelora::passengerlist {

void PRS_REP(core::Station& st) { core::not_available(st); }

}  // namespace pelora::passengerlist
