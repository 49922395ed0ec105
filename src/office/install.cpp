/*
 * Adds the office features to the registry. Each menu entry is stored under a name, with a lambda
 * that drops the entry arguments. The two duplicate-list printouts are stored as report functions
 * that drop the output request. Three keys are bound to entries by name, and the company flags
 * these features read are declared.
 */
#include "office/install.h"

#include "core/registry.h"
#include "office/archiv.h"
#include "office/desk_tools.h"
#include "office/footnotes.h"
#include "office/free_texts.h"
#include "office/help_text.h"
#include "office/passenger_list_menu.h"
#include "office/reorg.h"
#include "office/settings_menu.h"
#include "office/users_screen.h"
#include "platform/console/keys.h"

namespace pelora::office {

void install(core::Registry& reg) {
  namespace key = console::key;
  using core::EntryArgs;
  using core::Station;
  // Hot keys and menus look entries up by these names, and F1, F2 and Alt+F2 below name HILFE,
  // KALENDER and RECHNER, so renaming an entry means renaming its key binding too.
  reg.entry("HILFE", [](Station& st, const EntryArgs&) { HILFE(st); });
  reg.entry("EINSTELL", [](Station& st, const EntryArgs&) { EINSTELL(st); });
  reg.entry("TXT", [](Station& st, const EntryArgs&) { TXT(st); });
  reg.entry("REORG", [](Station& st, const EntryArgs&) { REORG(st); });
  reg.entry("KALENDER", [](Station& st, const EntryArgs&) { KALENDER(st); });
  reg.entry("RECHNER", [](Station& st, const EntryArgs&) { RECHNER(st); });
  reg.entry("INFO", [](Station& st, const EntryArgs&) { INFO(st); });
  reg.entry("PL", [](Station& st, const EntryArgs&) { PL(st); });
  reg.entry("BC", [](Station& st, const EntryArgs&) { BC(st); });
  reg.entry("FUSSNOTE", [](Station& st, const EntryArgs&) { FUSSNOTE(st); });
  reg.entry("RECH_FN", [](Station& st, const EntryArgs&) { RECH_FN(st); });
  reg.entry("BANK_FN", [](Station& st, const EntryArgs&) { BANK_FN(st); });
  reg.entry("ARCHIV", [](Station& st, const EntryArgs&) { ARCHIV(st); });
  // These names are the ADF names that the duplicate lists in reorg_duplicates.cpp hand to the
  // print dispatcher.
  reg.report("DBL_TIX_D", [](Station& st, print::PrintJob& job, core::OutputRequest&) { DBL_TIX_D(st, job); });
  reg.report("DBL_BCH_D", [](Station& st, print::PrintJob& job, core::OutputRequest&) { DBL_BCH_D(st, job); });

  reg.hot_key(key::kF1, "HILFE");
  reg.hot_key(key::kF2, "KALENDER");
  reg.hot_key(key::kAltF2, "RECHNER");

  reg.setting(kDirectStandardList.def());
  reg.setting(kPaidOnlyWhenSettledExactly.def());
  reg.setting(kNoPaidFlagsFromAgencySettlements.def());
}

}  // namespace pelora::office
