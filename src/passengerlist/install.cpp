#include "passengerlist/install.h"

#include "core/registry.h"
#include "passengerlist/passengerlist.h"

namespace pelora::passengerlist {

void install(core::Registry& reg) {
  // Entries are registered here as their screens are built; until then the
  // main menu shows the not-available message for them:
  //   PL, P_OPTION
}

}  // namespace pelora::passengerlist
