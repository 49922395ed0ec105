#pragma once
// A logged-in station with the tables booking entry works on, opened as
// the booking driver opens them, and a booking's variables.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "../masterdata/masterdata_fixture.h"
#include "bookings/bookings.h"
#include "core/tables.h"
#include "platform/console/headless_backend.h"
#include "platform/console/keys.h"

namespace pelora::bookings::testing {

using core::testing::CoreStation;

struct BookingStation {
  explicit BookingStation(std::string_view variant = "V1") : cs(masterdata::testing::station("")) {
    masterdata::testing::log_in(cs->st, variant);
    cs->st.apply_directories();
    // F12 (no key of booking entry) shoots the screen as it stands then.
    cs->hs.console.bind_hot_key(console::key::kF12, [this] { seen.emplace(cs->hs.screen()); });
  }

  core::Station& st() { return cs->st; }

  // The tables of the driver (as many as the test needs), then the work
  // table made fresh; the passenger list stays selected in natural order.
  void open_tables(bool hotels = true) {
    ASSERT_TRUE(core::open_tables(st(), {{"FLGKONT"}, {"FLGKONTA"}, {"FLGPRS"}, {"FLGTAX"}, {"FLGZUS"}}));
    if (hotels) {
      ASSERT_TRUE(core::open_tables(st(), {{"HTL"}, {"HTL_KP"}}));
      st().areas.area(53).set_order(0);
    }
    ASSERT_TRUE(core::open_table(st(), {"PL_"}));
    st().areas.area(1).set_order(0);
    ASSERT_NE(open_work_table(st(), WorkTableStart::Fresh), nullptr);
    st().areas.select(1);
  }

  // Runs `fn` on `script`: true when it ended, false when it waited for
  // more keys (the screen then shows where).
  template <class F>
  bool run(std::string_view script, F&& fn) {
    cs->hs.type(script);
    try {
      fn();
      return true;
    } catch (const console::ScriptExhausted&) {
      return false;
    }
  }

  std::unique_ptr<CoreStation> cs;
  std::optional<pelora::testing::ScreenText> seen;
};

// A picture of the screen taken when F12 (no key of booking entry) is
// read: screens are put back when a run is left, also by running out of keys.
struct Shot {
  explicit Shot(core::testing::CoreStation& cs) {
    cs.hs.console.bind_hot_key(console::key::kF12, [this, &cs] { seen.emplace(cs.hs.screen()); });
  }
  std::optional<pelora::testing::ScreenText> seen;
};

// An amount in whole units.
inline text::Money m(double v) { return text::Money::units(v); }

}  // namespace pelora::bookings::testing
