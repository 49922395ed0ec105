#pragma once
// The main frame every screen of the program sits in: a double box over the
// whole screen with double rules across rows 2, 4 and 22, joined to the
// frame (row 1 main menu, row 3 sub-menu, rows 5-21 work area, row 23
// messages, row 24 status).

#include "platform/console/console.h"

namespace pelora::console {

inline constexpr int kFrameRules[] = {2, 4, 22};

// Clears the screen in `attr` and draws the frame in it.
void draw_main_frame(Console& console, Attr attr);

}  // namespace pelora::console
