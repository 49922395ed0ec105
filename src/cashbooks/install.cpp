#include "cashbooks/install.h"

#include "core/registry.h"
#include "cashbooks/cashbooks.h"

namespace pelora::cashbooks {

void install(core::Registry& reg) {
  // Entries are registered here as their screens are built; until then the
  // main menu shows the not-available message for them:
  //   BH
}

}  // namespace pelora::cashbooks
