#pragma once
// Form bindings of the price set's amounts and rates: the window editors
// type them as numbers with two decimals.

#include "bookings/bookings.h"
#include "platform/ui/form.h"

namespace pelora::passengerlist {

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
  b.get = [&r] { return expr::Value(static_cast<double>(r.hundredths) / 100.0); };
  b.set = [&r](const expr::Value& v) { r = bookings::Rate::percent(v.number()); };
  return b;
}

}  // namespace pelora::passengerlist
