#include "platform/db/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <variant>

#include "platform/db/work_areas.h"
#include "platform/sys/byte_locks.h"
#include "platform/sys/files.h"
#include "platform/text/hex.h"

namespace pelora::db {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "PELORA POSTING 1";
constexpr std::string_view kExtension = ".JNL";
constexpr std::string_view kMapName = "PENDING.MAP";
// The byte whose lock says "a station posts through this journal".
constexpr off_t kOwnerByte = 0;
// The byte whose lock says "a running station handed this journal over".
constexpr off_t kRunningByte = 1;
// The most journal files the map speaks for (stations at work at once).
constexpr std::size_t kMapSize = 4096;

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

// Takes the write lock of one byte, tried once.
bool lock_byte(int fd, off_t byte) { return sys::ofd_lock(fd, F_WRLCK, byte, 1); }
void unlock_byte(int fd, off_t byte) { (void)sys::ofd_lock(fd, F_UNLCK, byte, 1); }

// Whether an open other than this one (of this process or another) holds
// the byte.
bool byte_held_elsewhere(int fd, off_t byte) { return sys::ofd_locked_elsewhere(fd, byte, 1); }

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

bool write_all_at(int fd, std::string_view bytes, off_t at) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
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

fs::path normal(const fs::path& p) { return fs::absolute(p).lexically_normal(); }

// ---- Notes of the writes made ------------------------------------------------------------
//
// After the intent, the journal collects one line per write made, without a
// flush: "DONE <op> <recno> <check>". A kill never loses one that was
// written (the system has it); a power cut may, and then the write is
// recognised as a write not noted is.

std::string done_line(std::size_t op, std::uint32_t recno) {
  const std::string body = "DONE " + std::to_string(op) + ' ' + std::to_string(recno);
  return body + ' ' + hex_u64(checksum(body) & 0xffffffffu) + '\n';
}

// Appends note lines to the journal open as `fd` from `end` on. A note that
// cannot be written is no harm (see above): the next is written in its
// place.
class Notes {
 public:
  Notes(int fd, off_t end) : fd_(fd), end_(end) {}
  void add(std::size_t op, std::uint32_t recno) { pending_ += done_line(op, recno); }
  void write() {
    if (pending_.empty()) return;
    if (write_all_at(fd_, pending_, end_)) end_ += static_cast<off_t>(pending_.size());
    pending_.clear();
  }

