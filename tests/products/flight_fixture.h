#pragma once
// The flight tables on a temporary data directory, as one or more stations'
// table stores see them: the series, the dated flights with their index in
// area 31 and the agency allotments with theirs in area 32, built from the
// installation's catalogue; and small helpers to put flights and
// allotments in and read their counters back.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "core/catalogue.h"
#include "platform/db/dbf_file.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "platform/text/date.h"
#include "products/flight_keys.h"
#include "products/flight_series.h"
#include "products/seats.h"

namespace pelora::products::testing {

namespace fs = std::filesystem;

inline text::Date d(int y, int m, int day) { return *text::Date::from_ymd(y, m, day); }

// The printed lines, without the CR of each line end.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  out.push_back(line);
  return out;
}

// Keys of the grid screens: the grid, then the menu, left; n times Right.
inline const std::string kLeave = "{Esc}{Esc}";
inline std::string right(int n) { return "{Right*" + std::to_string(n) + "}"; }

// A weekly Monday series XQ 812 DUS-AYT over July 2026 (6, 13, 20 and 27
// July) with 100 seats.
inline FlightSeries july_mondays() {
  FlightSeries f;
  f.id = {"XQ", "812", "DUS", "AYT", ""};
  f.weekday = "MO";
  f.abflug = 6.45;
  f.ankunft = 10.30;
  f.von = d(2026, 7, 1);
  f.bis = d(2026, 7, 31);
  f.seats = 100;
  f.klasse = "Y";
  return f;
}

// Creates FLGKONTG, FLGKONT and FLGKONTA with their indexes in `dir`.
inline void make_flight_tables(const fs::path& dir) {
  sys::VirtualClock clock;
  db::WorkAreas areas(clock);
  areas.set_search_path({dir});
  for (std::string_view name : {"FLGKONTG", "FLGKONT", "FLGKONTA"}) {
    const core::TableDef* t = core::find_table(name);
    ASSERT_NE(t, nullptr) << name;
    db::DbfFile::create(dir / (std::string(name) + ".DBF"), core::to_field_specs(t->fields));
    ASSERT_TRUE(areas.use(1, name, db::OpenMode::Exclusive));
    for (const core::IndexDef& ix : t->indexes)
      areas.area(1).create_index(dir / (std::string(ix.file) + ".NTX"), ix.key);
    areas.close(1);
  }
}

// One station's table store with the flight tables open shared. With
// `real_time` lock retries really wait (for tests across processes).
struct FlightStore {
  explicit FlightStore(const fs::path& dir, bool real_time = false)
      : clock(real_time ? std::unique_ptr<sys::Clock>(new sys::SystemClock)
                        : std::unique_ptr<sys::Clock>(new sys::VirtualClock)),
        areas(*clock, db::ExprContext{&vars, &functions, nullptr}) {
    areas.set_search_path({dir});
    EXPECT_TRUE(areas.use(30, "FLGKONTG", db::OpenMode::Shared));
    EXPECT_TRUE(areas.use(31, "FLGKONT", db::OpenMode::Shared));
    EXPECT_TRUE(areas.set_index(31, {"FLGKONT"}));
    EXPECT_TRUE(areas.use(32, "FLGKONTA", db::OpenMode::Shared));
    EXPECT_TRUE(areas.set_index(32, {"FLGKONTA"}));
  }

  db::WorkArea& series() { return areas.area(30); }
  db::WorkArea& flights() { return areas.area(31); }
  db::WorkArea& allotments() { return areas.area(32); }
  SeatTables tables(int retries = kSeatLockRetries) {
    return SeatTables{flights(), &allotments(), retries};
  }

  static void set_flight(db::WorkArea& a, text::Date date, const FlightId& id) {
    a.set_text("FLG_CODE", id.code);
    a.set_text("FLG_NR", id.nr);
    a.set_text("VON", id.von);
    a.set_text("NACH", id.nach);
    a.set_text("VIA", id.via);
    a.set_date("G_DAT", date);
  }

  // Appends a dated flight with `total` seats and `left` left.
  void add_flight(text::Date date, const FlightId& id, int total, int left) {
    db::WorkArea& a = flights();
    ASSERT_TRUE(a.append_blank());
    set_flight(a, date, id);
    a.set_text("FLG_TAG", text::weekday_code(date));
    a.set_num("KONT_G", total);
    a.set_num("KONT_R", left);
    a.unlock();
  }
  void add_allotment(text::Date date, const FlightId& id, std::string_view agt, int total,
                     int left) {
    db::WorkArea& a = allotments();
    ASSERT_TRUE(a.append_blank());
    a.set_text("AGT_CODE", agt);
    set_flight(a, date, id);
    a.set_num("KONT_G", total);
    a.set_num("KONT_R", left);
    a.unlock();
  }

  // KONT_G and KONT_R of the record with this key; {-9999, -9999} when none.
  struct Counts {
    int total, left;
    friend bool operator==(const Counts&, const Counts&) = default;
  };
  static Counts counts(db::WorkArea& a, std::string_view key) {
    if (!a.seek(key, db::SeekMode::Exact)) return {-9999, -9999};
    return {static_cast<int>(std::lround(a.num("KONT_G"))),
            static_cast<int>(std::lround(a.num("KONT_R")))};
  }
  Counts flight(text::Date date, const FlightId& id) { return counts(flights(), flight_key(date, id)); }
  Counts allotment(text::Date date, const FlightId& id, std::string_view agt) {
    return counts(allotments(), allotment_key(date, id, agt));
  }

  std::unique_ptr<sys::Clock> clock;
  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas;
};

inline std::ostream& operator<<(std::ostream& os, const FlightStore::Counts& c) {
  return os << "{G " << c.total << ", R " << c.left << "}";
}

}  // namespace pelora::products::testing
