#include "products/product_screen.h"

#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/ui/form.h"

namespace pelora::products {

void product_menu(core::Station& st, std::string_view title, const std::vector<core::LoopItem>& items) {
  core::LoopLayout layout;
  layout.shape = core::LoopLayout::Shape::Horizontal;
  layout.row = 3;
  layout.col = 2;
  core::menu_loop(st, layout, items, 1, [&] {
    core::CLSX(st);
    core::FARBE(st, core::Colour::StatusLine);
    st.console.write(3, 78 - static_cast<int>(title.size()) + 1, title);
    core::FARBE(st, core::Colour::Base);
  });
}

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
  return area.lastrec() == 0;
}

void run_product_grid(core::Station& st, db::WorkArea& area, std::span<const core::BrowseCol> columns,
                      std::string_view help, core::Tone edge_tone, const core::KeyAction& handler,
                      std::initializer_list<int> keys_too) {
  core::FARBE(st, core::Colour::ListBox);
  st.console.box(8, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, help);
  core::BrowseKeys keys;
  keys.esc_leaves = false;
  keys.edge_tone = edge_tone;
  keys.other = handler;
  keys.on(console::key::kEsc, handler);
  for (int k : keys_too) keys.on(k, handler);
  core::run_browse(st, area, {9, 2, 20, 77, columns}, keys);
}

}  // namespace pelora::products
