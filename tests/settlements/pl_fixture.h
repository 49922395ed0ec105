#pragma once
// A passenger list of the catalogue's structure in a temporary data
// directory, opened shared in area 1 of a table store that stands for one
// workstation; a second PlStore on the same directory stands for another.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/catalogue.h"
#include "platform/db/dbf_file.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"

namespace pelora::settlements::testing {

inline void create_passenger_list(const std::filesystem::path& file) {
  const core::TableDef* pl = core::find_table("PL_");
  ASSERT_NE(pl, nullptr);
  db::DbfFile::create(file, core::to_field_specs(pl->fields));
}

struct PlStore {
  explicit PlStore(const std::filesystem::path& data)
      : areas(clock, db::ExprContext{&vars, &functions, nullptr}) {
    areas.set_search_path({data});
    EXPECT_TRUE(areas.use(1, "PL_2026", db::OpenMode::Shared));
  }
  db::WorkArea& pl() { return areas.area(1); }

  // Appends a line set up by `fill`, unlocked; returns its record number.
  std::uint32_t add(const std::function<void(db::WorkArea&)>& fill) {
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

  sys::VirtualClock clock;
  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas;
};

}  // namespace pelora::settlements::testing
