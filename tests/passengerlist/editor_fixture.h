#pragma once
// A logged-in station with the passenger list in area 1 and the dated
// flights and allotments in areas 31 and 32, as the passenger-list browse
// has them open when an editor starts; and helpers to put lines, flights
// and allotments in and read their counters back.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../masterdata/masterdata_fixture.h"
#include "core/passenger_line.h"
#include "core/tables.h"
#include "passengerlist/editor_keys.h"
#include "platform/console/headless_backend.h"
#include "platform/console/keys.h"
#include "products/products.h"

namespace pelora::passengerlist::testing {

using masterdata::testing::Fields;

inline text::Date d(int y, int m, int day) { return *text::Date::from_ymd(y, m, day); }
// The Mondays of the July fixture flights.
inline const text::Date kJul6 = d(2026, 7, 6), kJul13 = d(2026, 7, 13), kJul20 = d(2026, 7, 20);

// XQ 812 DUS-AYT on Mondays in July 2026 and its return XQ 813 AYT-DUS.
inline const products::FlightId kOut{"XQ", "812", "DUS", "AYT", ""};
inline const products::FlightId kBack{"XQ", "813", "AYT", "DUS", ""};

struct EditorStation {
  explicit EditorStation(std::string_view variant = "V1") : EditorStation(masterdata::testing::station(""), variant) {}
  // Another workstation on the data tree of `other`.
  EditorStation(const EditorStation& other, std::string_view variant)
      : EditorStation(masterdata::testing::station_on(*other.cs), variant) {}

  EditorStation(std::unique_ptr<core::testing::CoreStation> station, std::string_view variant)
      : cs(std::move(station)) {
    masterdata::testing::log_in(cs->st, variant);
    cs->st.apply_directories();
    cs->hs.console.bind_hot_key(console::key::kF12, [this] { seen.emplace(cs->hs.screen()); });
    EXPECT_TRUE(core::open_tables(st(), {{"FLGKONT"}, {"FLGKONTA"}}));
    EXPECT_TRUE(core::open_table(st(), {"PL_"}));
    st().areas.select(1);
    st().areas.area(1).set_order(0);
  }

  core::Station& st() { return cs->st; }
  db::WorkArea& pl() { return st().areas.area(1); }
  db::WorkArea& flights() { return st().areas.area(products::kAreaFLGKONT); }
  db::WorkArea& allotments() { return st().areas.area(products::kAreaFLGKONTA); }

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

  static void set_flight(db::WorkArea& a, text::Date date, const products::FlightId& id) {
    a.set_text("FLG_CODE", id.code);
    a.set_text("FLG_NR", id.nr);
    a.set_text("VON", id.von);
    a.set_text("NACH", id.nach);
    a.set_text("VIA", id.via);
    a.set_date("G_DAT", date);
    a.set_text("FLG_TAG", core::flight_day(date));
    a.set_num("ABFLUG", 6.45);
    a.set_num("ANKUNFT", 10.30);
  }
  void add_flight(text::Date date, const products::FlightId& id, int total, int left,
                  std::string_view blocked = "") {
    db::WorkArea& a = flights();
    ASSERT_TRUE(a.append_blank());
    set_flight(a, date, id);
    a.set_num("KONT_G", total);
    a.set_num("KONT_R", left);
    a.set_text("FLG_BEM", blocked);
    a.unlock();
  }
  void add_allotment(text::Date date, const products::FlightId& id, std::string_view agt, int total,
                     int left) {
    db::WorkArea& a = allotments();
    ASSERT_TRUE(a.append_blank());
    set_flight(a, date, id);
    a.set_text("AGT_CODE", agt);
    a.set_num("KONT_G", total);
    a.set_num("KONT_R", left);
    a.unlock();
  }

  // KONT_R of a flight or an allotment; -9999 when there is none.
  static int left(db::WorkArea& a, std::string_view key) {
    const int order = a.order();
    a.set_order(1);
    const int r = a.seek(key, db::SeekMode::Exact) ? static_cast<int>(std::lround(a.num("KONT_R"))) : -9999;
    a.set_order(order);
    return r;
  }
  int flight_left(text::Date date, const products::FlightId& id) {
    return left(flights(), products::flight_key(date, id));
  }
  int allotment_left(text::Date date, const products::FlightId& id, std::string_view agt = "005") {
    return left(allotments(), products::allotment_key(date, id, agt));
  }

  // A line of agency 005 booked on `out` outbound and `back` return (an
  // empty date leaves that leg void); `extra` adds or replaces fields.
  void add_line(text::Date out, text::Date back, const Fields& extra = {}) {
    Fields f{{"BCH_NR", "100"}, {"NAME", "MUELLER"}, {"VORNAME", "ANNA"}, {"SEX", "MRS"}, {"AGT_CODE", "005"}};
    auto leg = [&](const char* p, text::Date date, const products::FlightId& id) {
      if (date.empty()) return;
      const std::string s(p);
      f[s + "FLG_CODE"] = id.code;
      f[s + "FLG_NR"] = id.nr;
      f[s + "VON"] = id.von;
      f[s + "NACH"] = id.nach;
      f[s + "ABFLGDAT"] = text::to_dtos(date);
    };
    leg("H_", out, kOut);
    leg("R_", back, kBack);
    for (const auto& [k, v] : extra) f[k] = v;
    add_lines({f});
  }

  // Appends passenger lines (field -> value as masterdata::testing::Fields)
  // to area 1; the area stays on the last one.
  void add_lines(const std::vector<Fields>& rows) {
    db::WorkArea& a = pl();
    for (const Fields& row : rows) {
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
      a.unlock();
    }
    st().areas.select(1);
  }

  std::string field(std::string_view name) { return std::string(text::rtrim(pl().text(name))); }

  std::unique_ptr<core::testing::CoreStation> cs;
  std::optional<pelora::testing::ScreenText> seen;
};

// One key of a passenger-list browse in `layout` on the current line, the
// cursor on `column`, through the dispatch with the real editors: its
// result (0 leave, 1 nothing ran, 2 a row ran).
inline int press(EditorStation& s, Layout layout, int key, std::string_view column) {
  KeyState state;
  state.layout = layout;
  state.AKTFELD = std::string(column);
  return DB_PL_T(s.st(), state, key, nullptr, real_editors());
}

}  // namespace pelora::passengerlist::testing
