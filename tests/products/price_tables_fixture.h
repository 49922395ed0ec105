#pragma once
// A table store on a temporary data directory holding the three flight
// price tables, with helpers that append records the way the screens do.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "flight_fixture.h"
#include "platform/db/dbf_file.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "platform/text/date.h"
#include "support/temp_dir.h"

namespace pelora::products::testing {

struct PriceStore {
  PriceStore() : areas(clock, db::ExprContext{&vars, &functions, nullptr}) {
    for (std::string_view name : {"FLGPRS", "FLGTAX", "FLGZUS"}) {
      const core::TableDef* t = core::find_table(name);
      db::DbfFile::create(dir.path() / (std::string(name) + ".DBF"), core::to_field_specs(t->fields));
    }
    areas.set_search_path({dir.path()});
    EXPECT_TRUE(areas.use(33, "FLGPRS", db::OpenMode::Shared));
    EXPECT_TRUE(areas.use(34, "FLGTAX", db::OpenMode::Shared));
    EXPECT_TRUE(areas.use(35, "FLGZUS", db::OpenMode::Shared));
  }

  db::WorkArea& fares() { return areas.area(33); }
  db::WorkArea& taxes() { return areas.area(34); }
  db::WorkArea& surcharges() { return areas.area(35); }

  // Appends a record with its key and leaves it current (unlocked).
  static void add(db::WorkArea& a, std::string_view ver, std::string_view von, std::string_view nach,
                  text::Date from, text::Date to) {
    ASSERT_TRUE(a.append_blank());
    a.set_text("VER_CODE", ver);
    a.set_text("VON", von);
    a.set_text("NACH", nach);
    a.set_date("G_DAT_V", from);
    a.set_date("G_DAT_B", to);
    a.commit();
  }

  pelora::testing::TempDir dir;
  sys::VirtualClock clock;
  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas;
};

}  // namespace pelora::products::testing
