#pragma once
// A logged-in station on an installed data tree of 2026 for the cash-book
// tests, and small helpers to put rows into a book.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "../core/core_fixture.h"
#include "../platform/db/db_fixture.h"
#include "core/globals.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"

namespace pelora::cashbooks::testing {

using core::testing::CoreStation;

class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::install_sample(cs.st, 2026);
    log_in(cs.st);
  }

  static void log_in(core::Station& st, std::string_view variant = "V1") {
    core::Globals& g = st.g;
    g.P_VERSION = std::string(variant);
    g.P_JAHR = "2026";
    g.P_LANG = "DE";
    g.P_BENUTZER = "ANNA";
    g.P_BC_NR = 1;
    core::set_year_names(g);
    core::set_user_names(g);
    for (int n = 1; n <= 20; ++n) g.B(n) = true;
  }

  std::filesystem::path data() const { return cs.st.data_dir(); }
  bool exists(std::string_view file) const { return std::filesystem::exists(data() / file); }
  // The screen as last shown to the user (before the key wait the script
  // ran out at; guards put the console's own buffer back on the way out).
  pelora::testing::ScreenText shown() const { return pelora::testing::ScreenText(cs.hs.backend.screen()); }

  CoreStation cs;
};

inline text::Date day(int y, int m, int d) { return *text::Date::from_ymd(y, m, d); }

// Appends a row to the book open in `a` (a new record needs no lock).
inline void add_row(db::WorkArea& a, text::Date datum, std::string_view art, double einnahme = 0,
                    double ausgabe = 0, double betrag = 0) {
  ASSERT_TRUE(a.append_blank());
  a.set_date("DATUM", datum);
  a.set_text("ART", art);
  a.set_num("EINNAHME", einnahme);
  a.set_num("AUSGABE", ausgabe);
  a.set_num("BETRAG", betrag);
  a.commit();
  a.unlock();
}

}  // namespace pelora::cashbooks::testing
