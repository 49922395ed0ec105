#include "products/install.h"

#include "core/registry.h"
#include "products/products.h"
#include "platform/console/keys.h"

namespace pelora::products {

void install(core::Registry& reg) {
  namespace key = console::key;
  // Entries are registered here as their screens are built; until then the
  // main menu shows the not-available message for them:
  //   FLGKONTG, FLGKONT, FLGKONTA, HTL_KP, FLGPRS, FLGTAX, FLGZUS, FLGKONTX, FLGKONTY, FLGKONTZ, HTL_KP_X
  reg.hot_key(key::kF4, "FLGKONTX", core::kAllVariants);
  reg.hot_key(key::kAltF4, "FLGKONTY", core::kTourOperator);
  reg.hot_key(key::kShiftF4, "FLGKONTZ", core::kTourOperator);
  reg.hot_key(key::kCtrlF4, "HTL_KP_X", core::kTourOperator);
}

}  // namespace pelora::products
