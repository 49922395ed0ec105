#pragma once
// The help text (hot key F1): the plain text file "HILFE.TXT" of the text
// directory in a read-only window over the middle of the screen.

#include <string_view>

#include "core/station.h"

namespace pelora::office {

inline constexpr std::string_view kHelpFileName = "HILFE.TXT";

// Shows the help text until Esc; a missing file shows an empty window.
// Screen region, colours and cursor are put back. Unbinding F1 while the
// window is open is the hot key's business.
void HILFE(core::Station& st);

}  // namespace pelora::office
