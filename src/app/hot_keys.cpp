#include "app/hot_keys.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/console/keys.h"
#include "platform/text/strings.h"

namespace pelora::app {
namespace {

namespace key = console::key;

bool tour_operator(std::string_view v) { return v == "V1" || v == "V2"; }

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
  const std::string_view v = text::alltrim(variant);
  std::vector<HotKeyBinding> b = {
      {key::kF1, "HILFE"},
      {key::kF2, "KALENDER"},
      {key::kAltF2, "RECHNER"},
  };
  if (v == "A") {
    b.push_back({key::kF3, "VERX"});
    b.push_back({key::kAltF3, "KNDX"});
  } else {
    b.push_back({key::kF3, "AGTX"});
    b.push_back({key::kAltF3, "VERX"});
    b.push_back({key::kCtrlF3, "KNDX"});
  }
  b.push_back({key::kShiftF3, "ADRX"});
  b.push_back({key::kF4, "FLGKONTX"});
  if (tour_operator(v)) {
    b.push_back({key::kAltF4, "FLGKONTY"});
    b.push_back({key::kShiftF4, "FLGKONTZ"});
    b.push_back({key::kCtrlF4, "HTL_KP_X"});
  }
  b.push_back({key::kShiftF9, "DOSPRNX"});
  b.push_back({key::kAltF10, "PL_X"});
  return b;
}

std::vector<int> all_hot_keys() {
  return {key::kF1,     key::kF2,     key::kAltF2,   key::kF3,       key::kAltF3,
          key::kCtrlF3, key::kShiftF3, key::kF4,     key::kAltF4,    key::kShiftF4,
          key::kCtrlF4, key::kShiftF9, key::kAltF10};
}

void bind_hot_keys(core::Station& st, std::shared_ptr<const Entries> entries) {
  unbind_hot_keys(st);
  for (const HotKeyBinding& b : hot_keys_for(st.g.P_VERSION))
    st.console.bind_hot_key(b.key, window_handler(st, entries, b.key, std::string(b.entry)));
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

// ---- SelectionGuard -------------------------------------------------------------

SelectionGuard::SelectionGuard(db::WorkAreas& areas) : areas_(areas), area_(areas.selected()) {
  db::WorkArea& a = areas_.current();
  used_ = a.used();
  if (!used_) return;
  table_id_ = a.table_id();
  recno_ = a.recno();
  eof_ = a.eof();
  order_ = a.order();
  filter_ = a.filter_text();
}

SelectionGuard::~SelectionGuard() {
  try {
    areas_.select(area_);
    if (!used_) return;
    db::WorkArea& a = areas_.current();
    // Another table in the area (or none): nothing of ours to put back.
    if (!a.used() || a.table_id() != table_id_) return;
    if (a.filter_text() != filter_) {
      if (filter_.empty())
        a.clear_filter();
      else
        a.set_filter(filter_);
    }
    if (a.order() != order_) a.set_order(order_);
    if (eof_) {
      // It stood behind the last record (records appended meanwhile
      // included).
      a.go_bottom();
      if (!a.eof()) a.skip(1);
    } else if (a.recno() != recno_) {
      a.go_to(recno_);
    }
  } catch (const std::exception&) {
    // The caller's area stays selected; its position is the window's.
  }
}

}  // namespace pelora::app
