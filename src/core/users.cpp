#include "core/users.h"

#include "core/codes.h"
#include "core/fields.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/ui/form.h"

namespace pelora::core {
namespace {

namespace key = console::key;
namespace ut = users_text;

constexpr unsigned char kCodeDot = '.';

}  // namespace

ui::MaskedEntry read_code(Station& st, int row, int col) {
  ui::MaskedEntryOptions o;
  o.placeholder = kCodeDot;
  o.on_key = [&st] { TON(st, Tone::Click); };
  return ui::read_masked(st.console, row, col, o);
}

bool record_code_matches(db::WorkArea& u, std::span<const int> keys, bool has_hash) {
  const std::string_view hash = has_hash ? u.get(einstell::BC_HASH) : std::string_view();
  if (is_code_hash(hash)) return verify_hash(hash, code_bytes(keys));
  return code_matches(u.get(einstell::BC), keys);
}

std::uint32_t user_with_code(db::WorkArea& users, std::span<const int> keys, std::uint32_t except) {
  if (keys.empty()) return 0;
  const bool has_hash = users.has(einstell::BC_HASH);
  users.set_order(0);
  for (users.go_top(); !users.eof(); users.skip(1)) {
    if (users.recno() == except || users.deleted()) continue;
    if (record_code_matches(users, keys, has_hash)) return users.recno();
  }
  return 0;
}

bool SV_CODE(Station& st) {
  console::Console& con = st.console;
  const console::Colours colours = con.colours();
  const console::CursorState cursor = con.cursor();
  KB(st);
  const console::SavedRegion saved = con.save(20, 20, 22, 48);
  FARBE(st, Colour::SearchBox);
  const console::Attr attr = con.colours().standard();
  con.box(20, 20, 22, 48, console::Line::single, attr, true);
  con.write(21, 21, ut::kSupervisorPrompt, attr);
  con.wait_key();  // the Ctrl+U the keyboard reset left
  con.set_cursor_shape(console::CursorShape::normal);
  const ui::MaskedEntry entry = read_code(st, 21, 39);
  con.restore(saved);
  con.set_colours(colours);
  con.set_cursor(cursor);
  if (code_matches(st.g.P_SVC, entry.keys)) return true;
  WARN(st, st.say(ut::kCodeInvalid));
  return false;
}

}  // namespace pelora::core
