#pragma once
// The help text (hot key F1): the plain text file "HILFE.TXT" of the text
// directory in a read-only window over the middle of the screen. The
// program has no editor for it (a free text's name holds no dot): the
// administrator writes the file with any text editor.

#include <string_view>

#include "core/station.h"

namespace pelora::office {

inline constexpr std::string_view kHelpFileName = "HILFE.TXT";

namespace help_text {
inline constexpr std::string_view kNone = "Noch kein Hilfetext gespeichert !";
inline constexpr std::string_view kWhere = "Der Administrator legt ihn als Textdatei an:";
inline constexpr std::string_view kPressKey = "Bitte eine Taste druecken !";
}  // namespace help_text

// Shows the help text until Esc. Without one (no file, or only blank
// lines) a message says so and where the file goes. Screen region, colours
// and cursor are put back. Unbinding F1 while the window is open is the
// hot key's business.
void HILFE(core::Station& st);

}  // namespace pelora::office
