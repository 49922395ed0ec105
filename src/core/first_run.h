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

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <string>
#include <vector>

#include "core/station.h"
#include "platform/sys/paths.h"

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

// Files this process creates are writable by its group (the umask keeps
// its bits for others): the clerks of an office share one group.
void share_files_with_group();

// The program root and its folders, made for the group of the root: group
// read, write and search, the set-group-ID bit, and the root's group on
// every folder this account owns. Folders that exist are opened up too.
std::error_code create_group_tree(const sys::PathMapper& paths);

// The installation lock: an open-file-description lock on kSetupLockFile in
// the program root, held while one station writes the data tree, released
// when the object goes. The same kind of lock on another file guards other
// one-station jobs (the year rollover).
inline constexpr std::string_view kSetupLockFile = "SETUP.LCK";
class SetupLock {
 public:
  explicit SetupLock(const std::filesystem::path& dir, std::string_view file = kSetupLockFile);
  ~SetupLock();
  SetupLock(const SetupLock&) = delete;
  SetupLock& operator=(const SetupLock&) = delete;

  // Takes the lock; `wait`: until another station has let it go. False
  // when it is held elsewhere (not waiting) or on an error (error()).
  bool lock(bool wait);
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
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
// the tables and the first user under the installation lock. A station
// that finds the installation done by another one when it confirms says so,
// stores nothing and goes on to the login. False when the user left the
// set-up screen or the data could not be written (the program ends then).
bool first_run_installation(Station& st);

namespace setup_text {
inline constexpr std::string_view kInstalling = "Datenbestand wird angelegt ! Bitte warten !";
inline constexpr std::string_view kRunningElsewhere =
    "Einrichtung laeuft an einer anderen Station ! Bitte warten !";
inline constexpr std::string_view kDone = "Einrichtung abgeschlossen ! Bitte eine Taste druecken !";
// Wrapped over two rows of the message box.
inline constexpr std::string_view kDoneElsewhere =
    "Einrichtung wurde an einer anderen Station abgeschlossen ! Ihre Angaben wurden "
    "nicht gespeichert. Bitte mit dem dort gewaehlten Code anmelden.";
inline constexpr std::string_view kFailed = "Einrichtung fehlgeschlagen: ";
}  // namespace setup_text

}  // namespace pelora::core
