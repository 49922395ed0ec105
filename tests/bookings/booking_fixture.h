#pragma once
// A logged-in station with the tables booking entry works on, opened as
// the booking driver opens them, and a booking's variables.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  // Appends records to a table with its indexes (texts; numbers as
  // digits; dates as yyyymmdd), as another program would.
  void add_rows(std::string_view table, const std::vector<masterdata::testing::Fields>& rows) {
    const int selected = st().areas.selected();
    const int area = st().areas.free_area();
    ASSERT_TRUE(st().use(area, table, db::OpenMode::Shared, "SEED"));
    std::vector<std::string> indexes;
    for (const core::IndexDef& ix : core::find_table(table)->indexes) indexes.emplace_back(ix.file);
    ASSERT_TRUE(st().areas.set_index(area, indexes));
    db::WorkArea& a = st().areas.area(area);
    for (const auto& row : rows) {
      ASSERT_TRUE(a.append_blank());
      for (const auto& [name, value] : row) {
        const db::FieldDesc& fd = a.field_desc(a.field(name));
        if (fd.type == db::FieldType::Numeric)
          a.set_num(name, std::stod(value));
        else if (fd.type == db::FieldType::Date)
          a.set_date(name, text::from_dtos(value));
        else
          a.set_text(name, value);
      }
      a.commit();
      a.unlock();
    }
    st().areas.close(area);
    st().areas.select(selected);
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

}  // namespace pelora::bookings::testing
