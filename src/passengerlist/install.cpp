/*
 * Registers the passenger list's company settings, its P_OPTION and STOR_LST entries and its
 * RABATT_D report with the registry, and sets the station hook that finishes an interrupted purge
 * before the next open.
 */
#include "passengerlist/install.h"

#include "core/registry.h"
#include "passengerlist/editor_settings.h"
#include "passengerlist/passengerlist.h"
#include "passengerlist/purge.h"
#include "passengerlist/purged_list.h"

namespace pelora::passengerlist {

void install(core::Registry& reg) {
  reg.setting(kAgencyChangeOnPaidLines.def());
  reg.setting(kSupervisorForCancel.def());
  reg.setting(kPaidFlagsEditable.def());
  reg.setting(kSupervisorCodeForNames.def());
  reg.setting(kRequestMarkWithoutCode.def());
  // The entry arguments are ignored; each entry runs its function on the station alone.
  reg.entry("P_OPTION", [](core::Station& st, const core::EntryArgs&) { P_OPTION(st); });
  reg.entry("STOR_LST", [](core::Station& st, const core::EntryArgs&) { STOR_LST(st); });
  reg.setting(kSupervisorCodeForPurgedList.def());
  reg.report("RABATT_D", [](core::Station& st, print::PrintJob& job, core::OutputRequest& req) { RABATT_D(st, job, req); });
}

// An assignment: whatever before_open hook the station had is replaced.
void install_hooks(core::Station& st) { st.hooks.before_open = finish_interrupted_purge; }

}  // namespace pelora::passengerlist
