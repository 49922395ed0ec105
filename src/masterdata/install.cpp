#include "masterdata/install.h"

#include "core/registry.h"
#include "masterdata/address_list.h"
#include "masterdata/masterdata.h"
#include "masterdata/masterdata_defs.h"
#include "platform/console/keys.h"

namespace pelora::masterdata {

void install(core::Registry& registry) {
  namespace key = console::key;
  // Each screen checks its own rights (P_B1 agencies, P_B2 operators) for
  // the entries that change data; searching, viewing and printing are open
  // to every user, so the menu calls them without a check of its own.
  const auto entry = [&](std::string_view name, void (*fn)(core::Station&)) {
    registry.entry(name, [fn](core::Station& st, const core::EntryArgs&) { fn(st); });
  };
  entry("VER", VER);
  entry("VERX", VERX);
  entry("AGT", AGT);
  entry("AGT_E", AGT_E);
  entry("AGTX", AGTX);
  entry("AGT_I", AGT_I);
  entry("HTL", HTL);
  entry("KND", KND);
  entry("ADR", ADR);
  entry("KNDX", [](core::Station& st) { KNDX(st); });
  entry("ADRX", [](core::Station& st) { ADRX(st); });
  // Airlines and airports need no permission at all.
  entry("FLGGES", FLGGES);
  entry("FLGHAFEN", FLGHAFEN);

  registry.report(kAddressListReport,
                  [](core::Station& st, print::PrintJob& job, core::OutputRequest&) { KNT_L1_D(st, job); });
  registry.setting(kHideBlockedAgencies.def());
  registry.setting(kAcceptDuplicateNames.def());

  registry.hot_key(key::kF3, "AGTX", core::kAllButA);
  registry.hot_key(key::kF3, "VERX", core::kVariantA);
  registry.hot_key(key::kAltF3, "VERX", core::kAllButA);
  registry.hot_key(key::kAltF3, "KNDX", core::kVariantA);
  registry.hot_key(key::kCtrlF3, "KNDX", core::kAllButA);
  registry.hot_key(key::kShiftF3, "ADRX", core::kAllButA | core::kVariantA);
}

}  // namespace pelora::masterdata
