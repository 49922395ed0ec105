/*
 * Fills the screen with blanks, then draws the double outer box and, over it, the double rules
 * listed in kFrameRules.
 */
#include "platform/console/frame.h"

namespace pelora::console {

void draw_main_frame(Console& console, Attr attr) {
  console.fill(0, 0, kRows - 1, kCols - 1, ' ', attr);
  console.box(0, 0, kRows - 1, kCols - 1, Line::doubled, attr);
  for (int row : kFrameRules) console.hline(row, 0, kCols - 1, Line::doubled, attr);
}

}  // namespace pelora::console
