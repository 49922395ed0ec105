#include "office/backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/db/durable.h"
#include "platform/db/file_mode.h"
#include "platform/db/scoped_lock.h"
#include "platform/sys/byte_locks.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"

namespace pelora::office {

using namespace core;

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kManifestHead = "PELORA-SICHERUNG 1";
constexpr std::string_view kJournalHead = "PELORA-RUECKHOLUNG 1";
// Temporary names: new backup copies in the backup directory, restored and
// archive-restored copies in the data directory, archive copies in the
// archive directory. Each operation removes its own leftovers of a killed
// run before it starts (the listing table, open exclusively, keeps two
// stations from running one at the same time).
constexpr std::string_view kNewSuffix = ".neu";
constexpr std::string_view kRestoreSuffix = ".rst";
constexpr std::string_view kPresenceFile = "PELORA.RUN";
constexpr off_t kPresenceEnd = off_t{1} << 40;

std::string upper(std::string_view s) { return text::upper(s); }

bool ends_with_ci(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && upper(s.substr(s.size() - tail.size())) == upper(tail);
}

bool is_table(std::string_view name) { return ends_with_ci(name, ".DBF"); }

fs::path with_suffix(const fs::path& p, std::string_view suffix) {
  fs::path r = p;
  r += std::string(suffix);
  return r;
}

std::optional<fs::path> dir_of(Station& st, const std::string& original) {
  std::optional<fs::path> p = st.path_of(original);
  if (p) sys::make_directories(*p);
  return p;
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Deletes the files of `dir` whose names end in `suffix`, but for those of
// the files named in `keep` (the files a backup replaced stay under the
// copies' temporary names, sys::put_in_place, and the next backup writes its
// copies over them).
void remove_leftovers(const fs::path& dir, std::string_view suffix, const std::vector<std::string>& keep = {}) {
  std::set<std::string> kept;
  for (const std::string& n : keep) kept.insert(upper(n) + upper(suffix));
  for (const sys::FileInfo& f : sys::list_directory(dir))
    if (ends_with_ci(f.name, suffix) && !kept.contains(upper(f.name))) sys::delete_file(f.path);
}

FileOpResult refusal(FileOpStatus s, std::string file = {}) {
  FileOpResult r;
  r.status = s;
  r.file = std::move(file);
  return r;
}

// A copy of `name` from `from` into `to` (the folders) that failed as `c`
// says.
FileOpResult copy_refused(const std::string& name, const sys::CheckedCopy& c, const fs::path& from,
                          const fs::path& to) {
  FileOpResult r = refusal(FileOpStatus::CopyFailed, name);
  r.error = c.error;
  r.refused = (c.at_source ? from : to) / name;
  return r;
}

// Copies made with CopyFlush::Started, waited for together: the disk
// writes each while the next is copied. Done when every one is on disk,
// else the refusal of the first that is not.
FileOpResult wait_for_copies(const fs::path& dir, const std::vector<std::string>& names, std::string_view suffix) {
  for (const std::string& n : names) {
    if (const std::error_code ec = sys::sync_file(with_suffix(dir / n, suffix))) {
      FileOpResult r = refusal(FileOpStatus::CopyFailed, n);
      r.error = ec;
      r.refused = dir / n;
      return r;
    }
  }
  return {};
}

// The files of the previous backup, held open across the renames that
// replace them. Where the file system cannot keep them (sys::put_in_place),
// a rename over a large file frees its blocks and cached pages there and
// then, which takes far longer than the rename itself; held open, a
// replaced file is freed only when its descriptor closes, and that happens
// on a thread of its own while the user goes on.
class ReplacedFiles {
 public:
  ReplacedFiles() = default;
  ~ReplacedFiles() {
    if (fds_.empty()) return;
    try {
      std::thread([fds = fds_] {
        for (const int fd : fds) ::close(fd);
      }).detach();
    } catch (const std::system_error&) {
      for (const int fd : fds_) ::close(fd);
    }
  }
  ReplacedFiles(const ReplacedFiles&) = delete;
  ReplacedFiles& operator=(const ReplacedFiles&) = delete;

  // A file that cannot be opened is simply freed by its rename.
  void hold(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) fds_.push_back(fd);
  }

 private:
  std::vector<int> fds_;
};

// The tables among `names`, each opened in a work area of its own; they
// close when this leaves scope. open() is false after naming the table
// that could not be opened in `mode`.
class TableHolds {
 public:
  explicit TableHolds(Station& st) : st_(st) {}
  ~TableHolds() { close(); }
  TableHolds(const TableHolds&) = delete;
  TableHolds& operator=(const TableHolds&) = delete;

