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

// The grid in its box with the key help; `handler` gets Esc, `keys_too`
// and every key the grid does not handle itself.
void run_product_grid(core::Station& st, db::WorkArea& area, std::span<const core::BrowseCol> columns,
                      std::string_view help, core::Tone edge_tone, const core::KeyAction& handler,
                      std::initializer_list<int> keys_too);

}  // namespace pelora::products
