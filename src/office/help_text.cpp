#include "office/help_text.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "core/toolkit.h"
#include "platform/text/cp850.h"
#include "platform/ui/viewer.h"

namespace pelora::office {

using namespace core;

namespace {

// Whether the file holds anything to read: a new office has no help file,
// and a file of blank lines would show the same empty window.
bool holds_help_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char c = 0;
  while (in.get(c))
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\x1a') return true;
  return false;
}

// The message without a help text: what is missing, and the file to write,
// by its path on the disk, so the administrator finds the folder whatever
// the program root is.
std::string no_help_text_message(std::string_view original, const std::optional<std::filesystem::path>& path) {
  const std::string where = path ? text::utf8_to_cp850(path->string()) : std::string(original);
  return std::string(help_text::kNone) + "\n" + std::string(help_text::kWhere) + "\n" + where + "\n" +
         std::string(help_text::kPressKey);
}

}  // namespace

void HILFE(Station& st) {
  const std::string original = st.g.P_TXT + std::string(kHelpFileName);
  const std::optional<std::filesystem::path> path = st.path_of(original);
  if (!path || !holds_help_text(*path)) {
    WARN(st, no_help_text_message(original, path));
    return;
  }
  console::Console& con = st.console;
  const console::CursorState cursor = con.cursor();
  const console::Colours colours = con.colours();
  con.set_cursor_shape(console::CursorShape::hidden);
  const console::SavedRegion saved = con.save(7, 9, 19, 70);
  FARBE(st, Colour::Viewer);
  con.box(7, 9, 19, 70, console::Line::single, con.colours().standard(), true);
  KB(st);
  {
    ui::FileViewer viewer(con, 8, 10, 18, 69, *path, 60);
    viewer.run();
  }
  KB(st);
  con.set_colours(colours);
  con.restore(saved);
  con.set_cursor(cursor);
}

}  // namespace pelora::office
