#pragma once
// The table of entry functions: every routine the main menu and the hot
// keys call, by the name the rest of the system knows it by ("AGT", "BCH",
// "FLGKONTX", ...). The menu and the hot keys only ever call through this
// table, so the core never includes the screens of the other subsystems,
// and a routine that is not built yet shows one message instead of
// breaking the menu. The subsystems register their routines in their
// install functions (core/registry.h); standard_entries() is the table of
// what they registered. Tests put recorders in.
//
// Every call runs inside the error boundary (core/boundary.h): a damaged
// table or index in a screen shows a message and comes back here.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/registry.h"
#include "core/station.h"
#include "core/texts.h"

namespace pelora::app {

using core::EntryArgs;
using core::EntryFn;

// Every name the table knows, menu entries first, then the hot-key windows.
inline constexpr std::string_view kEntryNames[] = {
    // Master data
    "AGT_E", "AGT", "VER", "FLGGES", "FLGHAFEN", "HTL", "AGT_I", "KND", "ADR",
    // Products
    "FLGKONTG", "FLGKONT", "FLGKONTA", "HTL_KP", "FLGPRS", "FLGTAX", "FLGZUS",
    // Bookings
    "BCH", "BCH_AMS", "BCH_SE",
    // Passenger list and cash books
    "PL", "P_OPTION", "BH",
    // Core: texts, users, settings, reorganisation, purged list, archive, desk tools
    "TXT", "FUSSNOTE", "RECH_FN", "BANK_FN", "BC", "EINSTELL", "REORG", "STOR_LST", "ARCHIV",
    "INFO", "KALENDER", "HILFE", "RECHNER",
    // Hot-key windows
    "AGTX", "VERX", "KNDX", "ADRX", "FLGKONTX", "FLGKONTY", "FLGKONTZ", "HTL_KP_X", "DOSPRNX",
    "PL_X"};

bool is_entry_name(std::string_view name);

// The message of an entry whose routine is not built yet.
using core::kNotAvailable;

// The routine of an entry that is not built yet: the message box above.
void not_available(core::Station& st, const EntryArgs& args);

class Entries {
 public:
  // Every name bound to not_available.
  Entries();

  // REQUIRES: is_entry_name(name) (else std::invalid_argument).
  void set(std::string_view name, EntryFn fn);
  // Whether the name has a routine of its own (not the placeholder).
  // REQUIRES: is_entry_name(name).
  bool available(std::string_view name) const;
  // Calls the routine of `name` inside the error boundary.
  // REQUIRES: is_entry_name(name).
  void call(core::Station& st, std::string_view name, const EntryArgs& args = {}) const;

 private:
  struct Slot {
    EntryFn fn;
    bool own = false;
  };
  const Slot& slot(std::string_view name) const;
  std::map<std::string, Slot, std::less<>> slots_;
};

// The table of what a registry holds, the placeholder for the rest.
// Throws std::logic_error for a registered name the menu does not know.
Entries entries_from(const core::Registry& reg);

// The table of the program: entries_from(program_registry()).
Entries standard_entries();

}  // namespace pelora::app
