#pragma once
// First-run installation. A program root without a data tree (no data
// directory, or no user table in it) gets one: the directory tree, every
// shipped table of the catalogue (empty, the printer types seeded), the
// yearly tables of the current year with their indexes and cash books, the
// company record and the first user, whose name and codes are asked in a
// set-up screen. There is no built-in user or code: the first user gets
// every permission and is supervisor, with the codes typed there.
//
// Installation is idempotent: it creates only what is missing and never
// opens an existing table for writing. The user table is written last and
// appears complete under its name (written beside it and renamed), so an
// interrupted set-up leaves a root that asks again.

#include <optional>
#include <string>
#include <vector>

#include "core/station.h"

namespace pelora::core {

// What the set-up screen asks. Texts in code page 850, trimmed.
struct SetupAnswers {
  std::string company;     // company name (PLR.T02)
  std::string extra_line;  // letterhead line under the name (T03)
  std::string street;      // T04
  std::string postcode;    // T05
  std::string town;        // T06
  std::string phone;       // number only; stored after a 5-character label (T07)
  std::string fax;         // number only (T09)
  std::string internet;    // address only (T11)
  std::string email;       // address only (T12)
  std::string variant;     // "A", "V1", "V2", "V3" (T13)
  std::string user_name;   // upper case, not empty
  std::string user_code;   // 1-8 characters, as typed
  std::string supervisor_code;
};

// Whether the program root of the station holds no usable data tree.
bool needs_installation(const Station& st);

struct InstallResult {
  std::vector<std::string> created;  // file names created, in order
  std::string error;                 // empty on success
  bool ok() const { return error.empty(); }
};

// Creates the directory tree and every missing shipped table, yearly table
// of `year`, cash book of the year and missing index; the company record
// from `answers` when the company table is created now. Does not write the
// user table. Safe to run again.
InstallResult install_tables(Station& st, int year, const SetupAnswers& answers);

// Writes the user table with the first user when it does not exist yet.
// False (and `error`) when it exists or cannot be written.
bool install_first_user(Station& st, int year, const SetupAnswers& answers, std::string& error);

// The German set-up screen; nullopt when it was left with Esc.
std::optional<SetupAnswers> setup_screen(Station& st);

// The whole first run when needs_installation(): the set-up screen, then
// the tables and the first user. False when the user left the set-up
// screen or the data could not be written (the program ends then).
bool first_run_installation(Station& st);

}  // namespace pelora::core
