#include "settlements/settlements.h"

#include "core/registry.h"

namespace pelora::settlements {

void ABRA_BER(core::Station& st, SettlementTotals&, bool) { core::not_available(st); }
void ABRV_BER(core::Station& st, SettlementTotals&, bool) { core::not_available(st); }

}  // namespace pelora::settlements
