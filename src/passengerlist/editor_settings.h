#pragma once
// Company settings of the passenger-list editors.

#include "core/settings.h"

namespace pelora::passengerlist {

// Cancelling, deleting and undoing lines only for a supervisor who types
// the supervisor code.
inline constexpr core::Flag kSupervisorForCancel{"supervisor code for cancellation"};
// The paid flags are typed in the passenger list, and a changed
// customer-paid flag opens the deposits of the booking's invoice.
inline constexpr core::Flag kPaidFlagsEditable{"paid flags editable in list"};

// Names (Enter on title, name, first name) are edited only by a supervisor
// who gave the supervisor code while the browse is open.
inline constexpr core::Flag kSupervisorCodeForNames{"supervisor code for name changes"};
// The request mark (Enter on "BCH_BEM") is edited by a supervisor without
// asking the supervisor code.
inline constexpr core::Flag kRequestMarkWithoutCode{"request mark without supervisor code"};

}  // namespace pelora::passengerlist
