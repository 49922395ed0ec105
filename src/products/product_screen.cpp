/*
 * Draws the shared frame of the flight screens and runs their parts: the title menu, the filter
 * box, the empty-list check, in-place cell editing and the grid. ProductKeys wraps each key action
 * so it can skip records-free positions and reselect the grid's work area afterwards.
 * run_product_grid copies that key map before adding its edge tone.
 */
#include "products/product_screen.h"

#include <algorithm>

#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/db/scoped_lock.h"
#include "platform/ui/form.h"
#include "products/record_cell.h"

namespace pelora::products {

void product_menu(core::Station& st, std::string_view title, const std::vector<core::LoopItem>& items) {
  core::LoopLayout layout;
  layout.shape = core::LoopLayout::Shape::Horizontal;
  layout.row = 3;
  layout.col = 2;
  // The redraw clears the screen and right-aligns the title to column 78: a 15-character title
  // starts at 78 - 15 + 1 = 64.
  core::menu_loop(st, layout, items, 1, [&] {
    core::CLSX(st);
    core::FARBE(st, core::Colour::StatusLine);
    st.console.write(3, 78 - static_cast<int>(title.size()) + 1, title);
    core::FARBE(st, core::Colour::Base);
  });
}

// The box spans rows 5 to 7 and its inputs write straight into `vars`.
bool read_filter_box(core::Station& st, std::string_view line, const core::VarList& vars,
                     std::span<const core::FormItem> items) {
  core::FARBE(st, core::Colour::ListBox);
  st.console.box(5, 1, 7, 78, console::Line::single, st.console.colours().standard(), true);
  ui::Form form(st.console);
  form.say(5, 2, " Filter:");
  form.say(6, 2, line);
  core::add_fields(form, vars, items);
  return !form.read().escaped;
}

bool grid_has_entries(core::Station& st, db::WorkArea& area) {
  area.go_top();
  if (!area.eof()) return true;
  core::WARN(st, "Kein Eintrag ! Bitte eine Taste druecken !");
  // An empty table (lastrec 0) still opens the empty grid so records can be added; records hidden
  // by the filter send the user back to the menu.
  return area.lastrec() == 0;
}

void edit_in_place(core::Station& st, ui::Browse& grid, db::WorkArea& area, std::string_view field) {
  // With no current record there is nothing to edit or lock.
  if (area.eof()) return;
  db::RecordLock lock(area);
  if (!lock) {
    core::NF(st, core::held_elsewhere(area), core::kUndoneChange);
    return;
  }
  core::TON(st, core::Tone::Dialog);
  // The lock object lives until this function returns, so it covers the whole cell edit.
  grid.edit_cell(record_cell(area, field, lock.recno()));
}

ProductKeys::ProductKeys(core::Station& st, int area, bool any_row, std::initializer_list<int> without_record)
    : st_(st), area_(area), any_row_(any_row), without_record_(without_record) {
  // Esc is not left to the browse itself: it goes through the wrapped action so the area is
  // selected again before the grid ends.
  keys_.esc_leaves = false;
  on(console::key::kEsc, [](ui::Browse&, int) { return ui::Browse::kAbort; });
  // Key 0 matches no list entry, so without any_row other keys are ignored off-record.
  keys_.other = wrap(0, [](ui::Browse&, int) { return ui::Browse::kContinue; });
}

ProductKeys& ProductKeys::on(int key, core::KeyAction action) {
  keys_.on(key, wrap(key, std::move(action)));
  return *this;
}

core::KeyAction ProductKeys::wrap(int key, core::KeyAction action) const {
  // Decided once per key when it is wrapped; Esc acts even with no current record.
  const bool always = any_row_ || key == console::key::kEsc ||
                      std::find(without_record_.begin(), without_record_.end(), key) != without_record_.end();
  return [this, always, action = std::move(action)](ui::Browse& grid, int column) {
    // The area is looked up anew: a pack reopens it.
    if (!always && st_.areas.area(area_).eof()) return ui::Browse::kContinue;
    const int result = action(grid, column);
    // Reselected after every action, which may have switched to other areas.
    st_.areas.select(area_);
    return result;
  };
}

void run_product_grid(core::Station& st, db::WorkArea& area, std::span<const core::BrowseCol> columns,
                      std::string_view help, core::Tone edge_tone, const ProductKeys& keys) {
  core::FARBE(st, core::Colour::ListBox);
  st.console.box(8, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, help);
  // A copy, so the edge tone does not change the shared ProductKeys map.
  core::BrowseKeys browse_keys = keys.keys();
  browse_keys.edge_tone = edge_tone;
  // The grid sits one cell inside the box: rows 9 to 20, columns 2 to 77.
  core::run_browse(st, area, {9, 2, 20, 77, columns}, browse_keys);
}

}  // namespace pelora::products
