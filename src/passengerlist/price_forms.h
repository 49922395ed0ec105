#pragma once
// What the price editors and the services editor share: the line held
// with its price set, and the form bindings of the price set's amounts and
// rates (typed as numbers with two decimals).

#include <optional>
#include <string_view>
#include <utility>

#include "bookings/bookings.h"
#include "core/form_vars.h"
#include "passengerlist/line_hold.h"
#include "passengerlist/price_set.h"
#include "platform/db/scoped_lock.h"
#include "platform/ui/form.h"

namespace pelora::passengerlist {

// A line held for an edit of its prices (see line_hold.h): its record
// lock from loading the price set to writing it back, so that two stations
// never interleave their changes of one line.
struct HeldLine {
  db::RecordLock lock;
  LinePrices prices;
};

// The current line of `line` held and its price set loaded under the lock;
// nothing at the end of the table, nor while another station holds the
// line (the user is told).
inline std::optional<HeldLine> hold_prices(core::Station& st, db::WorkArea& line) {
  std::optional<db::RecordLock> lock = hold_line(st, line);
  if (!lock) return std::nullopt;
  LinePrices prices = load_prices(line);
  return HeldLine{std::move(*lock), std::move(prices)};
}

inline ui::FieldBinding money_binding(bookings::Money& m, int width = 7) {
  ui::FieldBinding b;
  b.type = expr::Type::Number;
  b.width = width;
  b.decimals = 2;
  b.get = [&m] { return expr::Value(m.stored()); };
  b.set = [&m](const expr::Value& v) { m = bookings::Money::units(v.number()); };
  return b;
}

inline ui::FieldBinding rate_binding(bookings::Rate& r) {
  ui::FieldBinding b;
  b.type = expr::Type::Number;
  b.width = 5;
  b.decimals = 2;
  b.get = [&r] { return expr::Value(r.value()); };
  b.set = [&r](const expr::Value& v) { r = bookings::Rate::percent(v.number()); };
  return b;
}

// The price set's values under their names (X_LST_PRS, X_VER_PROV, ...),
// for the price windows' form tables: amounts and rates as numbers with
// two decimals, texts and dates as they are.
inline core::VarList price_vars(LinePrices& x) {
  core::VarList v;
  const std::pair<std::string_view, bookings::Money*> amounts[] = {
      {"X_LST_PRS", &x.X_LST_PRS},     {"X_TAX_1", &x.X_TAX_1},         {"X_TAX_2", &x.X_TAX_2},
      {"X_TAX_3", &x.X_TAX_3},         {"X_ZUSCHLAG", &x.X_ZUSCHLAG},   {"X_ZUSCHL_2", &x.X_ZUSCHL_2},
      {"X_ZUSCHL_3", &x.X_ZUSCHL_3},   {"X_ZUSCHL_4", &x.X_ZUSCHL_4},   {"X_ZUSCHL_5", &x.X_ZUSCHL_5},
      {"X_SG_OW", &x.X_SG_OW},         {"X_SG_RT", &x.X_SG_RT},         {"X_PTA_GEB", &x.X_PTA_GEB},
      {"X_TRANS_PRS", &x.X_TRANS_PRS}, {"X_RABATT", &x.X_RABATT},       {"X_STORNO_GEB", &x.X_STORNO_GEB},
      {"X_EK_PRS", &x.X_EK_PRS},       {"X_VK_PRS", &x.X_VK_PRS},       {"X_VER_PX", &x.X_VER_PX},
      {"X_AGT_PX", &x.X_AGT_PX},       {"X_VERS_P_1", &x.X_VERS_P_1},   {"X_VERS_P_2", &x.X_VERS_P_2},
      {"X_VERS_P_3", &x.X_VERS_P_3},
  };
  for (const auto& [name, m] : amounts) v(name, money_binding(*m));
  v("X_VER_PROV", rate_binding(x.X_VER_PROV))("X_AGT_PROV", rate_binding(x.X_AGT_PROV));
  v("X_STORNO_DAT", x.X_STORNO_DAT)("X_STORNO_NTZ", x.X_STORNO_NTZ);
  v("X_VERS_1", x.X_VERS_1)("X_VERS_2", x.X_VERS_2)("X_VERS_3", x.X_VERS_3);
  return v;
}

}  // namespace pelora::passengerlist
