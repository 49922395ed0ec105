#include "passengerlist/install.h"

#include "core/registry.h"
#include "passengerlist/editor_settings.h"
#include "passengerlist/menu.h"
#include "passengerlist/passengerlist.h"

namespace pelora::passengerlist {

void install(core::Registry& reg) {
  reg.entry("PL", [](core::Station& st, const core::EntryArgs&) { PL(st); });
  reg.setting(kDirectStandardList.def());
  reg.setting(kSupervisorForCancel.def());
  reg.setting(kPaidFlagsEditable.def());
  reg.setting(kSupervisorCodeForNames.def());
  reg.setting(kRequestMarkWithoutCode.def());
  // Not built yet (the main menu shows the not-available message): P_OPTION
}

}  // namespace pelora::passengerlist
