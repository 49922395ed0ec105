/*
 * Keeps one slot per known entry name, each created with the not_available placeholder. set
 * replaces a slot and marks it as own, and call looks up the slot and runs it inside
 * core::guarded. entries_from fills the table from a registry and refuses any name outside
 * kEntryNames.
 */
#include "app/entries.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/assembly.h"
#include "core/boundary.h"

namespace pelora::app {

bool is_entry_name(std::string_view name) {
  return std::find(std::begin(kEntryNames), std::end(kEntryNames), name) != std::end(kEntryNames);
}

void not_available(core::Station& st, const EntryArgs&) { core::not_available(st); }

Entries::Entries() {
  for (std::string_view name : kEntryNames) slots_.emplace(std::string(name), Slot{not_available, false});
}

// Throws for an unknown name, as set does, so a misspelt entry fails at once instead of calling
// nothing.
const Entries::Slot& Entries::slot(std::string_view name) const {
  const auto it = slots_.find(name);
  if (it == slots_.end()) throw std::invalid_argument("unknown entry function: " + std::string(name));
  return it->second;
}

void Entries::set(std::string_view name, EntryFn fn) {
  const auto it = slots_.find(name);
  if (it == slots_.end()) throw std::invalid_argument("unknown entry function: " + std::string(name));
  it->second = Slot{std::move(fn), true};
}

bool Entries::available(std::string_view name) const { return slot(name).own; }

void Entries::call(core::Station& st, std::string_view name, const EntryArgs& args) const {
  const EntryFn& fn = slot(name).fn;
  // fn refers into slots_. The table is const during the call, so the reference stays valid.
  core::guarded(st, name, [&] { fn(st, args); });
}

Entries entries_from(const core::Registry& reg) {
  Entries e;
  for (const std::string& name : reg.entry_names()) {
    // A registered name the menu cannot call would never run, so the table is refused as a whole.
    if (!is_entry_name(name)) throw std::logic_error("registered entry the menu does not call: " + name);
    e.set(name, *reg.find_entry(name));
  }
  return e;
}

// Builds a fresh registry on every call.
Entries standard_entries() { return entries_from(program_registry()); }

}  // namespace pelora::app