  // Opens every table of `names` in `dir` that exists; `refused` gets the
  // name of the first one another station keeps from being opened.
  bool open(const fs::path& dir, const std::vector<std::string>& names, db::OpenMode mode,
            std::string& refused) {
    for (const std::string& n : names) {
      if (!is_table(n) || !sys::file_exists(dir / n)) continue;
      const int area = st_.areas.free_area();
      if (area == 0) throw db::DbError("Zu viele Tabellen: " + n);
      const std::string alias = "ARC_" + std::to_string(area);
      const db::OpenResult r = st_.areas.use_file(area, dir / n, mode, alias);
      if (r.status == db::OpenStatus::InUse) {
        refused = n;
        return false;
      }
      // A file that is not a readable table cannot be open anywhere either:
      // it is copied as it is.
      if (!r) continue;
      areas_.push_back(area);
      names_.push_back(n);
    }
    return true;
  }

  // Takes the file lock of every open table; `refused` names the first
  // that cannot be had within the wait.
  bool lock_files(const db::WaitPolicy& wait, std::string& refused) {
    for (std::size_t i = 0; i < areas_.size(); ++i) {
      auto lock = std::make_unique<db::FileLock>(st_.areas.area(areas_[i]), wait);
      if (!*lock) {
        refused = names_[i];
        locks_.clear();
        return false;
      }
      locks_.push_back(std::move(lock));
    }
    return true;
  }

  void close() {
    locks_.clear();
    for (const int a : areas_) st_.areas.close(a);
    areas_.clear();
    names_.clear();
  }

 private:
  Station& st_;
  std::vector<int> areas_;
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<db::FileLock>> locks_;
};

std::vector<std::string> taking_part(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names)
    if (is_backed_up_file(n)) out.push_back(n);
  return out;
}

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// ---- The restore journal --------------------------------------------------

// Puts one restored file in place: the live file moves aside (unless it
// already did), then the proven copy takes its name. Repeating it after an
// interruption at any point gives the same end state.
void swap_in(const fs::path& data, const fs::path& aside, const std::string& name) {
  const fs::path copy = with_suffix(data / name, kRestoreSuffix);
  const fs::path live = data / name;
  if (!sys::file_exists(copy)) return;  // renamed in already
  if (sys::file_exists(live)) {
    if (!sys::file_exists(aside / name)) {
      if (auto ec = sys::rename_file(live, aside / name, false)) throw fs::filesystem_error("rename", live, ec);
    }
  }
  if (auto ec = sys::rename_file(copy, live, true)) throw fs::filesystem_error("rename", copy, ec);
}

std::vector<std::string> journal_names(std::string_view text) {
  std::vector<std::string> names;
  std::istringstream in{std::string(text)};
  std::string line;
  if (!std::getline(in, line) || line != kJournalHead) return {};
  while (std::getline(in, line))
    if (!line.empty()) names.push_back(line);
  return names;
}

void complete_journal(const fs::path& data, const std::vector<std::string>& names,
                      const std::function<void(RestoreStep, std::string_view)>& step) {
  const fs::path aside = data / std::string(kKeptAside);
  sys::make_directories(aside);
  for (const std::string& n : names) {
    swap_in(data, aside, n);
    if (step) step(RestoreStep::Swapped, n);
  }
  if (auto ec = sys::sync_directory(aside)) throw fs::filesystem_error("fsync", aside, ec);
  if (auto ec = sys::sync_directory(data)) throw fs::filesystem_error("fsync", data, ec);
  const fs::path journal = data / std::string(kRestoreJournal);
  if (auto ec = sys::delete_file(journal)) throw fs::filesystem_error("delete", journal, ec);
  sys::sync_directory(data);
}

