#pragma once
// Passenger-list lines written as booking entry leaves them, for the
// documents: a logged-in station on an installed tree and a helper that
// appends lines of one booking with the fields a test names.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../masterdata/masterdata_fixture.h"
#include "core/tables.h"

namespace pelora::documents::testing {

using masterdata::testing::Fields;

// Appends lines to PL_<year> (or the purged list "ST_"; all seven indexes
// kept); numbers as digits, dates as yyyymmdd.
inline void add_lines(core::Station& st, const std::vector<Fields>& lines, bool deleted = false,
                      std::string_view table = "PL_") {
  const int selected = st.areas.selected();
  const int area = st.areas.free_area();
  db::WorkArea* pl = core::open_table(st, {.table = table, .area = area, .alias = "SEEDPL"}, false);
  ASSERT_NE(pl, nullptr);
  for (const Fields& line : lines) {
    ASSERT_TRUE(pl->append_blank());
    pl->set_text("BEZ_KND", "-");
    pl->set_text("BEZ_VER", "-");
    for (const auto& [name, value] : line) {
      const db::FieldDesc& d = pl->field_desc(pl->field(name));
      if (d.type == db::FieldType::Numeric)
        pl->set_num(name, std::stod(value));
      else if (d.type == db::FieldType::Date)
        pl->set_date(name, text::from_dtos(value));
      else
        pl->set_text(name, value);
    }
    if (deleted) pl->delete_record();
    pl->commit();
    pl->unlock();
  }
  st.areas.close(area);
  st.areas.select(selected);
}

// The printed lines of a job in memory, without their line ends and page
// ends.
inline std::vector<std::string> lines_of(const std::string& spool) {
  std::vector<std::string> out;
  std::string line;
  for (char c : spool) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else if (c != '\r' && c != '\f') {
      line += c;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// `f` with the fields of `changes` set.
inline Fields with(Fields f, const Fields& changes) {
  for (const auto& [k, v] : changes) f[k] = v;
  return f;
}

// The lines, each ended by a line feed.
inline std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// `s` with every run of blanks as one blank.
inline std::string squeezed(std::string_view s) {
  std::string out;
  for (char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

// The supervisor code of the user table as the login leaves it in P_SVC.
inline void set_supervisor_code(core::Station& st) {
  const int area = st.areas.free_area();
  ASSERT_TRUE(st.use(area, "EINSTELL", db::OpenMode::Shared));
  st.g.P_SVC = std::string(text::alltrim(st.areas.area(area).text("SVC_HASH")));
  st.areas.close(area);
}

}  // namespace pelora::documents::testing
