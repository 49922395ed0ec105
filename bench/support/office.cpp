/*
 * Sets up a station in a fresh temporary root named by the prefix and the process id, over a
 * headless console and a virtual clock, installs the first-run tables for the given year, then
 * sets the year, station number, language and user globals and fills the names derived from them.
 * The destructor drops the station before deleting the root. take_passenger_list copies the shared
 * generated table's files into the station's data directory.
 */
#include "support/office.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/first_run.h"
#include "core/globals.h"
#include "core/tables.h"
#include "support/passenger_table.h"

namespace pelora::bench {

namespace fs = std::filesystem;

Office::Office(std::string_view name, int year)
    : root_(fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()))),
      backend_(clock_),
      console_(backend_, clock_) {
  // Clears anything left by an earlier process that had the same id.
  fs::remove_all(root_);
  fs::create_directories(root_);
  core::StationOptions options;
  options.start_wait_s = 0;
  st_ = std::make_unique<core::Station>(console_, clock_, root_, options);
  core::SetupAnswers answers;
  answers.company = "Reisebuero Sonne GmbH";
  answers.variant = "V1";
  answers.user_name = "ANNA";
  answers.user_code = "geheim1";
  answers.supervisor_code = "chef2024";
  // Any setup failure aborts, since no benchmark can run on half-installed tables.
  if (!core::install_tables(*st_, year, answers).ok()) std::abort();
  core::Globals& g = st_->g;
  g.P_JAHR = std::to_string(year);
  g.P_BC_NR = 1;
  g.P_LANG = "DE";
  g.P_BENUTZER = "ANNA";
  // These read the globals set just above, so they must come after them.
  core::set_year_names(g);
  core::set_user_names(g);
}

Office::~Office() {
  // The station goes first so it closes its tables before the folder is deleted.
  st_.reset();
  fs::remove_all(root_);
}

void Office::take_passenger_list(const PassengerTable& t) {
  // The alias must be "PL_" plus the office year; year 2024 gives PL_2024, the generated table's
  // alias, and any other year aborts.
  if (t.alias != "PL_" + st_->g.P_JAHR) std::abort();
  for (const fs::path& p : fs::directory_iterator(t.dir))
    fs::copy_file(p, st_->data_dir() / p.filename(), fs::copy_options::overwrite_existing);
}

}  // namespace pelora::bench
