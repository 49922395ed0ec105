#pragma once
// The interface between the console and what shows it: a terminal, or a
// headless script runner in tests. A back end shows a finished screen and
// hands over keys already decoded into console key codes (keys.h); all
// screen logic, time-outs and hot keys stay in the console.

#include <cstdint>
#include <optional>

#include "platform/console/screen.h"

namespace pelora::console {

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows `screen` and the cursor. Called before every key wait and on an
  // explicit flush; a back end may draw only what changed since last time.
  virtual void present(const ScreenBuffer& screen, const CursorState& cursor) = 0;

  // Waits up to `max_ms` milliseconds for a key (max_ms < 0: no limit;
  // 0: only a key already there). Empty when none came in that time or
  // when the wait was interrupted (a resize); the console then looks at
  // its clock and waits again if time is left.
  virtual std::optional<int> wait_key(std::int64_t max_ms) = 0;

  // Throws away keys typed but not yet read.
  virtual void drain_typeahead() = 0;

  // A tone of `hz` hertz lasting `ticks` of 1/18 second. May be silent.
  virtual void tone(double hz, double ticks) = 0;
};

}  // namespace pelora::console
