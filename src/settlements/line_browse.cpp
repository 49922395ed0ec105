/*
 * Runs the passenger-list browse that the hotel settlement and the statistics share. browse_lines
 * binds the form variables in a filter scope, reads the form, narrows the list and hands it to the
 * browse. on_line_key wraps each key action so the list is selected again in its natural order
 * afterwards.
 */
#include "settlements/line_browse.h"

#include <utility>

#include "core/areas.h"
#include "core/core.h"
#include "platform/console/screen.h"

namespace pelora::settlements {

void row23(core::Station& st, std::string_view msg) {
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, msg);
  st.console.flush();
}

void browse_lines(core::Station& st, const core::VarList& vars, const LineBrowse& b,
                  const std::function<core::BrowseKeys(db::WorkArea&)>& make_keys) {
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  pl.set_order(0);
  st.areas.select(core::area::kPassengerList);
  {
    // Scoped to this block so it ends before the tables are closed below; Esc in the form leaves
    // through close_all as well.
    core::FilterScope filter(pl, st.vars, vars);
    if (!b.read_form()) {
      core::CLSX(st);
      st.areas.close_all();
      return;
    }
    row23(st, "Bitte warten !");
    filter.set(b.filter());
    pl.go_top();
    // Under the new filter, go_top lands on eof when no line passes; the tables are closed before
    // the warning is shown.
    if (pl.eof()) {
      st.areas.close_all();
      core::WARN(st, b.no_entry);
      return;
    }
    row23(st, b.key_help);
    core::FARBE(st, core::Colour::ListBox);
    st.console.box(10, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
    core::BrowseSpec spec{11, 2, 20, 77, b.columns, {}};
    spec.options.heading_separator = "-";
    spec.options.column_separator = "|";
    core::run_browse(st, pl, spec, make_keys(pl));
  }
  st.areas.close_all();
}

void on_line_key(core::BrowseKeys& keys, core::Station& st, db::WorkArea& pl, int key, core::KeyAction fn) {
  keys.on(key, [&st, &pl, fn = std::move(fn)](ui::Browse& g, int col) {
    const int r = fn(g, col);
    st.areas.select(core::area::kPassengerList);
    // A key action may leave another area selected or change the order; restoring area and order 0
    // keeps the browse reading the list as it began.
    if (pl.order() != 0) pl.set_order(0);
    return r;
  });
}

}  // namespace pelora::settlements
