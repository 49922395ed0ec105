#pragma once
// A core station on the headless harness, and an installed data tree to log
// in to: the tables of the catalogue, the company record and one user.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/first_run.h"
#include "core/station.h"
#include "platform/db/work_areas.h"
#include "platform/text/cp850.h"
#include "platform/text/date.h"
#include "support/headless_station.h"

namespace pelora::core::testing {

inline StationOptions test_options() {
  StationOptions o;
  o.hash_cost = kCheapestHashCost;
  o.start_wait_s = 0;
  return o;
}

// A headless workstation with its core station.
struct CoreStation {
  explicit CoreStation(std::string_view script = {}, StationOptions options = test_options())
      : hs(script), st(hs.console, hs.clock, hs.root.path(), std::move(options)) {}
  // A second station on the program root of `other`.
  CoreStation(const CoreStation& other, std::string_view script)
      : hs(script), st(hs.console, hs.clock, other.st.paths.root(), other.st.options) {}

  pelora::testing::HeadlessStation hs;
  Station st;
};

inline SetupAnswers sample_answers() {
  SetupAnswers s;
  s.company = "Reisebuero Sonne GmbH";
  s.street = "Hauptstr. 1";
  s.postcode = "40210";
  s.town = "Duesseldorf";
  s.phone = "0211 123456";
  s.fax = "0211 123457";
  s.internet = "www.sonne.de";
  s.email = "info@sonne.de";
  s.variant = "V1";
  s.user_name = "ANNA";
  s.user_code = "geheim1";
  s.supervisor_code = "chef2024";
  return s;
}

// The UTF-8 text in code page 850.
inline std::string cp(std::string_view utf8) { return text::utf8_to_cp850(utf8); }

// Installs the data tree of `year` with the sample company and user.
inline void install_sample(Station& st, int year = 2026, const SetupAnswers& s = sample_answers()) {
  const InstallResult r = install_tables(st, year, s);
  ASSERT_TRUE(r.ok()) << r.error;
  std::string error;
  ASSERT_TRUE(install_first_user(st, year, s, error)) << error;
}

// Printer codes that show in a printout as readable marks, so that a test
// of the whole printed text sees where pitch, width and bold change.
inline void set_marked_printer_codes(Globals& g) {
  g.P_FETT_EIN = "'<B>'";
  g.P_FETT_AUS = "'</B>'";
  g.P_BREIT_EIN = "'<W>'";
  g.P_BREIT_AUS = "'</W>'";
  g.P_SCHMAL_EIN = "'<17>'";
  g.P_SCHMAL_AUS = "'<10>'";
  g.P_Z_SATZ = "'<Z>'";
}

// Sets the modification date of a file to noon of `d` (local time).
inline void set_file_date(const std::filesystem::path& p, text::Date d) {
  using namespace std::chrono;
  const sys_days day = year{d.year()} / month{static_cast<unsigned>(d.month())} /
                       static_cast<unsigned>(d.day());
  const auto noon = file_clock::from_sys(sys_time<seconds>(day) + hours(12));
  std::filesystem::last_write_time(p, noon);
}

// A second table store on the same data directory, standing for another
// workstation that holds tables open.
struct OtherStation {
  explicit OtherStation(const std::filesystem::path& data)
      : areas(clock, db::ExprContext{&vars, &functions, nullptr}) {
    areas.set_search_path({data});
  }
  sys::VirtualClock clock;
  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas;
};

// The same with the real clock, for two processes whose lock retries must
// really wait for each other.
struct RealClockStation {
  explicit RealClockStation(const std::filesystem::path& data)
      : areas(clock, db::ExprContext{&vars, &functions, nullptr}) {
    areas.set_search_path({data});
  }
  sys::SystemClock clock;
  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas;
};

// Changes the user table of the data directory `data` with exclusive access,
// as another workstation would.
inline void edit_users(const std::filesystem::path& data,
                       const std::function<void(db::WorkArea&)>& fn) {
  OtherStation o(data);
  ASSERT_TRUE(o.areas.use(1, "EINSTELL", db::OpenMode::Exclusive));
  fn(o.areas.area(1));
  o.areas.close_all();
}

}  // namespace pelora::core::testing
