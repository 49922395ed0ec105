#pragma once
// The reorganisation (EXTRAS > "Reorg."): the repair the office runs when
// indexes, names, flight days, prices, paid flags, seat counters or the
// booking book have drifted out of step with the passenger list.
//
// Every item that rewrites records or files opens all of its tables
// exclusively before it changes anything. While another station has one of
// them open the item changes nothing and names the table, so the office
// knows which station to send out of it; a half-run repair is never left
// behind. Index files are written beside the old ones and take their names
// by a rename, so an interrupted run leaves the old index or the new one and
// a second run gives the same result.

#include <string>
#include <string_view>

#include "core/station.h"

namespace pelora::core {

// The reorganisation menu; all tables closed before and after.
void REORG(Station& st);

// The reindex sub-menu with its items and the automatic mode "Alles
// (Autom.)", which runs the passenger list, the purged list, the flight
// allotments, the invoices, the insurances and the contacts one after the
// other (the settlement indexes are not part of it).
void REORG_NTX(Station& st);

// The steps of the reindex sub-menu, in menu order after "Alles (Autom.)".
enum class ReindexStep {
  PassengerList = 1,  // "Passagierliste"
  PurgedList,         // "Loeschliste"
  Flights,            // "Flug-Kont."
  Invoices,           // "Rechnungen"
  AgencySettlements,  // "AGT-Abrechnungen"
  OperatorSettlements,// "VER-Abrechnungen"
  Insurances,         // "Versicherungen"
  Contacts,           // "Kontakte"
};

// Runs one step without its closing key message: the table opened
// exclusively in work area 1, its indexes rebuilt (with the names through
// SZ and, for the passenger list, the flight days of its legs put right).
// False after the message naming the table when it could not be opened
// exclusively (nothing changed) or after NF when it is missing.
bool reindex_step(Station& st, ReindexStep step);

// The message shown when another station has the table open that an item
// needs for itself: names the table by its label and asks for that
// station to leave it.
std::string table_in_use_message(const Station& st, std::string_view label);

}  // namespace pelora::core
