#pragma once
// ClockTimeSource: DATE(), TIME() and SECONDS() read from the station's clock.
// Header-only, so the evaluator's library itself needs nothing of the system
// layer; the station, which has both, puts one of these in its Bindings.

#include "platform/expr/scope.h"
#include "platform/sys/clock.h"

namespace pelora::expr {

class ClockTimeSource final : public TimeSource {
 public:
  // REQUIRES: `clock` outlives this object.
  explicit ClockTimeSource(const sys::Clock& clock) : clock_(clock) {}

  text::Date today() const override {
    const sys::LocalTime t = clock_.local_now();
    return text::Date::from_ymd(t.year, t.month, t.day).value_or(text::Date());
  }
  int seconds_since_midnight() const override {
    const sys::LocalTime t = clock_.local_now();
    return t.hour * 3600 + t.minute * 60 + t.second;
  }

 private:
  const sys::Clock& clock_;
};

}  // namespace pelora::expr
