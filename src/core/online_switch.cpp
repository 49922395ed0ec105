/*
 * Switches the directory globals of a station between the local tree and the same tree on another
 * drive. set_online_directories writes P_PLR and each directory of kMovingDirs, then calls
 * apply_directories once. online_switch asks the questions and calls set_online_directories with
 * the answer.
 */
#include "core/online_switch.h"

#include <string>

#include "core/toolkit.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/text/strings.h"

namespace pelora::core {
namespace {

// The ten directories that move, with their folder under "\PELORA\"; the
// program directory is the root itself.
struct MovingDir {
  // This points to the member of Globals that holds this directory; P_PLR is set apart from the
  // table.
  std::string Globals::*global;
  sys::Dir dir;
};
constexpr MovingDir kMovingDirs[] = {
    {&Globals::P_DAT, sys::Dir::Data},     {&Globals::P_TXT, sys::Dir::Texts},
    {&Globals::P_TMP, sys::Dir::Work},     {&Globals::P_UTL, sys::Dir::Utilities},
    {&Globals::P_AMS, sys::Dir::Exchange}, {&Globals::P_EML, sys::Dir::Mail},
    {&Globals::P_FAX, sys::Dir::Fax},      {&Globals::P_ARC, sys::Dir::Archive},
    {&Globals::P_BAK, sys::Dir::Backup},
};

bool drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool set_online_directories(Station& st, std::optional<char> drive) {
  Globals& g = st.g;
  if (!drive) {
    g.P_PLR = std::string(sys::kOriginalRoot);
    for (const MovingDir& m : kMovingDirs) g.*m.global = sys::original_dir(m.dir);
    st.apply_directories();
    return true;
  }
  if (!drive_letter(*drive)) return false;
  // Clearing bit 0x20 uppercases an ASCII letter: 'c' becomes 'C'.
  const char d = static_cast<char>(*drive & ~0x20);
  const std::string prefix = std::string(1, d) + ":";
  // The other computer's tree must be reachable through the path mapping,
  // with its data directory; otherwise every open would fail afterwards.
  const sys::PathResult data = st.paths.map(prefix + sys::original_dir(sys::Dir::Data));
  // The drive is checked before any global is written, so a false return leaves the station as it
  // was.
  if (!data.ok() || !sys::directory_exists(data.path)) return false;
  g.P_PLR = prefix + std::string(sys::kOriginalRoot);
  for (const MovingDir& m : kMovingDirs) g.*m.global = prefix + sys::original_dir(m.dir);
  st.apply_directories();
  return true;
}

void online_switch(Station& st) {
  WARN(st, st.say(online_text::kNotInstalled));
  const expr::Value answer = FRAGE(st, st.say(online_text::kQuestion), expr::Value(" "), "!");
  const expr::Value drive = FRAGE(st, st.say(online_text::kDriveQuestion), expr::Value(" "), "!");
  const std::string a = answer.is_text() ? std::string(text::alltrim(answer.text())) : std::string();
  const std::string d = drive.is_text() ? std::string(text::alltrim(drive.text())) : std::string();
  // Only an exact "A" with a single letter switches to the drive. Any other answer, such as "D", a
  // blank or a non-text value, points back to the local tree.
  if (a == "A" && d.size() == 1 && drive_letter(d[0])) {
    if (!set_online_directories(st, d[0]))
      WARN(st, std::string(st.say(online_text::kUnreachableBefore)) + d + ":" +
                   std::string(st.say(online_text::kUnreachableAfter)));
    return;
  }
  set_online_directories(st, std::nullopt);
}

}  // namespace pelora::core
