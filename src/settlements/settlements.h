#pragma once
// Settlements and reports: what other subsystems call.
//
// The two calculators sum the passenger lines of the current work area
// (from its first to its last record under its filter and order) into
// settlement totals: ABRA_BER for the agency side (the amount is the sales
// price total) and ABRV_BER for the operator side (the purchase price
// total). They set the sums and leave RCK_GES and PDF_GES as the caller
// has them; only the collectors of a settlement screen and its amount box
// change those. The area keeps its record.
//
// The amount a settlement is paid and printed with is final_amount()
// (settlements/calculation.h): rounded once, there, and taken as it is by
// every later use.

#include "core/station.h"
#include "settlements/calculation.h"

namespace pelora::settlements {

// With `silent` false the totals box is shown and waits for a key.
void ABRA_BER(core::Station& st, SettlementTotals& totals, bool silent = false);
void ABRV_BER(core::Station& st, SettlementTotals& totals, bool silent = false);

// The settlement menu (the passenger-list menu's "Abrechnung"); returns
// when it is left with Esc, with every table closed.
void ABR(core::Station& st);

}  // namespace pelora::settlements
