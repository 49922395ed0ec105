#pragma once
// A logged-in station on a fixture year 2026 whose passenger-list lines are
// written straight into PL_2026, and the look-ups the tests make on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "../core/core_fixture.h"
#include "core/globals.h"
#include "core/tables.h"
#include "platform/text/date.h"
#include "platform/text/strings.h"

namespace pelora::passengerlist::testing {

using core::testing::CoreStation;

inline text::Date day(int y, int m, int d) { return *text::Date::from_ymd(y, m, d); }

// Points a station's globals at the fixture year, logged in as ANNA with
// every permission.
inline void set_fixture_year(core::Station& st, std::string_view variant = "V2") {
  core::Globals& g = st.g;
  g.P_LANG = "DE";
  g.P_VERSION = std::string(variant);
  g.P_JAHR = "2026";
  g.P_BC_NR = 1;
  g.P_BENUTZER = "ANNA";
  for (int n = 1; n <= 20; ++n) g.B(n) = true;
  core::set_directories(g);
  core::set_year_names(g);
  core::set_user_names(g);
  st.apply_directories();
}

struct PlStation {
  explicit PlStation(std::string_view script = {}, std::string_view variant = "V2") : cs(script) {
    core::testing::install_sample(cs.st);
    set_fixture_year(cs.st, variant);
  }
  // Another station on the same data tree.
  PlStation(const PlStation& other, std::string_view script) : cs(other.cs, script) {
    set_fixture_year(cs.st, other.cs.st.g.P_VERSION);
  }

  // Appends a line (paid flags "-", then `fill`) with every index kept
  // current; returns its record number. The list stays open in area 1.
  std::uint32_t line(const std::function<void(db::WorkArea&)>& fill) {
    db::WorkArea& a = pl();
    EXPECT_TRUE(a.append_blank());
    a.set_text("BEZ_KND", "-");
    a.set_text("BEZ_VER", "-");
    fill(a);
    a.commit();
    const std::uint32_t r = a.recno();
    a.unlock();
    return r;
  }
  // A line with a name, booking number and status.
  std::uint32_t line(std::string_view name, double bch_nr, std::string_view status = {}) {
    return line([&](db::WorkArea& a) {
      a.set_text("NAME", name);
      a.set_num("BCH_NR", bch_nr);
      a.set_text("BEMERKUNG", status);
    });
  }

  db::WorkArea& pl() {
    db::WorkArea& a = cs.st.areas.area(1);
    if (!a.used()) {
      EXPECT_NE(core::open_table(cs.st, {"PL_"}), nullptr);
    }
    return a;
  }

  core::Station& st() { return cs.st; }

  CoreStation cs;
};

// How often each name is in a table, deleted records counted separately:
// name -> {present, deleted}.
struct Presence {
  int live = 0, deleted = 0;
  bool operator==(const Presence&) const = default;
};
inline constexpr Presence kLive{1, 0}, kDeleted{0, 1};
inline std::map<std::string, Presence> names_in(core::Station& st, std::string_view table) {
  std::map<std::string, Presence> out;
  db::WorkArea* a = core::open_table(st, {.table = table, .area = 50, .indexes = false}, false);
  EXPECT_NE(a, nullptr) << table;
  if (a == nullptr) return out;
  for (std::uint32_t r = 1; r <= a->lastrec(); ++r) {
    a->go_to(r);
    Presence& p = out[std::string(text::rtrim(a->text("NAME")))];
    (a->deleted() ? p.deleted : p.live)++;
  }
  st.areas.close(50);
  return out;
}

// The screen the back end shows last (flushed).
inline pelora::testing::ScreenText last_screen(PlStation& s) {
  return pelora::testing::ScreenText(s.cs.hs.backend.screen());
}

}  // namespace pelora::passengerlist::testing
