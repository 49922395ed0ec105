#include "core/install.h"

#include "core/archiv.h"
#include "core/company_settings.h"
#include "core/footnotes.h"
#include "core/registry.h"
#include "core/toolkit.h"
#include "core/users.h"
#include "core/year_rollover.h"
#include "core/year_switch.h"
#include "platform/console/keys.h"

namespace pelora::core {

void install(Registry& reg) {
  namespace key = console::key;
  reg.entry("DOSPRNX", [](Station& st, const EntryArgs&) { DOSPRNX(st); });
  reg.entry("PL_X", [](Station& st, const EntryArgs&) { PL_X(st); });
  reg.entry("BC", [](Station& st, const EntryArgs&) { BC(st); });
  reg.entry("FUSSNOTE", [](Station& st, const EntryArgs&) { FUSSNOTE(st); });
  reg.entry("RECH_FN", [](Station& st, const EntryArgs&) { RECH_FN(st); });
  reg.entry("BANK_FN", [](Station& st, const EntryArgs&) { BANK_FN(st); });
  reg.entry("ARCHIV", [](Station& st, const EntryArgs&) { ARCHIV(st); });

  reg.hot_key(key::kShiftF9, "DOSPRNX");
  reg.hot_key(key::kAltF10, "PL_X");

  for (const SettingDef& d : core_setting_defs()) reg.setting(d);
  reg.setting(kBookingNumbersWithoutGap.def());
}

}  // namespace pelora::core
