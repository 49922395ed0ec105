#pragma once
// What the price editors and the services editor share: the line held
// with its price set, and the form bindings of the price set's amounts and
// rates (typed as numbers with two decimals).

#include <optional>
#include <utility>

#include "bookings/bookings.h"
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

}  // namespace pelora::passengerlist
