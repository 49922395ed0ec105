#pragma once
// A core station on the headless harness, and an installed data tree to log
// in to: the tables of the catalogue, the company record and one user.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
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
inline void install_fresh(Station& st, int year = 2026, const SetupAnswers& s = sample_answers()) {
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

// The data directory an installation of `year` with `s` leaves, made once
// for all runs of this test program (ctest starts one per test) and copied
// from then on: an installation writes every table and index anew and
// waits for the disk. It lies in PELORA_TEST_TEMPLATES under the program's
// name and build stamp, so a rebuilt program makes its own; stations
// racing to make it each install apart and the first rename wins.
inline std::filesystem::path installed_template(const Station& like, int year, const SetupAnswers& s) {
  namespace fs = std::filesystem;
  std::string key = std::to_string(year) + '|' + std::to_string(like.options.hash_cost.ops) + '|' +
                    std::to_string(like.options.hash_cost.mem);
  for (const std::string* f : {&s.company, &s.extra_line, &s.street, &s.postcode, &s.town, &s.phone, &s.fax,
                               &s.internet, &s.email, &s.variant, &s.user_name, &s.user_code,
                               &s.supervisor_code})
    key += '|' + *f;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const auto stamp = fs::last_write_time(exe, ec).time_since_epoch().count();
  if (ec) return {};
  const fs::path base = fs::path(PELORA_TEST_TEMPLATES) /
                        (exe.filename().string() + '-' + std::to_string(stamp) + '-' +
                         std::to_string(fs::file_size(exe, ec)));
  const fs::path done = base / std::to_string(std::hash<std::string>{}(key));
  if (fs::is_directory(done / sys::dir_name(sys::Dir::Data), ec)) return done / sys::dir_name(sys::Dir::Data);

  // Templates of earlier builds of this program go.
  fs::create_directories(base.parent_path(), ec);
  for (const fs::directory_entry& e : fs::directory_iterator(base.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (e.path() != base && name.rfind(exe.filename().string() + '-', 0) == 0) fs::remove_all(e.path(), ec);
  }
  fs::create_directories(base, ec);
  const fs::path mine = base / ("new-" + std::to_string(::getpid()));
  fs::remove_all(mine, ec);
  {
    pelora::testing::HeadlessStation hs;
    Station st(hs.console, hs.clock, mine, like.options);
    install_fresh(st, year, s);
    if (::testing::Test::HasFatalFailure() || st.data_dir() != st.paths.dir(sys::Dir::Data)) {
      fs::remove_all(mine, ec);
      return {};
    }
  }
  if (::rename(mine.c_str(), done.c_str()) != 0) fs::remove_all(mine, ec);  // made by another
  return done / sys::dir_name(sys::Dir::Data);
}

// The same, copied from the program's template when the station's data
// directory is the usual one and holds nothing yet (else installed).
inline void install_sample(Station& st, int year = 2026, const SetupAnswers& s = sample_answers()) {
  namespace fs = std::filesystem;
  const fs::path data = st.paths.dir(sys::Dir::Data);
  std::error_code ec;
  if (st.data_dir() != data || (fs::exists(data, ec) && !fs::is_empty(data, ec))) {
    install_fresh(st, year, s);
    return;
  }
  const fs::path from = installed_template(st, year, s);
  if (from.empty()) {
    install_fresh(st, year, s);
    return;
  }
  ASSERT_FALSE(create_group_tree(st.paths)) << "directories";
  st.apply_directories();
  // The user table last and whole under its name, as an installation
  // leaves it.
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    if (e.path().filename() == "EINSTELL.DBF") continue;
    fs::copy(e.path(), data / e.path().filename(), fs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << e.path() << ": " << ec.message();
  }
  fs::copy_file(from / "EINSTELL.DBF", data / "EINSTELL.NEW", ec);
  ASSERT_FALSE(ec) << "EINSTELL.DBF: " << ec.message();
  fs::rename(data / "EINSTELL.NEW", data / "EINSTELL.DBF", ec);
  ASSERT_FALSE(ec) << "EINSTELL.DBF: " << ec.message();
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
