#include "masterdata/install.h"

#include "core/registry.h"
#include "masterdata/masterdata.h"
#include "platform/console/keys.h"

namespace pelora::masterdata {

void install(core::Registry& registry) {
  namespace key = console::key;
  // The screens register here as they are wired into the menu, e.g.
  //   registry.entry("VER", [](core::Station& st, const core::EntryArgs&) { VER(st); });
  // (VER, VERX, AGT, AGT_E and AGTX are built; the menu tests that expect
  // them to be "not available" change with that step.)

  registry.hot_key(key::kF3, "AGTX", core::kAllButA);
  registry.hot_key(key::kF3, "VERX", core::kVariantA);
  registry.hot_key(key::kAltF3, "VERX", core::kAllButA);
  registry.hot_key(key::kAltF3, "KNDX", core::kVariantA);
  registry.hot_key(key::kCtrlF3, "KNDX", core::kAllButA);
  registry.hot_key(key::kShiftF3, "ADRX", core::kAllButA | core::kVariantA);
}

}  // namespace pelora::masterdata
