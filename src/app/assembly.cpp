#include "app/assembly.h"

#include "app/entries.h"
#include "app/main_menu.h"

namespace pelora::app {

void assemble(core::Station& st) {
  st.hooks.main_menu = PELORA_X;
  // Until the settings screens are built, the year question at login and the
  // menu item say so instead of doing nothing.
  st.hooks.settings_menu = [](core::Station& s) { not_available(s, {}); };
}

}  // namespace pelora::app
