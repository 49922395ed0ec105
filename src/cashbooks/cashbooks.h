#pragma once
// Cash books and accounting: what other subsystems call: opening and
// maintaining a cash book, the payment protocol (payment-type menu, detail
// panel, row copy and append), the invoice information of a booking and the
// travel-date window predicate.
//
// The payment protocol, used by the invoice payment, the settlement
// payments and the account books: ZA, then the caller's own amount form,
// then ZA_MENUX, then the caller opens BAR_<year> for cash or S_U_<year>
// for every other type with KASSE_OP and appends its own row there.
//
// Until built, the screens show the not-available message and do nothing;
// the predicate throws core::NotBuilt.

#include <string_view>

#include "core/station.h"
#include "platform/text/date.h"

namespace pelora::cashbooks {

// Opens the book prefix + year ("BAR_", "2026") shared in `area` under its
// own name as alias with its DATUM index current, creating it from the
// template KX when missing. False (after the open-error message) when it
// cannot be opened.
bool KASSE_OP(core::Station& st, std::string_view prefix, std::string_view year, int area);
// Removes the rows marked deleted (exclusive open and pack), then reopens
// the book shared as KASSE_OP does.
bool ENTF(core::Station& st, std::string_view prefix, std::string_view year, int area);
// Rebuilds the book's DATUM index; the book stays open shared in the area.
bool KASSE_NTX(core::Station& st, std::string_view prefix, std::string_view year, int area);
// Invoice information of a booking.
void K_INFO(core::Station& st, double bch_nr);

// The caller's payment variables the menu and the panel fill. Defined with
// the payment types.
struct PaymentVars;
// Payment-type menu: sets X_ZA_MENU, X_ZAHL_ART and, for transfers, cheques
// and direct debits, the agency's bank details.
void ZA(core::Station& st, PaymentVars& x);
// Payment detail panel for the type in X_ZA_MENU.
void ZA_MENUX(core::Station& st, PaymentVars& x);

// One cash-book row as form variables (the 42 fields). Defined with the
// cash-book rows.
struct BookRow;
// Copies the current row of the selected book into `x` (X_BEARBEITER: the
// logged-in user).
void UEBERNAHME(core::Station& st, BookRow& x);
// Appends `x` as a row to the book in the selected work area; nothing when
// X_DATUM or X_CODE is empty.
void KASSE_REP(core::Station& st, const BookRow& x);

// Travel-date window: true when either window date is empty, else when the
// line's travel date (outbound, or return when the outbound is later or
// empty) lies within it.
bool GEFX(text::Date outbound, text::Date return_date, text::Date from, text::Date to);

}  // namespace pelora::cashbooks
