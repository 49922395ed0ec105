#pragma once
// The global hot keys: look-ups and desk tools reachable from every menu,
// form and browse once the main menu has started. They take precedence over
// the keys of the screen below (the console runs a bound key before the
// screen sees it). Every window unbinds its own key while it is open, binds
// it again on every way out, and leaves the caller's work area as it found
// it: same area selected, same record, order and filter.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/entries.h"
#include "core/dialog.h"
#include "core/station.h"
#include "platform/console/console.h"
#include "platform/db/work_areas.h"

namespace pelora::app {

// One hot key and the entry it opens.
struct HotKeyBinding {
  int key = 0;
  std::string entry;
};

// The hot keys of a business variant ("A", "V1", "V2", "V3"; any other
// value is treated like "V3", the variant without the tour-operator keys),
// as the subsystems registered them.
std::vector<HotKeyBinding> hot_keys_for(std::string_view variant);

// Every key any variant binds.
std::vector<int> all_hot_keys();

// Binds the hot keys of the variant P_VERSION to their entries in
// `entries` and unbinds the keys of the other variants. The bindings keep
// `entries` alive and stay until the next call or unbind_hot_keys (the
// main menu unbinds them when it is left).
void bind_hot_keys(core::Station& st, std::shared_ptr<const Entries> entries);

// Unbinds every hot key of every variant.
void unbind_hot_keys(core::Station& st);

// Unbinds a hot key for as long as it lives and binds it again to the
// handler it had, however the scope is left. Does nothing for a key that
// was not bound.
class HotKeyPause {
 public:
  // REQUIRES: console outlives the pause.
  HotKeyPause(console::Console& console, int key, console::Console::HotKeyHandler handler);
  ~HotKeyPause();
  HotKeyPause(const HotKeyPause&) = delete;
  HotKeyPause& operator=(const HotKeyPause&) = delete;

 private:
  console::Console& console_;
  int key_;
  console::Console::HotKeyHandler handler_;
  bool was_bound_;
};

// The caller's work area, put back when a window ends (core/dialog.h).
using core::SelectionGuard;

}  // namespace pelora::app
