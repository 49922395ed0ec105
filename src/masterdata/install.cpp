#include "masterdata/install.h"

#include "core/registry.h"
#include "masterdata/masterdata.h"
#include "platform/console/keys.h"

namespace pelora::masterdata {

void install(core::Registry& registry) {
  namespace key = console::key;
  const auto screen = [](void (*fn)(core::Station&)) {
    return [fn](core::Station& st, const core::EntryArgs&) { fn(st); };
  };
  registry.entry("VER", screen(VER));
  registry.entry("VERX", screen(VERX));
  registry.entry("AGT", screen(AGT));
  registry.entry("AGT_E", screen(AGT_E));
  registry.entry("AGTX", screen(AGTX));
  // Not built yet: FLGGES, FLGHAFEN, HTL, AGT_I, KND, ADR, KNDX, ADRX.

  registry.hot_key(key::kF3, "AGTX", core::kAllButA);
  registry.hot_key(key::kF3, "VERX", core::kVariantA);
  registry.hot_key(key::kAltF3, "VERX", core::kAllButA);
  registry.hot_key(key::kAltF3, "KNDX", core::kVariantA);
  registry.hot_key(key::kCtrlF3, "KNDX", core::kAllButA);
  registry.hot_key(key::kShiftF3, "ADRX", core::kAllButA | core::kVariantA);
}

}  // namespace pelora::masterdata
