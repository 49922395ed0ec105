#include "app/assembly.h"

#include "app/main_menu.h"

namespace pelora::app {

void assemble(core::Station& st) { st.hooks.main_menu = PELORA_X; }

}  // namespace pelora::app
