#pragma once
// A logged-in station on an installed data tree for the master screens,
// and helpers that write master records as another program would.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../core/core_fixture.h"
#include "cashbooks/cashbooks.h"
#include "core/dialog.h"
#include "core/globals.h"
#include "masterdata/address_list.h"
#include "core/catalogue.h"
#include "core/tables.h"
#include "platform/console/headless_backend.h"
#include "platform/text/date.h"
#include "platform/text/cp850.h"
#include "platform/text/strings.h"

namespace pelora::masterdata::testing {

using core::testing::CoreStation;

// A record as field -> value (texts; numbers as digits; dates as yyyymmdd).
using Fields = std::map<std::string, std::string>;

// Logs the station in: every permission, the own agency "001".
inline void log_in(core::Station& st, std::string_view variant = "V1") {
  core::Globals& g = st.g;
  g.P_VERSION = std::string(variant);
  g.P_JAHR = "2026";
  g.P_BENUTZER = "ANNA      ";
  g.P_BC_NR = 1;
  g.P_AGT = "001";
  g.P_LANG = "DE";
  g.P_KD = "N";
  g.P_SRT = "1";
  for (int n = 1; n <= 20; ++n) g.B(n) = true;
  core::set_year_names(g);
  core::set_user_names(g);
}

// A station on a freshly installed tree (or on the tree of `other`).
inline std::unique_ptr<CoreStation> station(std::string_view script = {}) {
  auto cs = std::make_unique<CoreStation>(script);
  core::testing::install_sample(cs->st);
  log_in(cs->st);
  cs->st.reports.add(kAddressListReport,
                     [](core::Station& s, print::PrintJob& job, core::OutputRequest&) { KNT_L1_D(s, job); });
  return cs;
}
inline std::unique_ptr<CoreStation> station_on(const CoreStation& other, std::string_view script = {}) {
  auto cs = std::make_unique<CoreStation>(other, script);
  log_in(cs->st);
  cs->st.reports.add(kAddressListReport,
                     [](core::Station& s, print::PrintJob& job, core::OutputRequest&) { KNT_L1_D(s, job); });
  return cs;
}

// Appends records to `table` (with its indexes kept) through a scratch area.
inline void add_records(core::Station& st, std::string_view table, const std::vector<Fields>& rows,
                        bool deleted = false) {
  const int selected = st.areas.selected();
  const int area = st.areas.free_area();
  ASSERT_TRUE(st.use(area, table, db::OpenMode::Shared, "SEED"));
  std::vector<std::string> indexes;
  for (const core::IndexDef& ix : core::find_table(table)->indexes) indexes.emplace_back(ix.file);
  ASSERT_TRUE(st.areas.set_index(area, indexes));
  db::WorkArea& a = st.areas.area(area);
  for (const Fields& row : rows) {
    ASSERT_TRUE(a.append_blank());
    for (const auto& [name, value] : row) {
      const db::FieldDesc& d = a.field_desc(a.field(name));
      if (d.type == db::FieldType::Numeric)
        a.set_num(name, std::stod(value));
      else if (d.type == db::FieldType::Date)
        a.set_date(name, text::from_dtos(value));
      else
        a.set_text(name, value);
    }
    if (deleted) a.delete_record();
    a.commit();
    a.unlock();
  }
  st.areas.close(area);
  st.areas.select(selected);
}

// A record of another table that may carry a master code: a table of the
// catalogue (yearly ones in `year`), or with `book` the account book of
// that prefix ("A004") and year.
struct UseSeed {
  const char* table;
  int year = 0;
  Fields row;
  bool deleted = false;
  bool book = false;
};

// Appends the seeds, one open for seeds of one table in a row. A year's
// table that is missing is made from the working year's (the sample office
// has only 2026); a book from the cash books' template.
inline void plant_uses(core::Station& st, const std::vector<UseSeed>& seeds) {
  const core::SelectionGuard keep(st.areas);
  const int area = st.areas.free_area();
  const UseSeed* open = nullptr;
  for (const UseSeed& s : seeds) {
    if (s.year == 0 && !s.book) {
      st.areas.close(area);
      open = nullptr;
      add_records(st, s.table, {s.row}, s.deleted);
      continue;
    }
    if (open == nullptr || std::string_view(open->table) != s.table || open->year != s.year) {
      st.areas.close(area);
      if (s.book) {
        ASSERT_TRUE(cashbooks::KASSE_OP(st, s.table, std::to_string(s.year), area)) << s.table;
      } else {
        const auto data = st.data_dir();
        const auto file = data / (std::string(s.table) + std::to_string(s.year) + ".DBF");
        if (!std::filesystem::exists(file))
          std::filesystem::copy_file(data / (std::string(s.table) + "2026.DBF"), file);
        ASSERT_TRUE(core::try_open_table(
            st, {.table = s.table, .area = area, .indexes = s.year == 2026, .year = s.year}))
            << s.table << s.year;
      }
      open = &s;
    }
    db::WorkArea& a = st.areas.area(area);
    ASSERT_TRUE(a.append_blank());
    for (const auto& [name, value] : s.row) {
      if (a.field_desc(a.field(name)).type == db::FieldType::Numeric)
        a.set_num(name, std::stod(value));
      else
        a.set_text(name, value);
    }
    if (s.deleted) a.delete_record();
    a.commit();
    a.unlock();
  }
  st.areas.close(area);
}

// Every record of `table` in record order, read through a scratch area:
// the fields asked for, "*" first for a deleted one.
inline std::vector<std::string> rows_of(core::Station& st, std::string_view table,
                                        std::vector<std::string> fields) {
  const int selected = st.areas.selected();
  const int area = st.areas.free_area();
  std::vector<std::string> out;
  EXPECT_TRUE(st.use(area, table, db::OpenMode::Shared, "PEEK"));
  db::WorkArea& a = st.areas.area(area);
  for (a.go_top(); !a.eof(); a.skip()) {
    std::string row = a.deleted() ? "*" : "";
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) row += "|";
      const db::FieldDesc& d = a.field_desc(a.field(fields[i]));
      if (d.type == db::FieldType::Numeric) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.*f", d.decimals, a.num(fields[i]));
        row += buf;
      } else {
        row += std::string(text::rtrim(a.text(fields[i])));
      }
    }
    out.push_back(row);
  }
  st.areas.close(area);
  st.areas.select(selected);
  return out;
}

// Opens a master table as the screens do: in `area` (0: its own), with
// its indexes, in record order; no message.
inline bool open_master(core::Station& st, std::string_view table, int area = 0) {
  db::WorkArea* a = core::open_table(st, {.table = table, .area = area}, false);
  if (a != nullptr) a->set_order(0);
  return a != nullptr;
}

// The UTF-8 text in code page 850, as the tables hold it.
inline std::string cp850(std::string_view utf8) { return text::utf8_to_cp850(utf8); }

// A field of the current work area, right-trimmed.
inline std::string current(core::Station& st, std::string_view field) {
  return std::string(text::rtrim(st.areas.current().text(field)));
}

}  // namespace pelora::masterdata::testing
