#include "app/entries.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/help_text.h"
#include "core/toolkit.h"
#include "core/users.h"
#include "core/year_switch.h"

namespace pelora::app {

bool is_entry_name(std::string_view name) {
  return std::find(std::begin(kEntryNames), std::end(kEntryNames), name) != std::end(kEntryNames);
}

void not_available(core::Station& st, const EntryArgs&) { core::WARN(st, st.say(kNotAvailable)); }

Entries::Entries() {
  for (std::string_view name : kEntryNames) slots_.emplace(std::string(name), Slot{not_available, false});
}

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
  slot(name).fn(st, args);
}

Entries standard_entries() {
  Entries e;
  // Core.
  e.set("DOSPRNX", [](core::Station& st, const EntryArgs&) { core::DOSPRNX(st); });
  e.set("PL_X", [](core::Station& st, const EntryArgs&) { core::PL_X(st); });
  e.set("HILFE", [](core::Station& st, const EntryArgs&) { core::HILFE(st); });
  e.set("BC", [](core::Station& st, const EntryArgs&) { core::BC(st); });
  // The settings menu is reached through the station's hook, which the
  // assembly sets once the settings are built.
  e.set("EINSTELL", [](core::Station& st, const EntryArgs& args) {
    if (st.hooks.settings_menu)
      st.hooks.settings_menu(st);
    else
      not_available(st, args);
  });
  return e;
}

}  // namespace pelora::app
