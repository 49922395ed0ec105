#pragma once
// Settlements and reports: what other subsystems call: the two calculators
// that sum the passenger lines of the current work area (from its first to
// its last record under its filter and order) into settlement totals,
// ABRA_BER for the agency side (sales prices) and ABRV_BER for the operator
// side (purchase prices). Both leave the area at its end.
//
// Until built they show the not-available message.

#include "core/station.h"

namespace pelora::settlements {

// With `silent` false the totals box is shown and waits for a key.
// The totals struct is defined with the calculators.
struct SettlementTotals;
void ABRA_BER(core::Station& st, SettlementTotals& totals, bool silent = false);
void ABRV_BER(core::Station& st, SettlementTotals& totals, bool silent = false);

}  // namespace pelora::settlements
