#include "core/stop_file.h"

#include <string>

#include "core/toolkit.h"
#include "platform/sys/files.h"

namespace pelora::core {

std::optional<std::filesystem::path> stop_file_path(const Station& st) {
  return st.path_of(st.g.P_PLR + std::string(kStopFileName));
}

bool stop_file_present(const Station& st) {
  const auto p = stop_file_path(st);
  return p && sys::file_exists(*p);
}

void check_stop_file(Station& st) {
  if (!stop_file_present(st)) return;
  WARNX(st, st.say(kStopNotice));
  // A key typed before the notice appeared (or one the menu put into the
  // buffer) must not cut the notice short.
  st.console.clear_typeahead();
  st.console.wait_key(kStopWaitSeconds);
  st.console.set_colour("W/N,,N/N");
  st.console.clear();
  st.console.set_cursor_shape(console::CursorShape::normal);
  st.areas.close_all();
  throw ProgramEnd{0};
}

}  // namespace pelora::core