int open_presence(Station& st) {
  const fs::path p = st.paths.root() / std::string(kPresenceFile);
  return ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

}  // namespace

// ---- Manifest and names ---------------------------------------------------------

std::string manifest_text(const Manifest& m) {
  std::string s(kManifestHead);
  s += "\nJAHR " + m.year + "\nDATUM " + m.date + "\nZEIT " + m.time + "\n";
  for (const ManifestEntry& e : m.files)
    s += "DATEI " + sys::sum_hex(e.sum.sum) + " " + std::to_string(e.sum.size) + " " + e.name + "\n";
  s += "ENDE\n";
  return s;
}

std::optional<Manifest> parse_manifest(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  if (!std::getline(in, line) || line != kManifestHead) return std::nullopt;
  Manifest m;
  bool ended = false;
  while (std::getline(in, line)) {
    if (line == "ENDE") {
      ended = true;
      break;
    }
    if (line.rfind("JAHR ", 0) == 0) m.year = line.substr(5);
    else if (line.rfind("DATUM ", 0) == 0) m.date = line.substr(6);
    else if (line.rfind("ZEIT ", 0) == 0) m.time = line.substr(5);
    else if (line.rfind("DATEI ", 0) == 0) {
      std::istringstream f(line.substr(6));
      std::string hex, name;
      std::uintmax_t size = 0;
      if (!(f >> hex >> size)) return std::nullopt;
      std::getline(f >> std::ws, name);
      const std::optional<std::uint64_t> sum = sys::parse_sum_hex(hex);
      if (!sum || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return std::nullopt;
      m.files.push_back({name, {size, *sum}});
    } else {
      return std::nullopt;
    }
  }
  if (!ended || m.year.size() != 4) return std::nullopt;
  return m;
}

bool belongs_to_year(std::string_view name, std::string_view year) {
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  return year.size() == 4 && stem.size() >= 4 && stem.substr(stem.size() - 4) == year;
}

bool is_backup_scratch(std::string_view name) { return ends_with_ci(name, kNewSuffix); }

bool is_backed_up_file(std::string_view name) {
  const std::string u = upper(name);
  if (u == kListingFile || u == kRestoreJournal || u == kManifestName) return false;
  if (is_backup_scratch(name) || ends_with_ci(name, kRestoreSuffix)) return false;
  // The table store's temporary files: a pack's copy, an index being built
  // ("<name>.<pid>.XXXXXX"), a file being replaced ("<name>.tmp<pid>").
  if (db::is_temporary_name(name)) return false;
  const std::size_t tmp = u.rfind(".TMP");
  if (tmp != std::string::npos && tmp + 4 < u.size() &&
      std::all_of(u.begin() + static_cast<std::ptrdiff_t>(tmp + 4), u.end(),
                  [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return true;
}

// ---- Backup -----------------------------------------------------------------------

FileOpResult backup_files(Station& st, const std::vector<std::string>& listed, const FileOpHooks& hooks) {
  const std::vector<std::string> names = taking_part(listed);
  if (names.empty()) return refusal(FileOpStatus::NothingToDo);
  const fs::path data = st.data_dir();
  const std::optional<fs::path> bak = dir_of(st, st.g.P_BAK);
  if (!bak) return refusal(FileOpStatus::CopyFailed, names.front());
  remove_leftovers(*bak, kNewSuffix, names);

  Manifest m;
  m.year = st.g.P_JAHR;
  const text::Date today = st.today();
  m.date = two(today.day()) + "." + two(today.month()) + "." + std::to_string(today.year());
  const int secs = st.time.seconds_since_midnight();
  m.time = two(secs / 3600) + ":" + two(secs / 60 % 60) + ":" + two(secs % 60);

  {
    // Every table's file lock before the first copy: no table changes
    // while any is copied, and each is copied with its indexes.
    TableHolds holds(st);
    std::string refused;
    if (!holds.open(data, names, db::OpenMode::Shared, refused)) return refusal(FileOpStatus::InUse, refused);
    if (!holds.lock_files(hooks.lock_wait, refused)) return refusal(FileOpStatus::LockRefused, refused);
    for (const std::string& n : names) {
      if (hooks.show) hooks.show(n);
      const sys::CheckedCopy c =
          sys::copy_checked(data / n, with_suffix(*bak / n, kNewSuffix), sys::CopyFlush::Started);
      if (!c.ok()) {
        remove_leftovers(*bak, kNewSuffix);
        return copy_refused(n, c, data, *bak);
      }
      m.files.push_back({n, c.source});
    }
  }
  // The copies are proven; the tables are free again while the disk
  // finishes writing them.
  if (FileOpResult waited = wait_for_copies(*bak, names, kNewSuffix); !waited.ok()) {
    remove_leftovers(*bak, kNewSuffix);
    return waited;
  }
  // Every copy is proven: the previous backup gives way. Its manifest goes
  // first, so a backup half renamed is never taken for a whole one.
  const fs::path manifest = *bak / std::string(kManifestName);
  const std::string mtext = manifest_text(m);
  if (auto ec = sys::write_file_replacing(with_suffix(manifest, kNewSuffix), mtext))
    throw fs::filesystem_error("write", manifest, ec);
  sys::delete_file(manifest);
  if (auto ec = sys::sync_directory(*bak)) throw fs::filesystem_error("fsync", *bak, ec);
  FileOpResult r;
  ReplacedFiles replaced;
  for (const ManifestEntry& e : m.files) {
    replaced.hold(*bak / e.name);
    if (auto ec = sys::put_in_place(with_suffix(*bak / e.name, kNewSuffix), *bak / e.name))
      throw fs::filesystem_error("rename", *bak / e.name, ec);
    r.done.push_back(e.name);
  }
  if (auto ec = sys::sync_directory(*bak)) throw fs::filesystem_error("fsync", *bak, ec);
  if (auto ec = sys::rename_file(with_suffix(manifest, kNewSuffix), manifest, true))
    throw fs::filesystem_error("rename", manifest, ec);
  if (auto ec = sys::sync_directory(*bak)) throw fs::filesystem_error("fsync", *bak, ec);
  // A new backup exists: the files an earlier restore put aside are no
  // longer the only copy of anything.
  const fs::path aside = data / std::string(kKeptAside);
  for (const sys::FileInfo& f : sys::list_directory(aside)) sys::delete_file(f.path);
  return r;
}

// ---- Restore ----------------------------------------------------------------------

FileOpResult verify_backup(Station& st, Manifest* out) {
  const std::optional<fs::path> bak = st.path_of(st.g.P_BAK);
  if (!bak || !sys::file_exists(*bak / std::string(kManifestName))) return refusal(FileOpStatus::NoBackup);
  const std::optional<Manifest> m = parse_manifest(read_text(*bak / std::string(kManifestName)));
  if (!m) return refusal(FileOpStatus::NoBackup);
  if (m->year != st.g.P_JAHR) return refusal(FileOpStatus::OtherYear, m->year);
  for (const ManifestEntry& e : m->files) {
    if (!is_backed_up_file(e.name)) return refusal(FileOpStatus::Changed, e.name);
    std::error_code ec;
    const std::optional<sys::FileSum> s = sys::file_sum(*bak / e.name, ec);
    if (!s || !(*s == e.sum)) return refusal(FileOpStatus::Changed, e.name);
  }
  if (m->files.empty()) return refusal(FileOpStatus::NothingToDo);
  if (out) *out = *m;
  return {};
}

FileOpResult restore_backup(Station& st, const FileOpHooks& hooks) {
  Manifest m;
  FileOpResult v = verify_backup(st, &m);
  if (!v.ok()) return v;
  std::optional<SoleStation> sole = SoleStation::take(st);
  if (!sole) return refusal(FileOpStatus::OthersLoggedIn);
  const fs::path data = st.data_dir();
  // A restore killed before must be finished before another one starts.
  if (sys::file_exists(data / std::string(kRestoreJournal)))
    complete_journal(data, journal_names(read_text(data / std::string(kRestoreJournal))), {});
  const fs::path bak = *st.path_of(st.g.P_BAK);
  std::vector<std::string> names;
  for (const ManifestEntry& e : m.files) names.push_back(e.name);

  TableHolds holds(st);
  std::string refused;
  if (!holds.open(data, names, db::OpenMode::Exclusive, refused)) return refusal(FileOpStatus::InUse, refused);
  remove_leftovers(data, kRestoreSuffix);
  for (const ManifestEntry& e : m.files) {
    if (hooks.show) hooks.show(e.name);
    const fs::path copy = with_suffix(data / e.name, kRestoreSuffix);
    const sys::CheckedCopy c = sys::copy_checked(bak / e.name, copy, sys::CopyFlush::Started);
    if (!c.ok() || !(c.source == e.sum)) {
      remove_leftovers(data, kRestoreSuffix);
      return c.ok() ? refusal(FileOpStatus::Changed, e.name) : copy_refused(e.name, c, bak, data);
    }
    if (hooks.step) hooks.step(RestoreStep::Copied, e.name);
  }
  if (FileOpResult waited = wait_for_copies(data, names, kRestoreSuffix); !waited.ok()) {
    remove_leftovers(data, kRestoreSuffix);
    return waited;
  }
  if (auto ec = sys::sync_directory(data)) throw fs::filesystem_error("fsync", data, ec);
  // The previous restore's put-aside files give way to this one's.
  const fs::path aside = data / std::string(kKeptAside);
  sys::make_directories(aside);
  for (const sys::FileInfo& f : sys::list_directory(aside)) sys::delete_file(f.path);
  std::string journal(kJournalHead);
  journal += "\n";
  for (const std::string& n : names) journal += n + "\n";
  const fs::path jpath = data / std::string(kRestoreJournal);
  if (auto ec = sys::write_file_replacing(jpath, journal)) throw fs::filesystem_error("write", jpath, ec);
  if (auto ec = sys::sync_directory(data)) throw fs::filesystem_error("fsync", data, ec);
  if (hooks.step) hooks.step(RestoreStep::JournalWritten, {});
  complete_journal(data, names, hooks.step);
  holds.close();
  FileOpResult r;
  r.done = names;
  return r;
}

FileOpResult finish_interrupted_restore(Station& st) {
  const fs::path data = st.data_dir();
  const fs::path jpath = data / std::string(kRestoreJournal);
  if (!sys::file_exists(jpath)) return {};
  std::optional<SoleStation> sole = SoleStation::take(st);
  if (!sole) return refusal(FileOpStatus::OthersLoggedIn);
  if (!sys::file_exists(jpath)) return {};  // another station finished it meanwhile
  FileOpResult r;
  r.done = journal_names(read_text(jpath));
  complete_journal(data, r.done, {});
  return r;
}

// ---- Archive ------------------------------------------------------------------------

FileOpResult archive_files(Station& st, const std::vector<std::string>& listed, const FileOpHooks& hooks) {
  std::vector<std::string> names;
  for (const std::string& n : listed)
    if (is_backed_up_file(n)) names.push_back(n);
  if (names.empty()) return refusal(FileOpStatus::NothingToDo);
  const fs::path data = st.data_dir();
  const std::optional<fs::path> arc = dir_of(st, st.g.P_ARC);
  if (!arc) return refusal(FileOpStatus::CopyFailed, names.front());
  remove_leftovers(*arc, kNewSuffix);
  TableHolds holds(st);
  std::string refused;
  if (!holds.open(data, names, db::OpenMode::Exclusive, refused)) return refusal(FileOpStatus::InUse, refused);
  for (const std::string& n : names) {
    if (hooks.show) hooks.show(n);
    const sys::CheckedCopy c =
        sys::copy_checked(data / n, with_suffix(*arc / n, kNewSuffix), sys::CopyFlush::Started);
    if (!c.ok()) {
      remove_leftovers(*arc, kNewSuffix);
      return copy_refused(n, c, data, *arc);
    }
  }
  if (FileOpResult waited = wait_for_copies(*arc, names, kNewSuffix); !waited.ok()) {
    remove_leftovers(*arc, kNewSuffix);
    return waited;
  }
  for (const std::string& n : names)
    if (auto ec = sys::rename_file(with_suffix(*arc / n, kNewSuffix), *arc / n, true))
      throw fs::filesystem_error("rename", *arc / n, ec);
  if (auto ec = sys::sync_directory(*arc)) throw fs::filesystem_error("fsync", *arc, ec);
  // Only now, with every copy proven and on disk, do the data files go.
  holds.close();
  FileOpResult r;
  for (const std::string& n : names) {
    if (auto ec = sys::delete_file(data / n)) throw fs::filesystem_error("delete", data / n, ec);
    r.done.push_back(n);
  }
  sys::sync_directory(data);
  return r;
}

FileOpResult restore_archived(Station& st, const std::vector<std::string>& listed, const FileOpHooks& hooks) {
  std::vector<std::string> names;
  for (const std::string& n : listed)
    if (is_backed_up_file(n)) names.push_back(n);
  if (names.empty()) return refusal(FileOpStatus::NothingToDo);
  const fs::path data = st.data_dir();
  const std::optional<fs::path> arc = st.path_of(st.g.P_ARC);
  if (!arc) return refusal(FileOpStatus::CopyFailed, names.front());
  FileOpResult r;
  for (const std::string& n : names) {
    if (hooks.show) hooks.show(n);
    if (fs::exists(fs::symlink_status(data / n))) {
      r.skipped.push_back(n);
      continue;
    }
    const fs::path copy = with_suffix(data / n, kRestoreSuffix);
    const sys::CheckedCopy c = sys::copy_checked(*arc / n, copy);
    if (!c.ok()) {
      FileOpResult refused = copy_refused(n, c, *arc, data);
      refused.done = std::move(r.done);
      refused.skipped = std::move(r.skipped);
      r = std::move(refused);
      break;
    }
    // Never over a file that appeared meanwhile (another station's new table).
    if (sys::rename_file(copy, data / n, false)) {
      sys::delete_file(copy);
      r.skipped.push_back(n);
      continue;
    }
    if (auto ec = sys::sync_directory(data)) throw fs::filesystem_error("fsync", data, ec);
    if (auto ec = sys::delete_file(*arc / n)) throw fs::filesystem_error("delete", *arc / n, ec);
    r.done.push_back(n);
  }
  sys::sync_directory(*arc);
  return r;
}

// ---- Logged-in stations ----------------------------------------------------------

LoginPresence::LoginPresence(Station& st) : fd_(open_presence(st)) {
  // Without the file (a root the user may not write) nobody can be kept
  // out; the restore then relies on its exclusive opens alone.
  if (fd_ >= 0 && !sys::ofd_lock(fd_, F_RDLCK, ::getpid(), 1, true)) {
    ::close(fd_);
    fd_ = -1;
  }
}

LoginPresence::~LoginPresence() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<SoleStation> SoleStation::take(Station& st) {
  const int fd = open_presence(st);
  if (fd < 0) return SoleStation(-1);
  const off_t own = ::getpid();
  // Every byte but this process's own: the stations logged in elsewhere.
  if (!sys::ofd_lock(fd, F_WRLCK, 1, own - 1, false) ||
      !sys::ofd_lock(fd, F_WRLCK, own + 1, kPresenceEnd - own - 1, false)) {
    ::close(fd);
    return std::nullopt;
  }
  return SoleStation(fd);
}

SoleStation::~SoleStation() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace pelora::office
