#pragma once
// A browse over the passenger list in area 1 whose Enter hands the cell
// under the cursor to an in-place editor, as the browses' key handlers do,
// and a second station on the same data holding a line's lock.

#include <functional>
#include <memory>
#include <vector>

#include "editor_fixture.h"
#include "passengerlist/passengerlist.h"
#include "platform/db/scoped_lock.h"

namespace pelora::passengerlist::testing {

// Runs the browse from the area's current line until the script ends (or
// Esc leaves); Enter calls `fn` with the current cell, and refreshes.
inline void browse_cells(EditorStation& s, const std::vector<core::BrowseCol>& cols,
                         const std::function<void(const Cell&)>& fn) {
  core::BrowseKeys keys;
  keys.on(console::key::kEnter, [&](ui::Browse& g, int) {
    s.st().areas.select(1);
    fn(current_cell(g));
    return ui::Browse::kRefresh;
  });
  try {
    core::run_browse(s.st(), s.pl(), {6, 2, 20, 77, cols}, keys);
  } catch (const console::ScriptExhausted&) {
  }
}

// Another workstation on the same data with the passenger list open in
// area 1, standing on record `recno`.
struct OtherPl {
  OtherPl(EditorStation& s, std::uint32_t recno) : cs(masterdata::testing::station_on(*s.cs)) {
    cs->st.apply_directories();
    EXPECT_TRUE(core::open_table(cs->st, {"PL_"}));
    pl().go_to(recno);
  }
  db::WorkArea& pl() { return cs->st.areas.area(1); }
  std::unique_ptr<core::testing::CoreStation> cs;
};

}  // namespace pelora::passengerlist::testing