 private:
  int fd_;
  off_t end_;
  std::string pending_;
};

// Appends `records` (raw, this table's layout) to the table open in `a` and
// tells the number each got. Under the posting's file lock (or an exclusive
// open) no other open appends meanwhile, and they go in with one write and
// one count: a write that fails (a full disk) leaves none of them in the
// table, however many they are. Otherwise one by one.
std::vector<std::uint32_t> append_run(WorkArea& a, const std::vector<std::string_view>& records) {
  std::vector<std::uint32_t> at;
  at.reserve(records.size());
  if (records.size() > 1 && (a.file_locked() || a.exclusive())) {
    const std::uint32_t first = a.lastrec() + 1;
    BulkAppends bulk(a, BulkWrites::ByCaller);
    for (std::string_view r : records)
      if (!a.append_record(r, false)) throw DbError(a.table_name() + ": append refused under the posting's lock");
    bulk.finish();
    for (std::size_t k = 0; k < records.size(); ++k) at.push_back(first + static_cast<std::uint32_t>(k));
    return at;
  }
  for (std::string_view r : records) {
    if (!a.append_record(r, false)) throw DbError(a.table_name() + ": append refused under the posting's lock");
    at.push_back(a.recno());
  }
  return at;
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
//   BY <hex>                               (the user who posts; may be missing)
//   TABLE <t> <hex path> <hex index path> ...
//   LOCK <t> <recno>                       (0: the file lock)
//   CHANGE <t> <recno> <field> <hex before> <hex after> ...   (field -1: the deletion byte)
//   APPEND <t> <count> <hex record>
//   SUM <hex checksum of the lines before>
//   DONE <op> <recno> <check>              (the writes made, see Notes)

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
  std::string by;
  std::vector<Table> tables;
  std::vector<std::pair<std::size_t, std::uint32_t>> locks;
  std::vector<Op> ops;
  // The writes noted as made: op -> the record it wrote.
  std::map<std::size_t, std::uint32_t> done;

  // nullopt when the text is no whole journal.
  static std::optional<Parsed> from(std::string_view text, const fs::path& base);

  // Whether a lock on record `recno` (0: the file lock) of the table at
  // `table` (normalised) would come between this posting and its writes.
  bool comes_between(const fs::path& table, std::uint32_t recno) const;

  // The name the log gives it.
  std::string description(const fs::path& file) const {
    std::string d = what.empty() ? file.filename().string() : what;
    if (!by.empty()) d += " (" + by + ")";
    return d;
  }
};

std::optional<Journal::Parsed> Journal::Parsed::from(std::string_view text, const fs::path& base) {
  if (!text.starts_with(kMagic)) return std::nullopt;
  // The intent ends at its first line "SUM ..."; the notes follow it.
  const std::size_t sum_at = text.find("\nSUM ");
  if (sum_at == std::string_view::npos) return std::nullopt;
  const std::size_t sum_end = text.find('\n', sum_at + 1);
  {
    std::string_view sum = text.substr(sum_at + 5, sum_end == std::string_view::npos ? std::string_view::npos
                                                                                      : sum_end - sum_at - 5);
    if (sum != hex_u64(checksum(text.substr(0, sum_at + 1)))) return std::nullopt;
  }
  Parsed p;
  std::istringstream in{std::string(text.substr(0, sum_at + 1))};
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
    if (word == "WHAT" || word == "BY") {
      std::string w;
      ls >> w;
      const std::optional<std::string> s = unhex(w);
      if (!s) return std::nullopt;
      (word == "WHAT" ? p.what : p.by) = *s;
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
  // The notes, up to the first that is not whole.
  if (sum_end != std::string_view::npos) {
    std::string_view rest = text.substr(sum_end + 1);
    while (!rest.empty()) {
      const std::size_t eol = rest.find('\n');
      if (eol == std::string_view::npos) break;
      const std::string_view note = rest.substr(0, eol);
      rest.remove_prefix(eol + 1);
      std::size_t op = 0;
      std::uint32_t recno = 0;
      std::istringstream ns{std::string(note)};
      std::string word, check;
      ns >> word >> op >> recno >> check;
      if (!ns || word != "DONE" || done_line(op, recno) != std::string(note) + '\n' || op >= p.ops.size()) break;
      p.done[op] = recno;
    }
  }
  return p;
}

bool Journal::Parsed::comes_between(const fs::path& table, std::uint32_t recno) const {
  for (std::size_t t = 0; t < tables.size(); ++t) {
    if (normal(tables[t].path) != table) continue;
    if (recno == 0) return true;
    for (const auto& [lt, lr] : locks)
      if (lt == t && lr == recno) return true;
    for (const Op& op : ops) {
      if (op.table != t) continue;
      if (!op.append && op.recno == recno) return true;
      // A record after the count the table had: it may be one of this
      // posting's appends.
      if (op.append && recno > op.recno) return true;
    }
  }
  return false;
}

// ---- Journal ----------------------------------------------------------------------------------

Journal::Journal(WorkAreas& areas) : areas_(areas) {}

Journal::~Journal() {
  if (fd_ >= 0) ::close(fd_);
  for (const auto& [n, fd] : peek_fds_)
    if (fd >= 0) ::close(fd);
  for (const auto& [n, fd] : handed_) ::close(fd);
  if (map_fd_ >= 0) ::close(map_fd_);
}

void Journal::place(const fs::path& folder, const fs::path& base) {
  const fs::path f = normal(folder);
  if (f == folder_) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  number_ = 0;
  if (map_fd_ >= 0) ::close(map_fd_);
  map_fd_ = -1;
  for (const auto& [n, fd] : peek_fds_)
    if (fd >= 0) ::close(fd);
  peek_fds_.clear();
  folder_ = f;
  base_ = normal(base);
}

void Journal::log(std::string_view line) {
  if (log_) log_(line);
}

bool Journal::open_map() {
  if (map_fd_ >= 0) return true;
  const fs::path path = folder_ / std::string(kMapName);
  const bool existed = sys::file_exists(path);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (!existed) {
    const int err = errno;
    sys::keep_mode_and_group(fd, path);
    errno = err;
  }
  map_fd_ = fd;
  return true;
}

void Journal::mark(int n, bool pending) {
  if (n <= 0 || static_cast<std::size_t>(n) >= kMapSize) return;
  // The map belongs to the journal files: a failure is told as the
  // journal's, which the clerk is told of by its name.
  const fs::path journal = folder_ / (std::to_string(n) + std::string(kExtension));
  if (!open_map()) throw DbError(errno_text("cannot write the journal", journal));
  const char c = pending ? '1' : '0';
  if (::pwrite(map_fd_, &c, 1, n) != 1) throw DbError(errno_text("cannot write the journal", journal));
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
    // A file whose station is alive, one a running station handed over,
    // or one that holds the posting of a station gone whose locks are
    // still held elsewhere: not this one.
    if (!lock_byte(fd, kOwnerByte) || byte_held_elsewhere(fd, kRunningByte) ||
        (existed && finish_file(fd, {n, path}, WaitPolicy::once()) == Finish::Left)) {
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
    // The map has this file's byte from now on, so marking it later never
    // needs room on the disk.
    try {
      mark(n, false);
    } catch (...) {
      ::close(fd);
      throw;
    }
    fd_ = fd;
    number_ = n;
    return;
  }
}

void Journal::hand_over() {
  // The second byte first: whoever finishes it can tell that this station
  // still runs.
  (void)lock_byte(fd_, kRunningByte);
  unlock_byte(fd_, kOwnerByte);
  handed_[number_] = fd_;
  fd_ = -1;
  number_ = 0;
}

void Journal::forget_finished_handovers() {
  for (auto it = handed_.begin(); it != handed_.end();) {
    struct stat info {};
    if (::fstat(it->second, &info) == 0 && info.st_size == 0) {
      ::close(it->second);
      it = handed_.erase(it);
    } else {
      ++it;
    }
  }
}

std::string Journal::serialise(const Intent& in) const {
  auto rel = [&](const fs::path& p) {
    const fs::path a = normal(p);
    const fs::path r = a.lexically_relative(base_);
    const bool inside = !r.empty() && *r.begin() != "..";
    return text::to_hex((inside ? r : a).string());
  };
  auto hex = [](std::string_view s) { return s.empty() ? std::string("-") : text::to_hex(s); };
  std::map<const WorkArea*, std::size_t> tables;
  std::ostringstream out;
  out << kMagic << '\n' << "WHAT " << hex(in.what()) << '\n';
  if (!in.by_.empty()) out << "BY " << hex(in.by_) << '\n';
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
  forget_finished_handovers();
  try {
    claim();
  } catch (const DbError& e) {
    throw PostingNotMade(e.what());
  }
  // 1. The whole intent, on disk, marked in the map before. The file is
  // this station's and exists already: writing it over costs one flush,
  // and a kill while it is written leaves no valid journal (the checksum)
  // and no table touched.
  const std::string text = serialise(in);
  areas_.crash_point(CrashPoint::JournalBegun);
  const fs::path path = folder_ / (std::to_string(number_) + std::string(kExtension));
  try {
    mark(number_, true);
  } catch (const DbError& e) {
    throw PostingNotMade(e.what());
  }
  if (::ftruncate(fd_, 0) != 0 || !write_all_at(fd_, text, 0) || ::fdatasync(fd_) != 0) {
    const std::string why = errno_text("cannot write the journal", path);
    (void)::ftruncate(fd_, 0);
    try {
      mark(number_, false);
    } catch (const DbError&) {
    }
    throw PostingNotMade(why);
  }
  areas_.crash_point(CrashPoint::JournalWritten);
  // 2. The tables, through the posting's own areas, each write noted.
  // Whether anything of the posting has reached a table yet: a write that
  // fails before (a full disk at its first table) leaves the posting not
  // made at all.
  Notes notes(fd_, static_cast<off_t>(text.size()));
  bool reached = false;
  auto fail = [&] {
    // Nothing of it is written later by the way (a lock's release, the
    // close commit what an area holds).
    for (const auto& op : in.ops_) {
      try {
        op->area->drop_unwritten();
      } catch (...) {
      }
    }
    if (reached) {
      // Made: the journal makes it whole, whoever looks next.
      notes.write();
      hand_over();
      return true;
    }
    // Not made: nothing to finish, also after a power cut (unlike a
    // posting made, finishing this one again would make it after all).
    if (::ftruncate(fd_, 0) == 0) (void)::fdatasync(fd_);
    try {
      mark(number_, false);
    } catch (const DbError&) {
    }
    return false;
  };
  try {
    for (std::size_t i = 0; i < in.ops_.size();) {
      WorkArea& a = *in.ops_[i]->area;
      if (in.ops_[i]->append) {
        std::size_t end = i + 1;
        while (end < in.ops_.size() && in.ops_[end]->append && in.ops_[end]->area == &a) ++end;
        std::vector<std::string_view> records;
        for (std::size_t k = i; k < end; ++k) records.push_back(in.ops_[k]->draft->raw());
        const std::uint32_t count = a.lastrec();
        std::vector<std::uint32_t> at;
        try {
          at = append_run(a, records);
        } catch (...) {
          a.drop_unwritten();
          if (a.lastrec() != count) reached = true;
          throw;
        }
        reached = true;
        for (std::size_t k = 0; k < at.size(); ++k) notes.add(i + k, at[k]);
        notes.write();
        i = end;
        continue;
      }
      const std::size_t index = i++;
      const Intent::Op& op = *in.ops_[index];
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
      notes.add(index, op.recno);
      notes.write();
    }
    // 3. The commit point.
    areas_.sync_written();
  } catch (const std::exception& e) {
    const std::string why = e.what();
    if (fail()) throw PostingLeft(why);
    throw PostingNotMade(why);
  } catch (...) {
    fail();
    throw;
  }
  // 4. Done. Emptied without a flush of its own: should a power cut bring
  // the journal back, finishing it again changes nothing (see above).
  if (::ftruncate(fd_, 0) != 0) {
    // Made and on disk all the same: the next look empties it.
    log(errno_text("cannot empty the journal", path));
    hand_over();
    return;
  }
  try {
    mark(number_, false);
  } catch (const DbError&) {
  }
  areas_.crash_point(CrashPoint::JournalCleared);
}

std::vector<Journal::Candidate> Journal::files_with_postings() {
  std::vector<Candidate> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const int n = number_of(it->path().filename().string());
    if (n == 0) continue;
    std::error_code size_ec;
    if (fs::file_size(it->path(), size_ec) == 0 || size_ec) continue;
    files.push_back({n, it->path()});
  }
  std::sort(files.begin(), files.end(), [](const Candidate& a, const Candidate& b) { return a.number < b.number; });
  // What a power cut took back from the map, or a journal of an earlier
  // version: the quick looks see them from now on.
  for (const Candidate& f : files) {
    if (f.number == number_ && fd_ >= 0) continue;
    try {
      mark(f.number, true);
    } catch (const DbError&) {
    }
  }
  return files;
}

std::vector<Journal::Candidate> Journal::marked_files() {
  std::vector<Candidate> files;
  if (map_fd_ < 0) {
    const fs::path path = folder_ / std::string(kMapName);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return files;  // no posting yet (the login's look makes it)
    map_fd_ = fd;
  }
  char map[kMapSize];
  const ssize_t got = ::pread(map_fd_, map, sizeof map, 0);
  for (ssize_t n = 1; n < got; ++n) {
    if (map[n] != '1') continue;
    const int number = static_cast<int>(n);
    if (number == number_ && fd_ >= 0) continue;  // this station's own, between its postings empty
    files.push_back({number, folder_ / (std::to_string(number) + std::string(kExtension))});
  }
  return files;
}

int Journal::finish_left(const WaitPolicy& wait, bool every_file) {
  if (!placed() || finishing_) return 0;
  forget_finished_handovers();
  int finished = 0;
  for (const Candidate& f : every_file ? files_with_postings() : marked_files()) {
    if (f.number == number_ && fd_ >= 0) {
      finished += finish_file(fd_, f, wait) == Finish::Finished;
      continue;
    }
    const int fd = ::open(f.path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    // Else a station writes it now.
    if (lock_byte(fd, kOwnerByte)) finished += finish_file(fd, f, wait) == Finish::Finished;
    ::close(fd);
  }
  return finished;
}

std::optional<Journal::Parsed> Journal::read_posting(const Candidate& file, bool left_only) {
  const bool own = file.number == number_ && fd_ >= 0;
  if (own && left_only) return std::nullopt;  // this station's own is never left while it runs
  int fd = fd_;
  if (!own) {
    // Kept open: every lock of this station may look at it again.
    auto [it, fresh] = peek_fds_.try_emplace(file.number, -1);
    if (it->second < 0) it->second = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    fd = it->second;
  }
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  // A posting its station is writing now is no posting left: not even
  // read (an import's may be large).
  if (!left_only || !byte_held_elsewhere(fd, kOwnerByte)) text = read_all(fd);
  // One being written reads as no posting (its checksum).
  if (!text || text->empty()) return std::nullopt;
  return Parsed::from(*text, base_);
}

std::string Journal::left_posting_at(const fs::path& table, std::uint32_t recno) {
  if (!placed() || finishing_) return {};
  const std::vector<Candidate> files = marked_files();
  if (files.empty()) return {};
  const fs::path want = normal(table);
  for (const Candidate& f : files) {
    const std::optional<Parsed> p = read_posting(f, true);
    if (p && p->comes_between(want, recno)) return p->description(f.path);
  }
  return {};
}

bool Journal::waits_on(const fs::path& table, const std::function<bool(std::string_view record)>& appends) {
  if (!placed()) return false;
  const fs::path want = normal(table);
  for (const Candidate& f : files_with_postings()) {
    const std::optional<Parsed> p = read_posting(f);
    if (!p) continue;
    for (std::size_t t = 0; t < p->tables.size(); ++t) {
      if (normal(p->tables[t].path) != want) continue;
      if (!appends) return true;
      for (const Parsed::Op& op : p->ops)
        if (op.append && op.table == t && appends(op.record)) return true;
    }
  }
  return false;
}

void Journal::waiting_appends(const fs::path& table, const std::function<void(std::string_view record)>& record) {
  if (!placed()) return;
  const std::vector<Candidate> files = marked_files();
  if (files.empty()) return;
  const fs::path want = normal(table);
  for (const Candidate& f : files) {
    const std::optional<Parsed> p = read_posting(f);
    if (!p) continue;
    for (std::size_t t = 0; t < p->tables.size(); ++t) {
      if (normal(p->tables[t].path) != want) continue;
      for (const Parsed::Op& op : p->ops)
        if (op.append && op.table == t) record(op.record);
    }
  }
}

Journal::Finish Journal::finish_file(int fd, const Candidate& file, const WaitPolicy& wait) {
  finishing_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{finishing_};
  auto unmark = [&] {
    try {
      mark(file.number, false);
    } catch (const DbError&) {
    }
  };
  const std::string name = file.path.filename().string();
  const std::optional<std::string> text = read_all(fd);
  if (!text) return Finish::Left;
  if (text->empty()) {
    unmark();
    return Finish::Empty;
  }
  const std::optional<Parsed> p = Parsed::from(*text, base_);
  if (!p) {
    // Cut short while it was written: its station wrote no table after it.
    (void)::ftruncate(fd, 0);
    unmark();
    return Finish::Empty;
  }
  std::string why;
  bool done = false;
  try {
    done = redo(*p, fd, wait, &why);
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!done) {
    // Waiting only for this station's own exclusive open: no one else
    // blocks it, and the look after that open finishes it.
    if (why.empty()) return Finish::Left;
    // Said once while it waits for the same thing: every open looks again.
    std::string line = "posting of journal " + name + " not finished yet (" + p->description(file.path) + "): " + why;
    std::string& said = waiting_[name];
    if (said != line) log(line);
    said = std::move(line);
    return Finish::Left;
  }
  waiting_.erase(name);
  // Whose it was, asked before it is emptied (a running station that
  // handed it over lets it go once it is empty).
  const bool running = byte_held_elsewhere(fd, kRunningByte) || handed_.count(file.number) > 0;
  if (::ftruncate(fd, 0) != 0) {
    log(errno_text("cannot empty the journal", file.path));
    return Finish::Left;
  }
  unmark();
  std::string line = running ? "posting of a running station, whose write was refused," : "posting of a stopped station";
  line += " finished from journal " + name + ": " + p->description(file.path);
  log(line);
  return Finish::Finished;
}

bool Journal::open_exclusively_here(const fs::path& table) {
  const fs::path want = normal(table);
  for (int n = 1; n <= WorkAreas::kMaxAreas; ++n) {
    const WorkArea& a = areas_.area(n);
    if (a.used() && a.exclusive() && normal(a.table_path()) == want) return true;
  }
  return false;
}

bool Journal::redo(const Parsed& p, int fd, const WaitPolicy& wait, std::string* why) {
  // The tables in areas of their own, with every index the posting kept
  // current; a missing index is built again by its next user, one a
  // stopped write left half updated is built again on the spot.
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
    return redo_ops(p, fd, tables, wait, why);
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

bool Journal::redo_ops(const Parsed& p, int fd, std::vector<std::unique_ptr<WorkArea>>& tables,
                       const WaitPolicy& wait, std::string* why) {
  struct stat info {};
  Notes notes(fd, ::fstat(fd, &info) == 0 ? info.st_size : 0);
  // Where the search for a table's appends not noted goes on: after the
  // count it had when the intent was made, then after the last one found.
  std::map<std::size_t, std::uint32_t> next_candidate;
  for (std::size_t i = 0; i < p.ops.size();) {
    const Parsed::Op& op = p.ops[i];
    WorkArea& a = *tables[op.table];
    if (op.append) {
      std::size_t end = i + 1;
      while (end < p.ops.size() && p.ops[end].append && p.ops[end].table == op.table) ++end;
      auto [it, fresh] = next_candidate.try_emplace(op.table, op.recno + 1);
      std::uint32_t& cursor = it->second;
      // Which of the run are there: noted, or found by their bytes; one
      // found makes those before it there too (they went in before it, or
      // with it), however they have been changed since.
      std::vector<bool> there(end - i, false);
      for (std::size_t k = i; k < end; ++k) {
        if (const auto d = p.done.find(k); d != p.done.end()) {
          there[k - i] = true;
          cursor = std::max(cursor, d->second + 1);
        }
      }
      for (std::size_t k = i; k < end; ++k) {
        if (there[k - i]) continue;
        const std::string& record = p.ops[k].record;
        if (record.size() != a.file()->record_length())
          throw DbError(a.table_name() + ": journal record of another layout");
        const std::uint32_t last = a.lastrec();
        for (std::uint32_t r = cursor; r <= last; ++r) {
          a.go_to(r);
          if (a.raw_record() != record) continue;
          for (std::size_t before = i; before <= k; ++before) there[before - i] = true;
          cursor = r + 1;
          break;
        }
      }
      std::vector<std::string_view> missing;
      std::vector<std::size_t> missing_ops;
      for (std::size_t k = i; k < end; ++k) {
        if (there[k - i]) continue;
        missing.push_back(p.ops[k].record);
        missing_ops.push_back(k);
      }
      if (!missing.empty()) {
        const std::vector<std::uint32_t> at = append_run(a, missing);
        for (std::size_t m = 0; m < at.size(); ++m) notes.add(missing_ops[m], at[m]);
        notes.write();
        cursor = a.lastrec() + 1;
      }
      i = end;
      continue;
    }
    const std::size_t index = i++;
    if (p.done.count(index) > 0) continue;  // made, whatever it holds now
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
    notes.add(index, op.recno);
    notes.write();
  }
  for (auto& a : tables) a->sync_written();
  return true;
}

}  // namespace pelora::db
