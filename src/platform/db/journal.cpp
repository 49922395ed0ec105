#include "platform/db/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <variant>

#include "platform/db/work_areas.h"
#include "platform/sys/files.h"
#include "platform/text/hex.h"

namespace pelora::db {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "PELORA POSTING 1";
constexpr std::string_view kExtension = ".JNL";
// The byte whose lock says "this journal's station is alive".
constexpr off_t kOwnerByte = 0;

// FNV-1a over the journal's lines: a journal cut short by a kill while it
// was being written reads as no journal.
std::uint64_t checksum(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex_u64(std::uint64_t v) {
  char buf[17];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  return std::string(buf, r.ptr);
}

// The owner lock: an open-file-description write lock on the first byte,
// tried once.
bool take_owner_lock(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kOwnerByte;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

std::string errno_text(std::string_view what, const fs::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

std::optional<std::string> read_all(int fd) {
  std::string out;
  char buf[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return out;
    out.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
}

bool write_all_at(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The journal file number of a name "<n>.JNL"; 0 for any other name.
int number_of(std::string_view name) {
  if (!name.ends_with(kExtension)) return 0;
  const std::string_view digits = name.substr(0, name.size() - kExtension.size());
  int n = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return r.ec == std::errc() && r.ptr == digits.data() + digits.size() && n > 0 ? n : 0;
}

// Why a file could not be had, named once: the open's own message mostly
// begins with the file's name already.
std::string naming(const fs::path& file, const std::string& message) {
  const std::string name = file.filename().string();
  return message.starts_with(name) ? message : name + ": " + message;
}

// Appends `records` (raw, this table's layout) to the table open in `a`.
// Under the posting's file lock (or an exclusive open) no other open
// appends meanwhile, and they go in with one write and one count: a write
// that fails (a full disk) leaves none of them in the table, however many
// they are. Otherwise one by one.
void append_run(WorkArea& a, const std::vector<std::string_view>& records) {
  std::optional<BulkAppends> bulk;
  if (records.size() > 1 && (a.file_locked() || a.exclusive())) bulk.emplace(a, BulkWrites::ByCaller);
  for (std::string_view r : records)
    if (!a.append_record(r, false)) throw DbError(a.table_name() + ": append refused under the posting's lock");
  if (bulk) bulk->finish();
}

}  // namespace

// ---- Intent -------------------------------------------------------------------------------

Intent::Intent(std::string what) : what_(std::move(what)) {}
Intent::~Intent() = default;

void Intent::lock_record(WorkArea& area, std::uint32_t recno) { locks_.push_back({&area, recno}); }
void Intent::lock_file(WorkArea& area) { locks_.push_back({&area, 0}); }

Draft& Intent::change(WorkArea& area, std::uint32_t recno) {
  for (const auto& op : ops_)
    if (!op->append && op->area == &area && op->recno == recno) return *op->draft;
  if (recno == 0 || recno > area.lastrec())
    throw DbError(area.table_name() + ": no record " + std::to_string(recno) + " to change");
  area.go_to(recno);
  auto op = std::make_unique<Op>();
  op->area = &area;
  op->recno = recno;
  op->before = std::string(area.raw_record());
  op->draft = std::make_unique<Draft>(area, op->before);
  ops_.push_back(std::move(op));
  return *ops_.back()->draft;
}

Draft& Intent::append(WorkArea& area) {
  const std::vector<char>& blank = area.file()->blank_record();
  return append(area, std::string(blank.begin(), blank.end()));
}

Draft& Intent::append(WorkArea& area, std::string raw) {
  auto op = std::make_unique<Op>();
  op->append = true;
  op->area = &area;
  op->recno = area.lastrec();
  op->draft = std::make_unique<Draft>(area, std::move(raw));
  ops_.push_back(std::move(op));
  return *ops_.back()->draft;
}

// ---- The journal file -------------------------------------------------------------------
//
//   PELORA POSTING 1
//   WHAT <hex>
//   TABLE <t> <hex path> <hex index path> ...
//   LOCK <t> <recno>                       (0: the file lock)
//   CHANGE <t> <recno> <field> <hex before> <hex after> ...   (field -1: the deletion byte)
//   APPEND <t> <count> <hex record>
//   SUM <hex checksum of the lines before>

struct Journal::Parsed {
  struct Table {
    fs::path path;
    std::vector<fs::path> indexes;
  };
  struct Field {
    int index = -1;
    std::string before, after;
  };
  struct Op {
    bool append = false;
    std::size_t table = 0;
    std::uint32_t recno = 0;  // change: the record; append: the count before
    std::vector<Field> fields;
    std::string record;
  };
  std::string what;
  std::vector<Table> tables;
  std::vector<std::pair<std::size_t, std::uint32_t>> locks;
  std::vector<Op> ops;

  // nullopt when the text is no whole journal.
  static std::optional<Parsed> from(std::string_view text, const fs::path& base);
};

std::optional<Journal::Parsed> Journal::Parsed::from(std::string_view text, const fs::path& base) {
  const std::size_t sum_at = text.rfind("SUM ");
  if (!text.starts_with(kMagic) || sum_at == std::string_view::npos || (sum_at > 0 && text[sum_at - 1] != '\n'))
    return std::nullopt;
  {
    std::string_view tail = text.substr(sum_at + 4);
    if (tail.ends_with('\n')) tail.remove_suffix(1);
    if (tail != hex_u64(checksum(text.substr(0, sum_at)))) return std::nullopt;
  }
  Parsed p;
  std::istringstream in{std::string(text.substr(0, sum_at))};
  std::string line;
  std::getline(in, line);  // the magic
  auto unhex = [](const std::string& w) { return text::from_hex(w == "-" ? std::string() : w); };
  auto path_of = [&](const std::string& w) -> std::optional<fs::path> {
    const std::optional<std::string> s = unhex(w);
    if (!s) return std::nullopt;
    const fs::path rel(*s);
    return rel.is_absolute() ? rel : base / rel;
  };
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string word;
    ls >> word;
    if (word == "WHAT") {
      std::string w;
      ls >> w;
      const std::optional<std::string> s = unhex(w);
      if (!s) return std::nullopt;
      p.what = *s;
    } else if (word == "TABLE") {
      std::size_t t = 0;
      std::string w;
      ls >> t >> w;
      const std::optional<fs::path> table = path_of(w);
      if (!ls || t != p.tables.size() || !table) return std::nullopt;
      Table tb{*table, {}};
      while (ls >> w) {
        const std::optional<fs::path> ix = path_of(w);
        if (!ix) return std::nullopt;
        tb.indexes.push_back(*ix);
      }
      p.tables.push_back(std::move(tb));
    } else if (word == "LOCK") {
      std::size_t t = 0;
      std::uint32_t r = 0;
      ls >> t >> r;
      if (!ls || t >= p.tables.size()) return std::nullopt;
      p.locks.emplace_back(t, r);
    } else if (word == "CHANGE" || word == "APPEND") {
      Op op;
      op.append = word == "APPEND";
      ls >> op.table >> op.recno;
      if (!ls || op.table >= p.tables.size()) return std::nullopt;
      if (op.append) {
        std::string w;
        ls >> w;
        const std::optional<std::string> rec = unhex(w);
        if (!rec) return std::nullopt;
        op.record = *rec;
      } else {
        Field f;
        std::string b, a;
        while (ls >> f.index >> b >> a) {
          const std::optional<std::string> before = unhex(b), after = unhex(a);
          if (!before || !after || before->size() != after->size()) return std::nullopt;
          f.before = *before;
          f.after = *after;
          op.fields.push_back(f);
        }
      }
      p.ops.push_back(std::move(op));
    } else {
      return std::nullopt;
    }
  }
  return p;
}

// ---- Journal ----------------------------------------------------------------------------------

Journal::Journal(WorkAreas& areas) : areas_(areas) {}

Journal::~Journal() {
  if (fd_ >= 0) ::close(fd_);
}

void Journal::place(const fs::path& folder, const fs::path& base) {
  const fs::path f = fs::absolute(folder).lexically_normal();
  if (f == folder_) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  number_ = 0;
  folder_ = f;
  base_ = fs::absolute(base).lexically_normal();
}

void Journal::log(std::string_view line) {
  if (log_) log_(line);
}

void Journal::claim() {
  if (fd_ >= 0) return;
  if (!placed()) throw DbError("no folder for the posting journal");
  if (std::error_code ec = sys::make_directories(folder_))
    throw DbError("cannot make the journal folder " + folder_.string() + ": " + ec.message());
  for (int n = 1;; ++n) {
    const fs::path path = folder_ / (std::to_string(n) + std::string(kExtension));
    const bool existed = sys::file_exists(path);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw DbError(errno_text("cannot open the journal", path));
    // A file whose station is alive, or one that holds the posting of a
    // station gone whose locks are still held elsewhere: not this one.
    if (!take_owner_lock(fd) || (existed && finish_file(fd, path, WaitPolicy::once()) == Finish::Left)) {
      ::close(fd);
      continue;
    }
    if (!existed) {
      // The group of a shared office writes it too; and the new name
      // reaches the disk once, here, not with every posting.
      sys::keep_mode_and_group(fd, path);
      const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
      }
    }
    fd_ = fd;
    number_ = n;
    return;
  }
}

std::string Journal::serialise(const Intent& in) const {
  auto rel = [&](const fs::path& p) {
    const fs::path a = fs::absolute(p).lexically_normal();
    const fs::path r = a.lexically_relative(base_);
    const bool inside = !r.empty() && *r.begin() != "..";
    return text::to_hex((inside ? r : a).string());
  };
  auto hex = [](std::string_view s) { return s.empty() ? std::string("-") : text::to_hex(s); };
  std::map<const WorkArea*, std::size_t> tables;
  std::ostringstream out;
  out << kMagic << '\n' << "WHAT " << hex(in.what()) << '\n';
  auto table = [&](WorkArea& a) {
    if (const auto it = tables.find(&a); it != tables.end()) return it->second;
    const std::size_t t = tables.size();
    tables[&a] = t;
    out << "TABLE " << t << ' ' << rel(a.table_path());
    for (int i = 1; i <= a.index_count(); ++i) out << ' ' << rel(a.index_info(i).path);
    out << '\n';
    return t;
  };
  for (const Intent::Lock& l : in.locks_) {
    const std::size_t t = table(*l.area);
    out << "LOCK " << t << ' ' << l.recno << '\n';
  }
  for (const auto& op : in.ops_) {
    const std::size_t t = table(*op->area);
    const std::string& now = op->draft->raw();
    if (op->append) {
      out << "APPEND " << t << ' ' << op->recno << ' ' << hex(now) << '\n';
      continue;
    }
    out << "CHANGE " << t << ' ' << op->recno;
    if (now[0] != op->before[0]) out << " -1 " << hex(op->before.substr(0, 1)) << ' ' << hex(now.substr(0, 1));
    const std::vector<FieldDesc>& fields = op->area->fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const auto at = static_cast<std::size_t>(fields[i].offset), width = static_cast<std::size_t>(fields[i].width);
      const std::string_view b = std::string_view(op->before).substr(at, width);
      const std::string_view a = std::string_view(now).substr(at, width);
      if (a != b) out << ' ' << i << ' ' << hex(b) << ' ' << hex(a);
    }
    out << '\n';
  }
  std::string text = out.str();
  text += "SUM " + hex_u64(checksum(text)) + '\n';
  return text;
}

void Journal::post(const Intent& in) {
  if (in.empty()) return;
  claim();
  // 1. The whole intent, on disk. The file is this station's and exists
  // already: writing it over costs one flush, and a kill while it is
  // written leaves no valid journal (the checksum) and no table touched.
  const std::string text = serialise(in);
  areas_.crash_point(CrashPoint::JournalBegun);
  const fs::path path = folder_ / (std::to_string(number_) + std::string(kExtension));
  if (::ftruncate(fd_, 0) != 0 || !write_all_at(fd_, text) || ::fdatasync(fd_) != 0) {
    const std::string why = errno_text("cannot write the journal", path);
    (void)::ftruncate(fd_, 0);
    throw DbError(why);
  }
  areas_.crash_point(CrashPoint::JournalWritten);
  // 2. The tables, through the posting's own areas. Whether anything of
  // the posting has reached a table yet: a write that fails before (a full
  // disk at its first table) leaves the posting not made at all.
  bool reached = false;
  try {
    for (std::size_t i = 0; i < in.ops_.size();) {
      WorkArea& a = *in.ops_[i]->area;
      if (in.ops_[i]->append) {
        std::size_t end = i + 1;
        while (end < in.ops_.size() && in.ops_[end]->append && in.ops_[end]->area == &a) ++end;
        std::vector<std::string_view> records;
        for (std::size_t k = i; k < end; ++k) records.push_back(in.ops_[k]->draft->raw());
        const std::uint32_t count = a.lastrec();
        try {
          append_run(a, records);
        } catch (...) {
          a.drop_unwritten();
          if (a.lastrec() != count) reached = true;
          throw;
        }
        reached = true;
        i = end;
        continue;
      }
      const Intent::Op& op = *in.ops_[i++];
      const std::string& now = op.draft->raw();
      reached = true;  // a change may be in part on disk when it fails
      a.go_to(op.recno);
      const std::vector<FieldDesc>& fields = a.fields();
      for (std::size_t f = 0; f < fields.size(); ++f) {
        const auto at = static_cast<std::size_t>(fields[f].offset), width = static_cast<std::size_t>(fields[f].width);
        const std::string_view v = std::string_view(now).substr(at, width);
        if (v != std::string_view(op.before).substr(at, width)) a.set_raw(a.field(static_cast<int>(f)), v);
      }
      if (now[0] != op.before[0]) {
        if (now[0] == kDeletedMark) a.delete_record();
        else a.recall();
      }
      a.commit();
    }
  } catch (...) {
    // Nothing of it is written later by the way (a lock's release, the
    // close commit what an area holds).
    for (const auto& op : in.ops_) {
      try {
        op->area->drop_unwritten();
      } catch (...) {
      }
    }
    // Not made: nothing to finish, also after a power cut (unlike a
    // posting made, finishing this one again would make it after all).
    // Else the journal stays, and finishing it makes the posting whole.
    if (!reached && ::ftruncate(fd_, 0) == 0) (void)::fdatasync(fd_);
    throw;
  }
  // 3. The commit point.
  areas_.sync_written();
  // 4. Done. Emptied without a flush of its own: should a power cut bring
  // the journal back, finishing it again changes nothing (see above).
  if (::ftruncate(fd_, 0) != 0) throw DbError(errno_text("cannot empty the journal", path));
  areas_.crash_point(CrashPoint::JournalCleared);
}

std::vector<std::pair<int, fs::path>> Journal::files_with_postings() const {
  std::vector<std::pair<int, fs::path>> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const int n = number_of(it->path().filename().string());
    if (n == 0) continue;
    std::error_code size_ec;
    if (fs::file_size(it->path(), size_ec) == 0 || size_ec) continue;
    files.emplace_back(n, it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

int Journal::finish_left(const WaitPolicy& wait) {
  if (!placed() || finishing_) return 0;
  // Journals with something in them: this station's own (a posting whose
  // table write failed), and those of other stations, looked at only when
  // their station is gone.
  int finished = 0;
  for (const auto& [n, path] : files_with_postings()) {
    if (n == number_ && fd_ >= 0) {
      finished += finish_file(fd_, path, wait) == Finish::Finished;
      continue;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    if (take_owner_lock(fd)) finished += finish_file(fd, path, wait) == Finish::Finished;  // else: its station is alive
    ::close(fd);
  }
  return finished;
}

bool Journal::waits_on(const fs::path& table, const std::function<bool(std::string_view record)>& appends) {
  if (!placed()) return false;
  const fs::path want = fs::absolute(table).lexically_normal();
  for (const auto& [n, path] : files_with_postings()) {
    const bool own = n == number_ && fd_ >= 0;
    const int fd = own ? fd_ : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    // A running station's journal too: besides a posting under way (whose
    // tables it holds open anyway) it keeps one whose table write failed
    // until its next table open finishes it, by record number. One being
    // written reads as no posting (its checksum).
    const std::optional<std::string> text = read_all(fd);
    if (!own) ::close(fd);
    if (!text) continue;
    const std::optional<Parsed> p = Parsed::from(*text, base_);
    if (!p) continue;
    for (std::size_t t = 0; t < p->tables.size(); ++t) {
      if (fs::absolute(p->tables[t].path).lexically_normal() != want) continue;
      if (!appends) return true;
      for (const Parsed::Op& op : p->ops)
        if (op.append && op.table == t && appends(op.record)) return true;
    }
  }
  return false;
}

Journal::Finish Journal::finish_file(int fd, const fs::path& path, const WaitPolicy& wait) {
  finishing_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{finishing_};
  const std::optional<std::string> text = read_all(fd);
  if (!text || text->empty()) return Finish::Empty;
  const std::optional<Parsed> p = Parsed::from(*text, base_);
  if (!p) {
    // Cut short while it was written: its station wrote no table after it.
    (void)::ftruncate(fd, 0);
    return Finish::Empty;
  }
  std::string why;
  bool done = false;
  try {
    done = redo(*p, wait, &why);
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!done) {
    // Waiting only for this station's own exclusive open: no one else
    // blocks it, and the look after that open finishes it.
    if (why.empty()) return Finish::Left;
    // Said once while it waits for the same thing: every open looks again.
    std::string line = "posting of journal " + path.filename().string() + " not finished yet (" + p->what + "): " + why;
    std::string& said = waiting_[path.filename().string()];
    if (said != line) log(line);
    said = std::move(line);
    return Finish::Left;
  }
  waiting_.erase(path.filename().string());
  if (::ftruncate(fd, 0) != 0) {
    log(errno_text("cannot empty the journal", path));
    return Finish::Left;
  }
  log("posting of a stopped station finished from journal " + path.filename().string() + ": " + p->what);
  return Finish::Finished;
}

bool Journal::open_exclusively_here(const fs::path& table) {
  const fs::path want = fs::absolute(table).lexically_normal();
  for (int n = 1; n <= WorkAreas::kMaxAreas; ++n) {
    const WorkArea& a = areas_.area(n);
    if (a.used() && a.exclusive() && fs::absolute(a.table_path()).lexically_normal() == want) return true;
  }
  return false;
}

bool Journal::redo(const Parsed& p, const WaitPolicy& wait, std::string* why) {
  // The tables in areas of their own, with every index the posting kept
  // current; a missing index is built again by its next user.
  std::vector<std::unique_ptr<WorkArea>> tables;
  for (std::size_t t = 0; t < p.tables.size(); ++t) {
    if (open_exclusively_here(p.tables[t].path)) {
      why->clear();
      return false;
    }
    auto a = std::make_unique<WorkArea>(areas_, 0);
    const OpenResult r = a->open(p.tables[t].path, OpenMode::Shared, "JNL" + std::to_string(t));
    if (!r) {
      *why = naming(p.tables[t].path, r.message);
      return false;
    }
    for (const fs::path& ix : p.tables[t].indexes) {
      if (!sys::file_exists(ix)) continue;
      if (const OpenResult x = a->add_index(ix); !x) {
        *why = naming(ix, x.message);
        return false;
      }
    }
    a->set_order(0);
    tables.push_back(std::move(a));
  }
  using Held = std::variant<RecordLock, FileLock>;
  std::vector<Held> held;
  held.reserve(p.locks.size());
  struct ReleaseAll {
    std::vector<Held>& held;
    ~ReleaseAll() {
      while (!held.empty()) held.pop_back();
    }
  } release{held};
  for (const auto& [t, recno] : p.locks) {
    WorkArea& a = *tables[t];
    if (recno == 0) held.emplace_back(std::in_place_type<FileLock>, a, wait);
    else held.emplace_back(std::in_place_type<RecordLock>, a, recno, wait);
    if (!std::visit([](const auto& l) { return l.held(); }, held.back())) {
      *why = a.table_name() + (recno == 0 ? std::string(" is locked") : " record " + std::to_string(recno) + " is locked");
      return false;
    }
  }
  // Nothing of a write that fails is made later by the way (the areas are
  // closed on the way out, which would commit what they hold).
  try {
    return redo_ops(p, tables, wait, why);
  } catch (...) {
    for (auto& a : tables) {
      try {
        a->drop_unwritten();
      } catch (...) {
      }
    }
    throw;
  }
}

bool Journal::redo_ops(const Parsed& p, std::vector<std::unique_ptr<WorkArea>>& tables, const WaitPolicy& wait,
                       std::string* why) {
  // Appends are found among the records after the count each table had
  // when the intent was made, in their order; from the first one missing
  // on, the rest of a run goes in as the posting writes it (append_run).
  std::map<std::size_t, std::uint32_t> next_candidate;
  for (std::size_t i = 0; i < p.ops.size();) {
    const Parsed::Op& op = p.ops[i];
    WorkArea& a = *tables[op.table];
    if (op.append) {
      std::size_t end = i + 1;
      while (end < p.ops.size() && p.ops[end].append && p.ops[end].table == op.table) ++end;
      auto [it, fresh] = next_candidate.try_emplace(op.table, op.recno + 1);
      std::vector<std::string_view> missing;
      for (std::size_t k = i; k < end; ++k) {
        const std::string& record = p.ops[k].record;
        if (record.size() != a.file()->record_length())
          throw DbError(a.table_name() + ": journal record of another layout");
        bool there = false;
        if (missing.empty()) {
          const std::uint32_t last = a.lastrec();
          for (std::uint32_t r = it->second; r <= last; ++r) {
            a.go_to(r);
            if (a.raw_record() == record) {
              there = true;
              it->second = r + 1;
              break;
            }
          }
        }
        if (!there) missing.push_back(record);
      }
      if (!missing.empty()) {
        append_run(a, missing);
        it->second = a.lastrec() + 1;
      }
      i = end;
      continue;
    }
    ++i;
    if (op.recno == 0 || op.recno > a.lastrec()) continue;  // gone (cannot be: a pack opens the table first)
    std::optional<RecordLock> own;
    if (!a.file_locked() && !a.record_locked(op.recno)) {
      own.emplace(a, op.recno, wait);
      if (!*own) {
        *why = a.table_name() + " record " + std::to_string(op.recno) + " is locked";
        return false;
      }
    }
    a.go_to(op.recno);
    const std::string now(a.raw_record());
    const std::vector<FieldDesc>& fields = a.fields();
    for (const Parsed::Field& f : op.fields) {
      if (f.index < -1 || f.index >= static_cast<int>(fields.size())) throw DbError(a.table_name() + ": journal names no such field");
      const std::size_t at = f.index < 0 ? 0 : static_cast<std::size_t>(fields[static_cast<std::size_t>(f.index)].offset);
      if (at + f.before.size() > now.size()) throw DbError(a.table_name() + ": journal field of another layout");
      const std::string_view cur = std::string_view(now).substr(at, f.before.size());
      // Done already, or changed by someone since: left as it is.
      if (cur != f.before) continue;
      if (f.index < 0) {
        if (f.after[0] == kDeletedMark) a.delete_record();
        else a.recall();
      } else {
        a.set_raw(a.field(f.index), f.after);
      }
    }
    a.commit();
  }
  for (auto& a : tables) a->sync_written();
  return true;
}

}  // namespace pelora::db
