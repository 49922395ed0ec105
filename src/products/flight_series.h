#pragma once
// The expansion of a flight series into dated flights over the tables
// themselves; the series' values and FKONTG_E are in products/products.h.

#include <functional>
#include <string_view>
#include <vector>

#include "platform/db/work_area.h"
#include "platform/text/date.h"
#include "products/products.h"

namespace pelora::products {

// The operating days of a series, in order: every day of the period for a
// blank weekday, else every day with that weekday code. A weekday that is
// neither blank nor one of the seven codes, an empty date or a period that
// ends before it starts gives no day at all (rather than a search for a
// weekday that never comes).
std::vector<text::Date> operating_days(std::string_view weekday, text::Date von, text::Date bis);

// Appends the missing dated flights of `s` to `flights` (FLGKONT with its
// flight-key index as order 1), each written whole in one append under its
// record lock: FLG_TAG from its own date, KONT_G and KONT_R both the
// series' seats, FLG_BEM blank. `on_added` runs after each append.
ExpansionResult expand_series(db::WorkArea& flights, const FlightSeries& s,
                              const std::function<void()>& on_added = {});

}  // namespace pelora::products
