#include "passengerlist/passengerlist.h"

#include "core/registry.h"

namespace pelora::passengerlist {

void P_AENDX(core::Station& st) { core::not_available(st); }
void PRS_REP(core::Station& st) { core::not_available(st); }

}  // namespace pelora::passengerlist
