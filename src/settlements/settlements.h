#pragma once
// Settlements and reports: what other subsystems call. The calculators,
// the account balances and the rest the folder shares among its files are
// in settlements/accounts.h.

#include "core/station.h"

namespace pelora::settlements {

// The settlement menu (the passenger-list menu's "Abrechnung"); returns
// when it is left with Esc, with every table closed.
void ABR(core::Station& st);

// The sales statistics (the passenger-list menu's "Statistik"): general,
// per agency or per operator; returns with every table closed.
void STATIS(core::Station& st);

}  // namespace pelora::settlements
