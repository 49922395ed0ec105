/*
 * Switches the working year of the run and offers that switch in a small dialog box. switch_year
 * checks the year against kFirstYear, the current P_JAHR and the existence of PL_<year>.DBF, and
 * only then sets P_JAHR, rebuilds the yearly names, sounds a tone and runs the year preparation
 * hook. PL_X saves colours, cursor and the box region, reads the year, and calls switch_year
 * unless the entry was escaped. It then restores everything, redrawing the status line between.
 */
#include "core/year_switch.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/startup.h"
#include "core/toolkit.h"
#include "platform/db/work_areas.h"
#include "platform/ui/form.h"

namespace pelora::core {
namespace {

// One inner row (11) holds the label and the four-digit entry between the frame rows 10 and 12.
constexpr int kTop = 10, kLeft = 5, kBottom = 12, kRight = 30;

// Runs the preparation of the year's files and closes what it left open,
// so the screen below finds its areas as it had them.
void prepare_year_files(Station& st) {
  if (!st.hooks.prepare_year) return;
  // Sized kMaxAreas + 1 so index n is area n; index 0 stays unused.
  std::vector<bool> was_used(db::WorkAreas::kMaxAreas + 1, false);
  for (int n = 1; n <= db::WorkAreas::kMaxAreas; ++n) was_used[static_cast<std::size_t>(n)] = st.areas.area(n).used();
  const int selected = st.areas.selected();
  st.hooks.prepare_year(st);
  // Only areas the hook opened are closed; areas open before it stay open even if the hook used
  // them.
  for (int n = 1; n <= db::WorkAreas::kMaxAreas; ++n)
    if (!was_used[static_cast<std::size_t>(n)] && st.areas.area(n).used()) st.areas.close(n);
  st.areas.select(selected);
}

}  // namespace

YearSwitch switch_year(Station& st, int year) {
  if (year < kFirstYear) return YearSwitch::TooEarly;
  // A P_JAHR that atoi cannot read gives 0, so any accepted year counts as a change.
  if (year == std::atoi(st.g.P_JAHR.c_str())) return YearSwitch::Unchanged;
  const std::string y = std::to_string(year);
  // Checked before P_JAHR is touched, so a missing passenger list leaves the run on its old year.
  if (!st.areas.resolve("PL_" + y + ".DBF")) return YearSwitch::NoPassengerList;
  st.g.P_JAHR = y;
  set_year_names(st.g);
  TON(st, Tone::Saved);
  prepare_year_files(st);
  return YearSwitch::Switched;
}

void PL_X(Station& st) {
  if (st.areas.current().used()) return;
  console::Console& con = st.console;
  TON(st, Tone::Saved);
  const console::Colours colours = con.colours();
  const console::CursorState cursor = con.cursor();
  const console::SavedRegion saved = con.save(kTop, kLeft, kBottom, kRight);
  FARBE(st, Colour::Message);
  const console::Attr attr = con.colours().standard();
  con.box(kTop, kLeft, kBottom, kRight, console::Line::single, attr, true);

  // Held as a double for the form entry and cast back to int for switch_year.
  double year = std::atoi(st.g.P_JAHR.c_str());
  const std::string_view label = st.say(year_text::kLabel);
  ui::Form form(con);
  form.say(kTop + 1, kLeft + 1, label, attr);
  form.get(kTop + 1, kLeft + 1 + static_cast<int>(label.size()) + 1, year, "9999")
      .valid([&year] { return year >= kFirstYear; })
      .start_at_end();
  con.set_cursor_shape(console::CursorShape::insert);
  const ui::ReadResult read = form.read();

  // Unchanged and Switched stay silent; only a missing passenger list is reported.
  if (!read.escaped && switch_year(st, static_cast<int>(year)) == YearSwitch::NoPassengerList)
    WARN(st, st.say(year_text::kMissing));

  con.set_colours(colours);
  con.restore(saved);
  draw_status_line(st);
  // Set again after the status line so the caller gets back the colours it had.
  con.set_colours(colours);
  con.set_cursor(cursor);
}

}  // namespace pelora::core
