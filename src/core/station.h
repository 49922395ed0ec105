#pragma once
// Station: everything one workstation has, in one object that every routine
// gets by reference: the console, the clock, the program root with its path
// mapping, the work areas, the expression variables with the public globals
// bound by name, the company settings and the entry points of the other
// subsystems. Nothing of a station is global, so two stations in one
// process behave like two workstations on one data directory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/globals.h"
#include "core/reports.h"
#include "core/settings.h"
#include "core/texts.h"
#include "platform/console/console.h"
#include "platform/db/work_areas.h"
#include "platform/expr/functions.h"
#include "platform/expr/variables.h"
#include "platform/sys/clock.h"
#include "platform/sys/paths.h"
#include "platform/text/date.h"

namespace pelora::core {

class Station;

// Cost of the slow hash of stored codes. Zero means the interactive default
// of the hash library (about a tenth of a second and 64 MiB); tests choose
// the minimum so they run fast.
struct HashCost {
  std::uint64_t ops = 0;
  std::size_t mem = 0;
};

// Things that differ between a real run and a test run.
struct StationOptions {
  HashCost hash_cost;
  // The file whose date stands for the program file "PLR.EXE" (start screen
  // version line, update reminder). Empty: the running program's own file.
  std::filesystem::path program_file;
  // How long the start screen stays without a key, in seconds; 0: not at all.
  double start_wait_s = 3;
  // How long the login prompt waits for a key before the pause screen;
  // 0: no pause screen.
  double login_idle_s = 180;
  // Called at each slow hash of a code that the login and the user
  // administration make or check (core/codes.h), so that a test can count
  // them; unset in a real run.
  std::function<void()> on_code_hash;
};

// Entry points of screens outside the core, set by the program's assembly
// (src/app) so that the core never includes them. Unset hooks do nothing.
struct Hooks {
  std::function<void(Station&)> main_menu;      // the main menu, until "ENDE"
  std::function<void(Station&)> settings_menu;  // the settings menu (with the frame redrawn)
  std::function<void(Station&)> prepare_year;   // missing indexes and cash books of the year
  std::function<void(Station&)> finish_commits;  // bookings stopped stations left half committed
  // Asked before every open of a table by name (Station::use), with that
  // name: the place to finish a move of lines between tables that a
  // stopped station left half done, before anyone reads them. A failed
  // result is the open's result; the hook's own opens do not call it.
  std::function<db::OpenResult(Station&, std::string_view name)> before_open;
};

// The folder of the data directory that holds the stations' posting
// journals (platform/db/journal.h).
inline constexpr std::string_view kJournalFolder = "JOURNAL";

// Thrown to end the program from anywhere inside a run; the entry routine
// catches it and returns the code.
struct ProgramEnd {
  int code = 0;
};

// The current date and time of the station's clock for DATE(), TIME().
class StationTime final : public expr::TimeSource {
 public:
  explicit StationTime(const sys::Clock& clock) : clock_(clock) {}
  text::Date today() const override;
  int seconds_since_midnight() const override;

 private:
  const sys::Clock& clock_;
};

class Station {
 public:
  // REQUIRES: console and clock outlive the station.
  Station(console::Console& console, sys::Clock& clock, std::filesystem::path program_root,
          StationOptions options = {});
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;
  ~Station();

  console::Console& console;
  sys::Clock& clock;
  StationOptions options;
  sys::PathMapper paths;
  Globals g;
  expr::Variables vars;        // memory variables; the globals are bound here
  expr::Functions functions;   // the station's function table
  StationTime time;
  db::WorkAreas areas;
  SettingsStore settings;     // company settings in force (core/settings.h)
  Hooks hooks;
  ReportRegistry reports;  // report functions the output dispatcher runs by name

  // ---- Conveniences -------------------------------------------------------

  text::Date today() const { return time.today(); }
  int current_year() const;

  // The Linux path of an original path text ("\PELORA\PLRDAT\PL_2026.DBF",
  // a directory global plus a name); nullopt when it cannot be mapped.
  std::optional<std::filesystem::path> path_of(std::string_view original) const;
  // The data directory as a Linux path.
  std::filesystem::path data_dir() const;

  // Makes the data directory (P_DAT) the search path for tables again; call
  // after the directory globals change.
  void apply_directories();

  // Opens a table in work area `area` (0: the lowest free one). A bare name
  // is looked up in the data directory, a name with a directory is mapped
  // from its original form first. The result says why an open failed.
  db::OpenResult use(int area, std::string_view name, db::OpenMode mode,
                     std::string_view alias = {});

  // The wording of a text in the station's language.
  std::string_view say(const Text3& t) const { return in_language(g.P_LANG, t); }
};

}  // namespace pelora::core
