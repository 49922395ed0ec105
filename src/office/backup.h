#pragma once
// Backup, restore and archive of the data files: the safe forms behind the
// "Archiv" screen (archiv.h), written so that no step can lose a file.
//
// Backup: the file lock of every table is taken before the first copy
// (writers wait, readers go on), so each table is copied together with its
// indexes as one consistent state. Every copy is written beside the backup
// under a temporary name, read back and flushed; only when all copies are
// proven do they replace the previous backup, and the manifest (working
// year, date, time, every file's size and checksum) is put in place last.
// The replaced files stay under the temporary names, and the next backup
// writes its copies over them. A crash during the renames leaves a
// manifest that does not match, which the restore refuses.
//
// Restore: only from a backup whose manifest names the working year and
// whose files all match it; only while no other station is logged in and
// every table it replaces can be opened exclusively. The files are copied
// into the data directory under temporary names and proven, a journal is
// written, and then they take their names by rename; the live files they
// replace move into the folder kKeptAside of the data directory, where they
// stay until the next backup, so the restore can be undone by hand. A
// restore killed during the renames is finished by the next start of any
// station, before anyone logs in (finish_interrupted_restore).
//
// Archive: a file belongs to a year when the four digits of the year end
// its name before the extension. Every table moved is opened exclusively
// first; a data file is deleted only after its archive copy is proven and
// on disk. Archive restore never overwrites a file of the data directory:
// such files are skipped and named.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/station.h"
#include "platform/db/scoped_lock.h"
#include "platform/sys/checked_copy.h"

namespace pelora::office {

// The manifest beside the backup copies, the restore journal and the folder
// of the files a restore replaced (in the data directory).
inline constexpr std::string_view kManifestName = "SICHERUNG.MAN";
inline constexpr std::string_view kRestoreJournal = "RUECKHOL.JNL";
inline constexpr std::string_view kKeptAside = "ERSETZT";
// The scratch table of the listing, which is never copied.
inline constexpr std::string_view kListingFile = "DATEN.DBF";

struct ManifestEntry {
  std::string name;
  sys::FileSum sum;
};

struct Manifest {
  std::string year;  // the working year, four digits
  std::string date;  // "dd.mm.yyyy"
  std::string time;  // "hh:mm:ss"
  std::vector<ManifestEntry> files;
};

std::string manifest_text(const Manifest& m);
// nullopt for a text that is not a complete manifest.
std::optional<Manifest> parse_manifest(std::string_view text);

// Whether the file `name` belongs to `year` (four digits): the digits end
// its name before the extension.
bool belongs_to_year(std::string_view name, std::string_view year);

// Whether a file of the backup directory is none of the backup's: the
// files the last backup replaced, kept for the next one to write over, and
// the copies of a backup that did not finish.
bool is_backup_scratch(std::string_view name);

// Whether a listed file takes part in backup and restore at all: not the
// listing table, the journal, the manifest, nor a temporary file of these
// operations or of the table store (a pack, an index build).
bool is_backed_up_file(std::string_view name);

enum class FileOpStatus {
  Done,
  LockRefused,     // backup: a table's file lock not granted (`file` names it)
  InUse,           // a table open at another station (`file`)
  CopyFailed,      // a copy could not be made or did not read back equal (`file`)
  NoBackup,        // restore: no manifest, or one that cannot be read
  OtherYear,       // restore: the backup is of another working year (`file` = its year)
  Changed,         // restore: a backup file is missing or differs from the manifest (`file`)
  OthersLoggedIn,  // restore: another station is logged in
  NothingToDo,     // no file of the list takes part
};

struct FileOpResult {
  FileOpStatus status = FileOpStatus::Done;
  std::string file;                  // the table or file a refusal names
  // CopyFailed: the system's error (std::errc::io_error for a copy that did
  // not read back equal), and the file it refused: the copy being written
  // or, when reading failed, its source.
  std::error_code error;
  std::filesystem::path refused;
  std::vector<std::string> done;     // files copied, restored or moved
  std::vector<std::string> skipped;  // archive restore: kept data files
  bool ok() const { return status == FileOpStatus::Done; }
};

// Steps of a restore, for tests that stop the process between them.
enum class RestoreStep { Copied, JournalWritten, Swapped };

struct FileOpHooks {
  // Told each file's name as it is worked on (the progress box).
  std::function<void(std::string_view)> show;
  // Told each step of a restore; Swapped once per file renamed in.
  std::function<void(RestoreStep, std::string_view)> step;
  // How long the backup waits for a table's file lock.
  db::WaitPolicy lock_wait = db::WaitPolicy::retries(30, 100);
};

// Backs up the files `names` of the data directory into the backup
// directory. REQUIRES: no table of these files open at this station.
FileOpResult backup_files(core::Station& st, const std::vector<std::string>& names, const FileOpHooks& hooks = {});

// The manifest of the backup directory, checked against the working year
// and every file's size and checksum (status Done when it may be restored).
FileOpResult verify_backup(core::Station& st, Manifest* out = nullptr);

// Restores the verified backup. REQUIRES: no table of these files open at
// this station.
FileOpResult restore_backup(core::Station& st, const FileOpHooks& hooks = {});

// Finishes a restore that was interrupted during its renames. Done when
// there was nothing to finish or it is finished; OthersLoggedIn when it
// must wait for another station to log out.
FileOpResult finish_interrupted_restore(core::Station& st);

// Moves the files `names` (each belonging to a year before the working
// year) from the data directory into the archive directory.
FileOpResult archive_files(core::Station& st, const std::vector<std::string>& names, const FileOpHooks& hooks = {});

// Moves the files `names` back from the archive directory; a name that
// exists in the data directory is skipped and kept in both places.
FileOpResult restore_archived(core::Station& st, const std::vector<std::string>& names, const FileOpHooks& hooks = {});

// ---- Logged-in stations ------------------------------------------------------

// Held by a station while a user is logged in there (a shared lock on the
// file "PELORA.RUN" of the program root, at a byte of its own). Taking it
// waits while a restore runs.
class LoginPresence {
 public:
  explicit LoginPresence(core::Station& st);
  ~LoginPresence();
  LoginPresence(const LoginPresence&) = delete;
  LoginPresence& operator=(const LoginPresence&) = delete;

 private:
  int fd_ = -1;
};

// Held while this station must be the only one logged in (a restore). Empty
// when another station is logged in.
class SoleStation {
 public:
  static std::optional<SoleStation> take(core::Station& st);
  SoleStation(SoleStation&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  SoleStation& operator=(SoleStation&&) = delete;
  SoleStation(const SoleStation&) = delete;
  ~SoleStation();

 private:
  explicit SoleStation(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace pelora::office
