#include "office/help_text.h"

#include <filesystem>
#include <string>

#include "core/toolkit.h"
#include "platform/ui/viewer.h"

namespace pelora::office {

using namespace core;

void HILFE(Station& st) {
  console::Console& con = st.console;
  const console::CursorState cursor = con.cursor();
  const console::Colours colours = con.colours();
  con.set_cursor_shape(console::CursorShape::hidden);
  const console::SavedRegion saved = con.save(7, 9, 19, 70);
  FARBE(st, Colour::Viewer);
  con.box(7, 9, 19, 70, console::Line::single, con.colours().standard(), true);
  KB(st);
  // An unmappable text directory gives an empty path: the empty window.
  const std::filesystem::path path =
      st.path_of(st.g.P_TXT + std::string(kHelpFileName)).value_or(std::filesystem::path());
  {
    ui::FileViewer viewer(con, 8, 10, 18, 69, path, 60);
    viewer.run();
  }
  KB(st);
  con.set_colours(colours);
  con.restore(saved);
  con.set_cursor(cursor);
}

}  // namespace pelora::office
