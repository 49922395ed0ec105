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

}  // namespace pelora::passengerlist
