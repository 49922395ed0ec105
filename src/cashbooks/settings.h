#pragma once
// The company settings the accounting screens read, declared where they
// are used, and how they are read.

#include "core/settings.h"
#include "core/station.h"

namespace pelora::cashbooks {

inline constexpr core::Flag kStartsOnAgencyBooks{"accounting menu starts on agency books"};

// The book screens and the printout of the simple books.
inline constexpr core::Flag kOwnAgencyAccounting{"own-agency accounting"};  // wider posting text
inline constexpr core::Flag kWideText{"wide posting-text column"};
inline constexpr core::Flag kLedgerCodes{"ledger account codes"};  // HABEN / SOLL headings
inline constexpr core::Flag kNegativeWarning{"negative balance warning"};
inline constexpr core::Flag kCompactHeader{"compact cash-book header"};
inline constexpr core::Flag kCompanyLine{"company line on cash-book printouts"};
inline constexpr core::Flag kRowBalance{"row balance column"};
// The account-book printout: under a cash row with a booking number the
// booking's passenger.
inline constexpr core::Flag kPassengerName{"passenger name under cash rows"};

// Whether the accounting menu starts on the agency books instead of the cash book.
bool starts_on_agency_books(const core::Station& st);

}  // namespace pelora::cashbooks
