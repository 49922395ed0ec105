/*
 * Gives other subsystems the agency and operator settlement calculators, each passing its side to
 * calculate_area with the caller's totals and silent flag.
 */
#include "settlements/accounts.h"

#include "settlements/screen.h"

namespace pelora::settlements {

void ABRA_BER(core::Station& st, SettlementTotals& totals, bool silent) {
  calculate_area(st, Side::Agency, totals, silent);
}

void ABRV_BER(core::Station& st, SettlementTotals& totals, bool silent) {
  calculate_area(st, Side::Operator, totals, silent);
}

}  // namespace pelora::settlements
