#pragma once
// Questions every settlement payment asks, new or later.

#include <string_view>

#include "cashbooks/cashbooks.h"
#include "core/station.h"
#include "platform/text/date.h"
#include "settlements/calculation.h"

namespace pelora::settlements {

// Bank name, sort code and account number of the agency (AGT, area::kAgencies) or
// operator (VER, area::kOperators) into the payment, when the record is found; the
// table is opened for the look-up and closed again.
void party_bank(core::Station& st, Side side, std::string_view party, cashbooks::PaymentVars& x);

// "Kasse :" with the year of the payment date (of today when it is empty):
// the year of the cash book the payment goes into.
int ask_cash_year(core::Station& st, text::Date date);

}  // namespace pelora::settlements
