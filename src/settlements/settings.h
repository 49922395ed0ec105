#pragma once
// The company settings the settlement screens read, declared here where
// they are used, and how they are read.

#include "core/settings.h"
#include "core/station.h"
#include "settlements/selection.h"

namespace pelora::settlements {

inline constexpr core::Flag kBookingNumberFilter{"operator booking number filter"};
inline constexpr core::Flag kOwnAgencyAccounting{"own-agency accounting"};
inline constexpr core::Flag kPriceFilterExcludesTicketTypes{"price filter excludes ticket types"};
inline constexpr core::Flag kTransferTotalHidden{"transfer total hidden in operator settlement"};
// A direct-collection operator settlement of the own agency's lines also
// marks the customer side paid.
inline constexpr core::Flag kOperatorMarksOwnCustomersPaid{"operator settlement marks own customers paid"};
// The purchase price is the one typed on the line, not computed by the
// price formula (the bookings register it).
inline constexpr core::Flag kPurchasePriceAsTyped{"purchase price as typed"};

// The settings of the filter form.
SelectionSettings selection_settings(const core::Station& st);
// Whether the operator calculator hides the transfer total.
bool transfer_total_hidden(const core::Station& st);

}  // namespace pelora::settlements
