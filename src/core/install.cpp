/*
 * Registers the printer choice and year switch entries with their hot keys, and the core's company
 * settings.
 */
#include "core/install.h"

#include "core/company_settings.h"
#include "core/numbering.h"
#include "core/registry.h"
#include "core/toolkit.h"
#include "core/year_switch.h"
#include "platform/console/keys.h"

namespace pelora::core {

void install(Registry& reg) {
  namespace key = console::key;
  reg.entry("DOSPRNX", [](Station& st, const EntryArgs&) { DOSPRNX(st); });
  reg.entry("PL_X", [](Station& st, const EntryArgs&) { PL_X(st); });

  reg.hot_key(key::kShiftF9, "DOSPRNX");
  reg.hot_key(key::kAltF10, "PL_X");

  // After the core setting definitions comes the gap-free booking number setting.
  for (const SettingDef& d : core_setting_defs()) reg.setting(d);
  reg.setting(kBookingNumbersWithoutGap.def());
}

}  // namespace pelora::core
