/*
 * Records, as the console's box watch, what each box changes between opening and closing. Boxes
 * nest as a stack. opening pushes a snapshot of the screen. shown marks, on the innermost box
 * only, every cell that differs from that snapshot. closed pops the box and reports each row where
 * a marked cell still differs. shown or closed with no box open does nothing.
 */
#include "support/box_check.h"

#include "platform/text/cp850.h"

namespace pelora::testing {

BoxCheck::BoxCheck(console::Console& console) : console_(console) { console_.set_box_watch(this); }

BoxCheck::~BoxCheck() {
  // Clears the watch only while it is still this check, so a watch set on the console since then
  // stays in place.
  if (console_.box_watch() == this) console_.set_box_watch(nullptr);
}

std::string BoxCheck::report() const {
  std::string out;
  for (const std::string& f : faults_) out += f;
  return out;
}

void BoxCheck::opening(const console::ScreenBuffer& screen, std::string_view what) {
  open_.push_back({text::cp850_to_utf8(what), screen, std::vector<bool>(console::kRows * console::kCols, false)});
}

void BoxCheck::shown(const console::ScreenBuffer& screen) {
  if (open_.empty()) return;
  // Marks are never cleared, so a cell drawn and then restored while the box is open still counts
  // as drawn.
  Open& o = open_.back();
  for (int r = 0; r < console::kRows; ++r)
    for (int c = 0; c < console::kCols; ++c)
      if (!(screen.at(r, c) == o.before.at(r, c))) o.drawn[static_cast<std::size_t>(r * console::kCols + c)] = true;
}

void BoxCheck::closed(const console::ScreenBuffer& screen) {
  if (open_.empty()) return;
  const Open o = std::move(open_.back());
  open_.pop_back();
  ++closed_;
  seen_.push_back(o.what);
  std::string rows;
  for (int r = 0; r < console::kRows; ++r) {
    bool left = false;
    for (int c = 0; c < console::kCols && !left; ++c)
      left = o.drawn[static_cast<std::size_t>(r * console::kCols + c)] && !(screen.at(r, c) == o.before.at(r, c));
    if (!left) continue;
    // Unchanged text before and after means only the colours differ.
    const bool colours_only = o.before.row_text(r) == screen.row_text(r);
    rows += "  row " + std::to_string(r) + " before: |" + o.before.row_text(r) + "|\n";
    rows += "  row " + std::to_string(r) + " after:  |" + screen.row_text(r) + "|" +
            (colours_only ? " (its colours)" : "") + "\n";
  }
  if (!rows.empty()) faults_.push_back("the box \"" + o.what + "\" left cells changed:\n" + rows);
}

}  // namespace pelora::testing
