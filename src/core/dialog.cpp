#include "core/dialog.h"

#include <exception>

#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"

namespace pelora::core {

bool ask_yes_no(Station& st, std::string_view prompt, bool default_yes) {
  const expr::Value a = FRAGE(st, prompt, expr::Value(default_yes ? "J" : "N"), "!");
  // Esc backs out: a question whose default is "J" must not go on with it.
  if (st.console.last_key() == console::key::kEsc) return false;
  return a.is_text() && text::alltrim(a.text()) == "J";
}

// ---- ScreenGuard --------------------------------------------------------------

ScreenGuard::ScreenGuard(Station& st) : ScreenGuard(st, 0, 0, console::kRows - 1, console::kCols - 1) {}

ScreenGuard::ScreenGuard(Station& st, int top, int left, int bottom, int right)
    : console_(st.console),
      region_(st.console.save(top, left, bottom, right)),
      colours_(st.console.colours()),
      cursor_(st.console.cursor()) {}

ScreenGuard::~ScreenGuard() {
  try {
    console_.restore(region_);
    console_.set_colours(colours_);
    console_.set_cursor(cursor_);
  } catch (const std::exception&) {
  }
}

// ---- FrameSides ---------------------------------------------------------------

FrameSides::FrameSides(Station& st, int top, int bottom)
    : console_(st.console),
      left_(st.console.save(top, 0, bottom, 0)),
      right_(st.console.save(top, console::kCols - 1, bottom, console::kCols - 1)) {}

FrameSides::~FrameSides() {
  try {
    console_.restore(left_);
    console_.restore(right_);
  } catch (const std::exception&) {
  }
}

// ---- SelectionGuard -------------------------------------------------------------

SelectionGuard::SelectionGuard(db::WorkAreas& areas) : areas_(areas), area_(areas.selected()) {
  db::WorkArea& a = areas_.current();
  used_ = a.used();
  if (!used_) return;
  table_id_ = a.table_id();
  recno_ = a.recno();
  eof_ = a.eof();
  order_ = a.order();
  filter_ = a.filter_text();
}

SelectionGuard::~SelectionGuard() {
  try {
    areas_.select(area_);
    if (!used_) return;
    db::WorkArea& a = areas_.current();
    // Another table in the area (or none): nothing of ours to put back.
    if (!a.used() || a.table_id() != table_id_) return;
    if (a.filter_text() != filter_) {
      if (filter_.empty())
        a.clear_filter();
      else
        a.set_filter(filter_);
    }
    if (a.order() != order_) a.set_order(order_);
    if (eof_) {
      // It stood behind the last record (records appended meanwhile
      // included).
      a.go_bottom();
      if (!a.eof()) a.skip(1);
    } else if (a.recno() != recno_) {
      a.go_to(recno_);
    }
  } catch (const std::exception&) {
    // The caller's area stays selected; its position is the window's.
  }
}

// ---- Menu loop ----------------------------------------------------------------------

int menu_loop(Station& st, const LoopLayout& layout, const std::vector<LoopItem>& items, int start,
              const std::function<void()>& before_pass) {
  console::Console& con = st.console;
  int pos = start < 1 ? 1 : start;
  for (;;) {
    if (before_pass) before_pass();
    if (layout.colour_role) FARBE(st, *layout.colour_role);
    ui::Menu menu = [&] {
      if (layout.shape == LoopLayout::Shape::Horizontal) {
        // Built item by item so that each keeps its message for row 23.
        ui::Menu bar(con);
        int col = layout.col;
        for (const LoopItem& i : items) {
          bar.item(layout.row, col, i.label, i.message);
          col += static_cast<int>(i.label.size()) + layout.gap;
        }
        return bar;
      }
      std::vector<std::pair<std::string, std::string>> rows;
      for (const LoopItem& i : items) rows.emplace_back(i.label, i.message);
      return ui::vertical_menu(con, layout.box, rows, layout.dashes_separate);
    }();
    con.set_cursor_shape(console::CursorShape::hidden);
    const int chosen = menu.run(pos);
    if (chosen == 0) return pos;
    pos = chosen;
    // The menu counts choosable items only; the n-th of them is the item.
    std::size_t index = 0;
    for (int n = 0; index < menu.items().size(); ++index)
      if (menu.items()[index].selectable && ++n == chosen) break;
    const LoopItem& item = items[index];
    if (item.action && !item.action()) return pos;
  }
}

// ---- Lock wait ------------------------------------------------------------------------

db::WaitPolicy key_cuts_pause(Station& st, int tries, int pause_ms) {
  db::WaitPolicy p;
  p.tries = tries;
  p.pause_ms = pause_ms;
  p.pause = [&st](int ms) {
    st.console.wait_key(ms / 1000.0);
    return true;
  };
  return p;
}

}  // namespace pelora::core
