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

// The packs that deleted agency settlements (`operators` false) or
// operator settlements still wait for: the working year's cash books, the
// parties' account books and the settlement table. A deletion runs them
// itself; when it could not (its station was stopped, another station had
// a table open) the next deletion, the next open of the old settlements
// and the reorganisation of the settlement table do. Nothing is shown;
// false when they still wait. REQUIRES: this station has no table open.
bool pack_after_deletions(core::Station& st, bool operators);

}  // namespace pelora::settlements
