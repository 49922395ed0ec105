#include "passengerlist/passengerlist.h"

#include "core/registry.h"

namespace pelora::passengerlist {


}  // namespace pelora::passengerlist
