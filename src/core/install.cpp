#include "core/install.h"

#include "core/archiv.h"
#include "core/company_settings.h"
#include "core/desk_tools.h"
#include "core/footnotes.h"
#include "core/free_texts.h"
#include "core/help_text.h"
#include "core/registry.h"
#include "core/reorg.h"
#include "core/settings_menu.h"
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
  reg.entry("HILFE", [](Station& st, const EntryArgs&) { HILFE(st); });
  reg.entry("BC", [](Station& st, const EntryArgs&) { BC(st); });
  reg.entry("EINSTELL", [](Station& st, const EntryArgs&) { EINSTELL(st); });
  reg.entry("TXT", [](Station& st, const EntryArgs&) { TXT(st); });
  reg.entry("FUSSNOTE", [](Station& st, const EntryArgs&) { FUSSNOTE(st); });
  reg.entry("RECH_FN", [](Station& st, const EntryArgs&) { RECH_FN(st); });
  reg.entry("BANK_FN", [](Station& st, const EntryArgs&) { BANK_FN(st); });
  reg.entry("REORG", [](Station& st, const EntryArgs&) { REORG(st); });
  reg.entry("KALENDER", [](Station& st, const EntryArgs&) { KALENDER(st); });
  reg.entry("RECHNER", [](Station& st, const EntryArgs&) { RECHNER(st); });
  reg.entry("INFO", [](Station& st, const EntryArgs&) { INFO(st); });
  reg.entry("ARCHIV", [](Station& st, const EntryArgs&) { ARCHIV(st); });
  reg.report("DBL_TIX_D", [](Station& st, print::PrintJob& job) { DBL_TIX_D(st, job); });
  reg.report("DBL_BCH_D", [](Station& st, print::PrintJob& job) { DBL_BCH_D(st, job); });

  reg.hot_key(key::kF1, "HILFE");
  reg.hot_key(key::kF2, "KALENDER");
  reg.hot_key(key::kAltF2, "RECHNER");
  reg.hot_key(key::kShiftF9, "DOSPRNX");
  reg.hot_key(key::kAltF10, "PL_X");

  for (const SettingDef& d : core_setting_defs()) reg.setting(d);
  reg.setting(kBookingNumbersWithoutGap.def());
  reg.setting(kPaidOnlyWhenSettledExactly.def());
  reg.setting(kNoPaidFlagsFromAgencySettlements.def());
}

}  // namespace pelora::core
