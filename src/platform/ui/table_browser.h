#pragma once
// The generic table browser: every field of every record of a work area in
// a grid, each cell editable in place, records delete-marked. It is what
// the raw table editor of the system-information screen shows; it knows
// nothing of what the table holds.
//
// Keys: the grid's movement keys; Enter edits the current cell with a
// picture fitting the field's type and width (the record is locked for the
// write; a refused lock changes nothing); Del sets or removes the deletion
// mark (under the same lock); Esc leaves. Deleted records show "*" in the
// first column of the rectangle, the grid fills the rest.

#include <functional>
#include <string_view>

#include "platform/console/console.h"
#include "platform/db/work_area.h"
#include "platform/ui/browse.h"

namespace pelora::ui {

struct TableBrowserOptions {
  BrowseOptions grid;  // separators; the marker column is set by the browser
  // Fields (by name) shown as "*" over their width and never edited: codes
  // and secrets a caller must not show. Null: none.
  std::function<bool(std::string_view field_name)> masked;
};

// REQUIRES: a table is open in `area`; the rectangle is at least two
// columns wide and three rows high.
// Returns the key that ended it (Esc).
int browse_table(console::Console& console, db::WorkArea& area, int top, int left, int bottom, int right,
                 TableBrowserOptions options = {});

}  // namespace pelora::ui
