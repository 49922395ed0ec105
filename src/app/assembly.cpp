#include "app/assembly.h"

#include "core/startup.h"
#include "core/toolkit.h"
#include "platform/console/frame.h"
#include "platform/console/keys.h"
#include "platform/text/date.h"

namespace pelora::app {

void assemble(core::Station& st) { st.hooks.main_menu = PELORA_X; }

void PELORA_X(core::Station& st) {
  console::Console& con = st.console;
  st.areas.set_default_mode(db::OpenMode::Shared);
  core::FARBE(st, 0);
  const console::Attr attr = con.colours().standard();
  console::draw_main_frame(con, attr);
  con.write(1, 1, "KONTAKTE KONTINGENTE PREISE BUCHUNG PASLIST BCHHALT. EXTRAS ENDE * " +
                      text::to_dtoc(st.today()), attr);
  core::draw_status_line(st);
  core::FARBE(st, 1);
  con.write(23, 2, "[Esc]:Ende", con.colours().standard());
  con.set_cursor_shape(console::CursorShape::hidden);
  while (con.wait_key() != console::key::kEsc) {
  }
}

}  // namespace pelora::app
