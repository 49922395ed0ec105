#pragma once
// The frame the flight screens share (series, dated flights, allotments):
// the light-bar menu on row 3 with the screen's title at its right, the
// filter box on rows 5 to 7 over form variables, the "Kein Eintrag" rule,
// and the grid in its box on rows 8 to 21 with the key help on row 23.
// Private to the products folder.

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "core/dialog.h"
#include "core/screens.h"
#include "core/station.h"

namespace pelora::products {

// The screen's menu until Esc or an item returning false.
void product_menu(core::Station& st, std::string_view title, const std::vector<core::LoopItem>& items);

// The filter box: " Filter:" and `line` with the inputs `items` over
// `vars`. False after Esc.
bool read_filter_box(core::Station& st, std::string_view line, const core::VarList& vars,
                     std::span<const core::FormItem> items);

// After the filter is set: true when the grid is to run. Nothing shown: "Kein
// Eintrag !", then back to the menu when the table holds records, on to the
// (empty) grid when it holds none.
bool grid_has_entries(core::Station& st, db::WorkArea& area);

// Enter on a text column of a flight grid: the cell of the area's current
// record edited in place under its record lock (refused, naming the table
// another station holds, when it cannot be had).
void edit_in_place(core::Station& st, ui::Browse& grid, db::WorkArea& area, std::string_view field);

// The key map of a flight grid. Esc leaves; every key ends with the grid's
// work area selected again (an action may have worked in others). With a
// list of keys, while the area stands on no record only those act and every
// other is ignored; without, every key acts on any row.
class ProductKeys {
 public:
  ProductKeys(core::Station& st, int area) : ProductKeys(st, area, true, {}) {}
  ProductKeys(core::Station& st, int area, std::initializer_list<int> without_record)
      : ProductKeys(st, area, false, without_record) {}
  ProductKeys(const ProductKeys&) = delete;
  ProductKeys& operator=(const ProductKeys&) = delete;

  ProductKeys& on(int key, core::KeyAction action);
  const core::BrowseKeys& keys() const { return keys_; }

 private:
  ProductKeys(core::Station& st, int area, bool any_row, std::initializer_list<int> without_record);
  core::KeyAction wrap(int key, core::KeyAction action) const;

  core::Station& st_;
  int area_;
  bool any_row_;
  std::vector<int> without_record_;
  core::BrowseKeys keys_;
};

// The grid in its box with the key help.
void run_product_grid(core::Station& st, db::WorkArea& area, std::span<const core::BrowseCol> columns,
                      std::string_view help, core::Tone edge_tone, const ProductKeys& keys);

}  // namespace pelora::products
