#include "app/hot_keys.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "app/assembly.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"

namespace pelora::app {
namespace {

// The handler of one hot key: the window with its own key unbound and the
// caller's work area kept.
console::Console::HotKeyHandler window_handler(core::Station& st, std::shared_ptr<const Entries> entries,
                                               int code, std::string entry) {
  return [&st, entries, code, entry] {
    HotKeyPause pause(st.console, code, window_handler(st, entries, code, entry));
    SelectionGuard selection(st.areas);
    const console::Colours colours = st.console.colours();
    const console::CursorState cursor = st.console.cursor();
    entries->call(st, entry);
    st.console.set_colours(colours);
    st.console.set_cursor(cursor);
  };
}

}  // namespace

std::vector<HotKeyBinding> hot_keys_for(std::string_view variant) {
  std::vector<HotKeyBinding> b;
  for (const core::HotKeyDef& h : program_registry().hot_keys_for(variant)) b.push_back({h.key, h.entry});
  return b;
}

std::vector<int> all_hot_keys() {
  // The registry is kept in a variable: a range-for over a member of a
  // temporary would read it after the temporary is gone.
  const core::Registry reg = program_registry();
  std::vector<int> keys;
  for (const core::HotKeyDef& h : reg.hot_keys())
    if (std::find(keys.begin(), keys.end(), h.key) == keys.end()) keys.push_back(h.key);
  return keys;
}

void bind_hot_keys(core::Station& st, std::shared_ptr<const Entries> entries) {
  unbind_hot_keys(st);
  for (const HotKeyBinding& b : hot_keys_for(st.g.P_VERSION))
    st.console.bind_hot_key(b.key, window_handler(st, entries, b.key, b.entry));
}

void unbind_hot_keys(core::Station& st) {
  for (int k : all_hot_keys()) st.console.unbind_hot_key(k);
}

// ---- HotKeyPause ---------------------------------------------------------------

HotKeyPause::HotKeyPause(console::Console& console, int key_code, console::Console::HotKeyHandler handler)
    : console_(console), key_(key_code), handler_(std::move(handler)), was_bound_(console.hot_key_bound(key_code)) {
  if (was_bound_) console_.unbind_hot_key(key_);
}

HotKeyPause::~HotKeyPause() {
  if (was_bound_) console_.bind_hot_key(key_, std::move(handler_));
}

}  // namespace pelora::app
