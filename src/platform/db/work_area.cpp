#include "platform/db/work_area.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <type_traits>

#include "platform/db/condition.h"
#include "platform/db/field_codec.h"
#include "platform/db/file_mode.h"
#include "platform/db/key_expr.h"
#include "platform/db/journal.h"
#include "platform/db/work_areas.h"
#include "platform/db/write_behind.h"
#include "platform/text/strings.h"

namespace pelora::db {

namespace fs = std::filesystem;

// An attached index: its file, a cursor for the area's moves and the key.
struct WorkArea::Index {
  fs::path path;
  std::unique_ptr<NtxIndex> ntx;
  std::unique_ptr<NtxCursor> cursor;
  std::unique_ptr<KeyExpr> key;
  // The cursor stands on the area's current record (so a skip can go on
  // from it without finding it first).
  bool synced = false;
  std::string old_key, new_key;  // scratch for commits
};

namespace {

// Passes over the whole table read this much with one system call.
constexpr std::size_t kBlockBytes = 1u << 20;
// A pass in record order asks for the record this many ahead.
constexpr std::uint32_t kPrefetchAhead = 1;
// An index build asks for the key bytes of the record this many ahead.
constexpr std::uint32_t kKeyPrefetchAhead = 8;

// Thrown by check_index() after an index was reopened or rebuilt in the
// middle of a move; guarded() catches it and starts the move again.
struct RetryMove {};

std::string describe(const WorkArea& a) {
  return a.used() ? a.table_name() : "work area " + std::to_string(a.number());
}

// Closes the index updates of a commit: those that took every key end
// theirs, the broken ones stay marked for their rebuild.
template <class Ix>
void end_updates(const std::vector<Ix*>& touched, const std::vector<Ix*>& broken) {
  for (Ix* ix : touched) {
    if (std::find(broken.begin(), broken.end(), ix) != broken.end())
      ix->ntx->abandon_update();
    else
      ix->ntx->end_update();
  }
}

// The table's write lock for the span of one commit's index updates, when
// the commit needs it at all.
struct WriteHold {
  TableLocks& l;
  bool needed;
  bool held = false;
  void take() {
    if (needed && !held) l.lock_write();
    held = needed;
  }
  void release() {
    if (held) l.unlock_write();
    held = false;
  }
  ~WriteHold() { release(); }
};

// Runs task(0) .. task(n - 1), each once, on worker threads (at most one
// per core) while this thread runs `here` and then takes tasks as well.
// Returns once every task has ended; a task that throws does not stop the
// others, and the first exception is thrown then. The tasks must not touch
// what belongs to this thread (work areas, the evaluator).
void run_parallel(std::size_t n, const std::function<void(std::size_t)>& task,
                  const std::function<void()>& here = {}) {
  std::atomic<std::size_t> next{0};
  std::mutex m;
  std::exception_ptr first;
  auto guard = [&](auto&& fn) {
    try {
      fn();
    } catch (...) {
      std::lock_guard<std::mutex> g(m);
      if (!first) first = std::current_exception();
    }
  };
  auto take = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < n;) guard([&] { task(k); });
  };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // This thread is one of the hands unless it has `here` to do first.
  const std::size_t workers = here ? std::min(n, cores - 1) : std::min(n, cores) - (n > 0 ? 1 : 0);
  std::vector<std::thread> threads;
  try {
    for (std::size_t i = 0; i < workers; ++i) threads.emplace_back(take);
  } catch (const std::system_error&) {
    // No more threads to be had: this one does what is left.
  }
  if (here) guard(here);
  take();
  for (std::thread& t : threads) t.join();
  if (first) std::rethrow_exception(first);
}

// Maps the pages of [p, p + n) of a file view into the page table in one
// call, for a pass about to read them all (a fault per page costs several
// times more on a virtual machine). Only advice: an older kernel faults.
void populate_view(const char* p, std::size_t n) {
#ifdef MADV_POPULATE_READ
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(p) & ~(page - 1);
  ::madvise(reinterpret_cast<void*>(from), reinterpret_cast<std::uintptr_t>(p) + n - from, MADV_POPULATE_READ);
#else
  (void)p;
  (void)n;
#endif
}

}  // namespace

WorkArea::WorkArea(WorkAreas& owner, int number) : owner_(owner), number_(number) {}

WorkArea::~WorkArea() {
  try {
    close();
  } catch (...) {
    // A destructor must not throw; the owner closes areas explicitly first.
  }
}

// ---- The open table --------------------------------------------------------

std::string WorkArea::table_name() const { return file_ ? file_->name() : std::string(); }

fs::path WorkArea::table_path() const { return file_ ? file_->path() : fs::path(); }

bool WorkArea::exclusive() const { return file_ && file_->exclusive(); }

OpenResult WorkArea::open(const fs::path& path, OpenMode mode, std::string alias) {
  close();
  std::unique_ptr<DbfFile> f;
  OpenResult r = DbfFile::open(path, mode, &f, &owner_.views());
  if (!r) {
    r.file = path.filename().string();
    return r;
  }
  file_ = std::move(f);
  alias_ = field_name_key(alias.empty() ? path.stem().string() : alias);
  table_id_ = owner_.next_table_id();
  buf_ = file_->blank_record();
  orig_ = buf_;
  go_top();
  return r;
}

void WorkArea::close() {
  if (!file_) return;
  struct Reset {
    WorkArea& a;
    ~Reset() {
      a.indexes_.clear();
      a.order_ = 0;
      a.filter_.reset();
      a.filter_text_.clear();
      a.locate_.reset();
      a.file_.reset();  // closing the descriptor drops its locks
      a.alias_.clear();
      a.table_id_ = 0;
      a.recno_ = 0;
      a.loaded_ = false;
      a.dirty_ = false;
      a.pending_append_ = false;
      a.bulk_ = a.batch_open_ = false;
      a.batch_broken_.clear();
      a.eof_ = a.bof_ = true;
      a.found_ = false;
    }
  } reset{*this};
  settle();
  // A durable commit after the close still covers what was written here.
  for (auto& ix : indexes_)
    if (ix->ntx && ix->ntx->unsynced()) owner_.note_unsynced(ix->path, ix->ntx->folder_unsynced());
  if (file_->unsynced() || file_->folder_unsynced())
    owner_.note_unsynced(file_->path(), file_->folder_unsynced());
}

void WorkArea::require_open(const char* what) const {
  if (!file_) throw DbError(std::string(what) + ": no table open in work area " +
                            std::to_string(number_));
}

// ---- Structure ---------------------------------------------------------------

const std::vector<FieldDesc>& WorkArea::fields() const {
  require_open("fields");
  return file_->fields();
}

int WorkArea::field_count() const { return file_ ? static_cast<int>(file_->fields().size()) : 0; }

int WorkArea::field_index(std::string_view name) const {
  if (!file_) return -1;
  name = text::rtrim(text::ltrim(name));
  // No field name is longer (the header check refuses such a file).
  if (name.size() > kMaxFieldNameLength) return -1;
  char key[kMaxFieldNameLength];
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    key[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return file_->field_position(std::string_view(key, name.size()));
}

FieldRef WorkArea::field(std::string_view name) const {
  require_open("field");
  int i = field_index(name);
  if (i < 0) throw DbError(table_name() + ": no field " + std::string(name));
  return FieldRef(i, table_id_);
}

FieldRef WorkArea::field(int index) const {
  require_open("field");
  if (index < 0 || index >= field_count())
    throw DbError(table_name() + ": no field number " + std::to_string(index + 1));
  return FieldRef(index, table_id_);
}

FieldRef WorkArea::field(std::string_view name, int position) const {
  require_open("field");
  const std::vector<FieldDesc>& fs = file_->fields();
  if (position >= 0 && static_cast<std::size_t>(position) < fs.size() &&
      fs[static_cast<std::size_t>(position)].name == name)
    return FieldRef(position, table_id_);
  return field(name);
}

const FieldDesc& WorkArea::field_desc(const FieldRef& f) const {
  check_ref(f);
  return file_->fields()[static_cast<std::size_t>(f.index_)];
}

void WorkArea::check_ref(const FieldRef& f) const {
  if (!file_ || f.table_id_ != table_id_ || f.index_ < 0)
    throw DbError(describe(*this) + ": field handle of another table");
}

// ---- Record buffer -------------------------------------------------------------

void WorkArea::load(std::uint32_t recno) {
  if (recno > file_->record_count()) file_->refresh_count();
  file_->read_record(recno, buf_.data());
  loaded_ = true;
}

void WorkArea::ensure_loaded() {
  if (!loaded_) load(recno_);
}

const char* WorkArea::eval_record() {
  if (override_ != nullptr) return override_;
  if (!file_) return nullptr;
  ensure_loaded();
  return buf_.data();
}

void WorkArea::start_move() {
  // The record an append leaves joins the batch; any other move reads the
  // table as written.
  if (appending_) commit();
  else settle();
  // Nothing holds a record pointer between navigation calls.
  file_->release_retired();
  found_ = false;
  for (auto& ix : indexes_) {
    if (ix->ntx->stale()) {
      NtxStatus st = ix->ntx->reopen();
      if (!st) check_index(*ix, st);
    }
  }
}

void WorkArea::set_position(std::uint32_t recno) {
  recno_ = recno;
  loaded_ = false;
  eof_ = false;
  bof_ = false;
}

void WorkArea::set_eof() {
  recno_ = file_->record_count() + 1;
  std::memcpy(buf_.data(), file_->blank_record().data(), buf_.size());
  loaded_ = true;
  eof_ = true;
  for (auto& ix : indexes_) ix->synced = false;
}

const char* WorkArea::record_in_place() {
  // Conditions read the record where it lies in the file; only a record
  // that is then looked at is copied into the buffer. A buffer already
  // loaded (perhaps with changes not yet written) is what the area holds.
  if (loaded_) return buf_.data();
  const char* rec = file_->record_at(recno_);
  // One another station appended after this one last read the count (an
  // index names it already): the count is read again, as a load does.
  if (rec == nullptr && recno_ > file_->record_count()) {
    file_->refresh_count();
    rec = file_->record_at(recno_);
  }
  return rec != nullptr ? rec : file_->blank_record().data();
}

bool WorkArea::visible_now() {
  if (!filter_) return true;
  return filter_->holds(record_in_place());
}

bool WorkArea::passes_filter(const char* record) { return !filter_ || filter_->holds(record); }

template <class F>
void WorkArea::for_blocks(std::uint32_t count, F&& fn) {
  std::size_t len = file_->record_length();
  auto per_block = static_cast<std::uint32_t>(std::max<std::size_t>(1, kBlockBytes / len));
  std::vector<char> block(per_block * len);
  for (std::uint32_t first = 1; first <= count;) {
    std::uint32_t got = file_->read_records(first, std::min(per_block, count - first + 1), block.data());
    if (got == 0) return;
    for (std::uint32_t i = 0; i < got; ++i) {
      if constexpr (std::is_same_v<decltype(fn(block.data(), first)), bool>) {
        if (!fn(block.data() + i * len, first + i)) return;
      } else {
        fn(block.data() + i * len, first + i);
      }
    }
    first += got;
  }
}

bool WorkArea::visible() {
  if (!file_ || eof_) return false;
  return visible_now();
}

// ---- Position -----------------------------------------------------------------

std::uint32_t WorkArea::lastrec() {
  require_open("LASTREC");
  // Records collected by bulk appends count already, as they do once written.
  std::uint32_t n = file_->refresh_count() + file_->staged_count();
  // A new record not yet committed counts already, as it does once it is.
  return pending_append_ ? std::max(n, recno_) : n;
}

bool WorkArea::natural_forward(std::uint32_t from) {
  bool refreshed = false;
  for (std::uint32_t r = from;; ++r) {
    if (r > file_->record_count()) {
      // At the end: another station may have appended since we looked.
      if (refreshed) return false;
      file_->refresh_count();
      refreshed = true;
      if (r > file_->record_count()) return false;
    }
    // A filter tests record after record: its fields are asked for ahead.
    if (filter_)
      if (const char* ahead = file_->record_at(r + kPrefetchAhead)) filter_->prefetch(ahead);
    set_position(r);
    if (visible_now()) return true;
  }
}

bool WorkArea::natural_backward(std::uint32_t from) {
  for (std::uint32_t r = std::min(from, file_->record_count()); r >= 1; --r) {
    set_position(r);
    if (visible_now()) return true;
  }
  return false;
}

bool WorkArea::index_forward(Index& ix, bool include_current) {
  if (!include_current) check_index(ix, ix.cursor->next());
  while (!ix.cursor->eof()) {
    set_position(ix.cursor->recno());
    if (visible_now()) {
      ix.synced = true;
      return true;
    }
    check_index(ix, ix.cursor->next());
  }
  return false;
}

bool WorkArea::index_backward(Index& ix, bool include_current) {
  if (!include_current) {
    check_index(ix, ix.cursor->prev());
    if (ix.cursor->bof()) return false;
  }
  for (;;) {
    if (ix.cursor->eof()) return false;
    set_position(ix.cursor->recno());
    if (visible_now()) {
      ix.synced = true;
      return true;
    }
    check_index(ix, ix.cursor->prev());
    if (ix.cursor->bof()) return false;
  }
}

void WorkArea::go_top() {
  require_open("GO TOP");
  return guarded([&] {
    start_move();
    bool any;
    if (order_ == 0) {
      any = natural_forward(1);
    } else {
      Index& ix = *indexes_[static_cast<std::size_t>(order_ - 1)];
      check_index(ix, ix.cursor->first());
      any = index_forward(ix, true);
    }
    if (!any) {
      set_eof();
      bof_ = true;
    }
  });
}

void WorkArea::go_bottom() {
  require_open("GO BOTTOM");
  return guarded([&] {
    start_move();
    bool any;
    if (order_ == 0) {
      file_->refresh_count();
      any = natural_backward(file_->record_count());
    } else {
      Index& ix = *indexes_[static_cast<std::size_t>(order_ - 1)];
      check_index(ix, ix.cursor->last());
      any = index_backward(ix, true);
    }
    if (!any) {
      set_eof();
      bof_ = true;
    }
  });
}

void WorkArea::go_to(std::uint32_t recno) {
  require_open("GOTO");
  start_move();
  for (auto& ix : indexes_) ix->synced = false;
  if (recno == 0 || recno > file_->record_count()) {
    if (recno != 0) file_->refresh_count();
    if (recno == 0 || recno > file_->record_count()) {
      set_eof();
      return;
    }
  }
  set_position(recno);
}

void WorkArea::skip(std::int64_t n) {
  require_open("SKIP");
  return guarded([&] {
    start_move();
    if (n == 0) {
      // Re-reads the current record.
      if (!eof_) loaded_ = false;
      return;
    }
    if (order_ == 0) {
      skip_natural(n);
    } else {
      skip_index(*indexes_[static_cast<std::size_t>(order_ - 1)], n);
    }
  });
}

void WorkArea::skip_natural(std::int64_t n) {
  if (n > 0) {
    if (eof_) return;
    for (std::int64_t i = 0; i < n; ++i) {
      if (!natural_forward(recno_ + 1)) {
        set_eof();
        return;
      }
    }
    return;
  }
  std::uint32_t from = eof_ ? file_->refresh_count() : recno_ - 1;
  for (std::int64_t i = 0; i < -n; ++i) {
    if (from == 0 || !natural_backward(from)) {
      // Before the first visible record: stay on it, BOF set.
      if (natural_forward(1)) {
        bof_ = true;
      } else {
        set_eof();
        bof_ = true;
      }
      return;
    }
    from = recno_ - 1;
  }
}

void WorkArea::sync_cursor(Index& ix) {
  if (ix.synced && !ix.cursor->eof() && ix.cursor->recno() == recno_) return;
  ensure_loaded();
  std::string key;
  ix.key->compute(buf_.data(), key);
  check_index(ix, ix.cursor->seek(key, recno_));
  ix.synced = ix.cursor->found();
}

void WorkArea::skip_index(Index& ix, std::int64_t n) {
  if (n > 0) {
    if (eof_) return;
    sync_cursor(ix);
    // A record missing from the index (broken index) goes on at the next
    // greater key rather than skipping it.
    bool include = !ix.synced;
    for (std::int64_t i = 0; i < n; ++i) {
      if (!index_forward(ix, include && i == 0)) {
        set_eof();
        return;
      }
    }
    return;
  }
  bool ok;
  if (eof_) {
    check_index(ix, ix.cursor->last());
    ok = index_backward(ix, true);
  } else {
    sync_cursor(ix);
    ok = index_backward(ix, false);
  }
  for (std::int64_t i = 1; ok && i < -n; ++i) ok = index_backward(ix, false);
  if (!ok) {
    check_index(ix, ix.cursor->first());
    if (index_forward(ix, true)) {
      bof_ = true;
    } else {
      set_eof();
      bof_ = true;
    }
  }
}

bool WorkArea::seek(std::string_view key, SeekMode mode) {
  return seek(expr::Value(key), mode);
}

bool WorkArea::seek(const expr::Value& key, SeekMode mode) {
  require_open("SEEK");
  if (order_ == 0) throw DbError(table_name() + ": seek without an index order");
  return guarded([&] {
    start_move();
    Index& ix = *indexes_[static_cast<std::size_t>(order_ - 1)];
    std::string want = ix.key->seek_text(key);
    check_index(ix, ix.cursor->seek(want));
    bool landed = index_forward(ix, true);
    if (!landed) {
      set_eof();
      found_ = false;
      return false;
    }
    std::string_view k = ix.cursor->key();
    found_ = k.size() >= want.size() && k.substr(0, want.size()) == want;
    if (!found_ && mode == SeekMode::Exact) set_eof();
    return found_;
  });
}

// ---- Reading --------------------------------------------------------------------

std::string_view WorkArea::text(const FieldRef& f) {
  check_ref(f);
  const FieldDesc& d = file_->fields()[static_cast<std::size_t>(f.index_)];
  return {eval_record() + d.offset, static_cast<std::size_t>(d.width)};
}

double WorkArea::num(const FieldRef& f) { return parse_number(text(f)); }

text::Date WorkArea::date(const FieldRef& f) { return parse_date(text(f)); }

bool WorkArea::logical(const FieldRef& f) { return parse_logical(text(f)); }

expr::Value WorkArea::get(const FieldRef& f) {
  std::string_view raw = text(f);
  switch (file_->fields()[static_cast<std::size_t>(f.index_)].type) {
    case FieldType::Character: return expr::Value(raw);
    case FieldType::Numeric: return expr::Value(parse_number(raw));
    case FieldType::Date: return expr::Value(parse_date(raw));
    case FieldType::Logical: return expr::Value(parse_logical(raw));
  }
  return {};
}

std::string_view WorkArea::raw_record() {
  require_open("record");
  return {eval_record(), buf_.size()};
}

bool WorkArea::deleted() {
  if (!file_) return false;
  return eval_record()[0] == kDeletedMark;
}

// ---- Writing --------------------------------------------------------------------

void WorkArea::require_write_lock(const char* what) {
  if (pending_append_) return;
  const TableLocks& l = file_->locks();
  if (l.exclusive() || l.file_locked() || l.record_locked(recno_)) return;
  // Another station may hold this record; its commit would overwrite ours
  // (or ours its), so a shared table is written only under a lock.
  throw DbError(table_name() + ": " + what + " record " + std::to_string(recno_) +
                " without its lock (lock the record or the file first)");
}

char* WorkArea::writable(const FieldRef& f) {
  check_ref(f);
  if (eof_) throw DbError(table_name() + ": no current record to write (end of table)");
  require_write_lock("cannot write");
  ensure_loaded();
  if (!dirty_) {
    orig_ = buf_;
    dirty_ = true;
  }
  return buf_.data() + file_->fields()[static_cast<std::size_t>(f.index_)].offset;
}

void WorkArea::set_text(const FieldRef& f, std::string_view value) {
  char* p = writable(f);
  const FieldDesc& d = file_->fields()[static_cast<std::size_t>(f.index_)];
  switch (d.type) {
    case FieldType::Character: format_text(value, p, d.width); break;
    default:
      throw DbError(table_name() + ": field " + d.name + " is not a text field");
  }
}

void WorkArea::set_num(const FieldRef& f, double value) {
  char* p = writable(f);
  const FieldDesc& d = file_->fields()[static_cast<std::size_t>(f.index_)];
  if (d.type != FieldType::Numeric)
    throw DbError(table_name() + ": field " + d.name + " is not a numeric field");
  format_number(value, p, d.width, d.decimals);
}

void WorkArea::set_date(const FieldRef& f, text::Date value) {
  char* p = writable(f);
  const FieldDesc& d = file_->fields()[static_cast<std::size_t>(f.index_)];
  if (d.type != FieldType::Date)
    throw DbError(table_name() + ": field " + d.name + " is not a date field");
  format_date(value, p);
}

void WorkArea::set_logical(const FieldRef& f, bool value) {
  char* p = writable(f);
  const FieldDesc& d = file_->fields()[static_cast<std::size_t>(f.index_)];
  if (d.type != FieldType::Logical)
    throw DbError(table_name() + ": field " + d.name + " is not a logical field");
  format_logical(value, p);
}

void WorkArea::put(const FieldRef& f, const expr::Value& v) {
  const FieldDesc& d = field_desc(f);
  auto mismatch = [&] {
    throw DbError(table_name() + ": field " + d.name + ": a " +
                  std::string(expr::type_name(v.type())) + " does not fit");
  };
  switch (v.type()) {
    case expr::Type::Nil: {
      char* p = writable(f);
      std::memset(p, ' ', static_cast<std::size_t>(d.width));
      return;
    }
    case expr::Type::Text:
      switch (d.type) {
        case FieldType::Character: set_text(f, v.text()); return;
        case FieldType::Numeric: set_num(f, parse_number(v.text())); return;
        case FieldType::Date: {
          std::string_view t = text::alltrim(v.text());
          // The raw editor shows dates as dd.mm.yy; dtos form is taken too.
          bool dtos = t.size() == 8 && t.find('.') == std::string_view::npos;
          set_date(f, dtos ? text::from_dtos(t) : text::from_ctod(t));
          return;
        }
        case FieldType::Logical: {
          std::string_view t = text::alltrim(v.text());
          char c = t.empty() ? 'F' : t[0];
          set_logical(f, c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == 'J' || c == 'j');
          return;
        }
      }
      return;
    case expr::Type::Number:
      if (d.type != FieldType::Numeric) mismatch();
      set_num(f, v.number());
      return;
    case expr::Type::Date:
      if (d.type != FieldType::Date) mismatch();
      set_date(f, v.date());
      return;
    case expr::Type::Logical:
      if (d.type != FieldType::Logical) mismatch();
      set_logical(f, v.logical());
      return;
  }
}

void WorkArea::require_no_posting_left() {
  // A posting still to be finished names its records by number: moving
  // them now would make it write other records.
  if (owner_.journal().waits_on(file_->path()))
    throw TableInUse(table_name() + ": a posting of a stopped station is not finished yet (its locks are in use)");
}

void WorkArea::set_raw(const FieldRef& f, std::string_view bytes) {
  const FieldDesc& d = field_desc(f);
  if (bytes.size() != static_cast<std::size_t>(d.width))
    throw DbError(table_name() + ": field " + d.name + ": a value of the wrong width");
  std::memcpy(writable(f), bytes.data(), bytes.size());
}

void WorkArea::delete_record() {
  require_open("DELETE");
  if (eof_) return;
  require_write_lock("cannot delete");
  ensure_loaded();
  if (buf_[0] == kDeletedMark) return;
  if (!dirty_) {
    orig_ = buf_;
    dirty_ = true;
  }
  buf_[0] = kDeletedMark;
}

void WorkArea::recall() {
  require_open("RECALL");
  if (eof_) return;
  require_write_lock("cannot recall");
  ensure_loaded();
  if (buf_[0] != kDeletedMark) return;
  if (!dirty_) {
    orig_ = buf_;
    dirty_ = true;
  }
  buf_[0] = kActiveMark;
}

bool WorkArea::append_blank() {
  require_open("APPEND");
  return append_record({file_->blank_record().data(), file_->blank_record().size()}, true);
}

bool WorkArea::append_record(std::string_view raw, bool keep_lock) {
  require_open("APPEND");
  if (raw.size() != buf_.size())
    throw DbError(table_name() + ": appended record has the wrong length");
  {
    // The previous record joins the batch; nothing else writes it.
    appending_ = true;
    struct Reset {
      bool& b;
      ~Reset() { b = false; }
    } reset{appending_};
    start_move();
  }
  // The record reaches the file only at its commit, whole: a station
  // stopped before that leaves nothing behind. Its number is the one it
  // will most likely get; the commit makes it final.
  if (file_->locks().file_locked_elsewhere()) return false;
  std::uint32_t next = file_->refresh_count() + file_->staged_count() + 1;
  std::memcpy(buf_.data(), raw.data(), buf_.size());
  recno_ = next;
  loaded_ = true;
  eof_ = bof_ = false;
  pending_append_ = true;
  dirty_ = false;
  for (auto& ix : indexes_) ix->synced = false;
  if (!keep_lock) {
    commit();
    if (!file_->locks().file_locked()) file_->locks().unlock_record(recno_);
  }
  return true;
}

std::string WorkArea::record_from(WorkArea& src) {
  require_open("APPEND");
  src.require_open("APPEND");
  std::string rec(file_->blank_record().begin(), file_->blank_record().end());
  const char* s = src.eval_record();
  rec[0] = s[0] == kDeletedMark ? kDeletedMark : kActiveMark;
  const std::vector<FieldDesc>& src_fields = src.fields();
  for (std::size_t i = 0; i < file_->fields().size(); ++i) {
    const FieldDesc& d = file_->fields()[i];
    // Copies of one structure (work tables, packages) have every field in
    // the same place: looked up by name only where they differ.
    const int si = i < src_fields.size() && src_fields[i].name == d.name ? static_cast<int>(i)
                                                                         : src.field_index(d.name);
    if (si < 0) continue;
    const FieldDesc& sd = src.fields()[static_cast<std::size_t>(si)];
    if (sd.type != d.type) continue;
    char* out = rec.data() + d.offset;
    std::string_view in(s + sd.offset, static_cast<std::size_t>(sd.width));
    if (d.type == FieldType::Numeric && (sd.width != d.width || sd.decimals != d.decimals))
      format_number(parse_number(in), out, d.width, d.decimals);
    else
      format_text(in, out, d.width);
  }
  return rec;
}

bool WorkArea::append_from_record(WorkArea& src) { return append_record(record_from(src), true); }

void WorkArea::commit() { commit_record(false); }

bool WorkArea::commit_record(bool then_unlock) {
  if (!file_) return false;
  // A change of a written record (perhaps one of the batch) goes after it.
  if (batch_open_ && dirty_ && !pending_append_) write_appends();
  // Writes that put back what was there change nothing: passes that set
  // every line right then write only the lines that were wrong.
  if (dirty_ && !pending_append_ && buf_ == orig_) dirty_ = false;
  if (!dirty_ && !pending_append_) return false;
  if (bulk_ && pending_append_) {
    commit_to_batch();
    return false;
  }
  // The indexes whose keys change: all of them for a new record.
  std::vector<Index*> touched;
  for (auto& ixp : indexes_) {
    Index& ix = *ixp;
    ix.key->compute(buf_.data(), ix.new_key);
    if (!pending_append_) {
      ix.key->compute(orig_.data(), ix.old_key);
      if (ix.old_key == ix.new_key) continue;
    }
    ix.synced = false;
    touched.push_back(&ix);
  }
  // The table's write lock, held from the first index mark to the last key,
  // covers the updates of all its indexes (they take no lock of their own)
  // and the append: one lock for the commit. Released before a rebuild,
  // which reads the whole table. A change that moves no key needs none,
  // and neither does an append under this open's file lock (no other open
  // can append then).
  WriteHold hold{file_->locks(), !touched.empty() || (pending_append_ && !file_->locks().file_locked())};
  auto end_all = [&] {
    for (Index* ix : touched) ix->ntx->end_update();
  };
  auto refuse_append = [&] {
    // Dropped whole: nothing is left to write at the next commit or close.
    pending_append_ = false;
    dirty_ = false;
    set_eof();
    throw DbError(table_name() + ": the new record was not added: another station holds the file lock");
  };
  // An append begun before another station took the file lock is refused
  // then; it must not wait for the write lock, which that station may keep
  // until it gives up the file lock (see TableLocks).
  if (pending_append_ && hold.needed) {
    if (!file_->locks().lock_write_unless_file_locked()) refuse_append();
    hold.held = true;
  }
  // 1. Open an update on each index; this marks them on disk before the
  //    table changes.
  begin_updates(touched, [&] { hold.take(); }, [&] { hold.release(); });
  crash_point(CrashPoint::IndexesMarked);
  // 2. The record. Should this fail, no index has changed: the updates are
  //    closed unchanged and the commit can be tried again as a whole.
  //    An append under the file lock (no other open appends then) hands
  //    its write to a thread of its own and waits for it once its keys are
  //    in: the marks cover both, so what a stop leaves is the same.
  const std::uint32_t provisional = recno_;
  const bool overlapped = pending_append_ && !touched.empty() && crash_hook_ == nullptr &&
                          file_->appends_alone() && write_behind::available();
  struct Join {
    DbfFile* f;
    ~Join() {
      if (f == nullptr) return;
      try {
        f->finish_append();
      } catch (...) {  // an exception is on its way already
      }
    }
  } join{nullptr};
  try {
    if (overlapped) {
      recno_ = file_->start_append(buf_.data());
      join.f = file_.get();
    } else if (pending_append_) {
      std::uint32_t r = file_->append(buf_.data(), true);
      if (r == 0) {
        // Another station took the file lock since the append was started.
        end_all();
        refuse_append();
      }
      recno_ = r;
    } else {
      file_->write_record(recno_, buf_.data());
    }
  } catch (...) {
    end_all();
    throw;
  }
  crash_point(CrashPoint::RecordWritten);
  // 3. The keys. From here on the commit is done as far as the table goes;
  //    an index that cannot take its change stays marked and is rebuilt.
  const bool appended = pending_append_;
  const bool was_dirty = dirty_;
  dirty_ = false;
  pending_append_ = false;
  std::vector<Index*> broken;
  NtxStatus why;
  for (Index* ix : touched) {
    NtxStatus st = appended ? ix->ntx->insert(ix->new_key, recno_)
                            : ix->ntx->replace(ix->old_key, ix->new_key, recno_);
    // A missing old item (the index lacked it) still gets the new one; a
    // unique index keeps the first record of a key.
    if (st.code() == NtxCode::NotFound || st.code() == NtxCode::Duplicate) st = {};
    if (!st) {
      broken.push_back(ix);
      why = st;
    }
    crash_point(CrashPoint::IndexChanged);
  }
  if (overlapped) {
    join.f = nullptr;
    try {
      file_->finish_append();
    } catch (...) {
      // The record is not in the table: its keys come out again, so that
      // the commit can be tried again as a whole, as when a write fails
      // before the keys. An index that cannot give its key back stays
      // marked and is rebuilt by whoever uses it next.
      std::vector<Index*> stuck = broken;
      for (Index* ix : touched) {
        if (std::find(broken.begin(), broken.end(), ix) != broken.end()) continue;
        const NtxStatus st = ix->ntx->erase(ix->new_key, recno_);
        if (!st && st.code() != NtxCode::NotFound) stuck.push_back(ix);
      }
      end_updates(touched, stuck);
      pending_append_ = true;
      dirty_ = was_dirty;
      recno_ = provisional;
      throw;
    }
  }
  end_updates(touched, broken);
  if (then_unlock && hold.held && broken.empty()) {
    hold.held = false;
    file_->locks().unlock_write_and_all();
    return true;
  }
  hold.release();
  for (Index* ix : broken) rebuild_damaged(*ix, why);
  return false;
}

void WorkArea::write_run(std::uint32_t first, std::uint32_t n, const char* records) {
  require_open("write");
  settle();
  if (n == 0) return;
  const TableLocks& l = file_->locks();
  if (!l.exclusive() && !l.file_locked())
    throw DbError(table_name() + ": a run of records written without the file lock");
  const std::size_t len = file_->record_length();
  if (first == 0 || first > file_->record_count() || n > file_->record_count() - first + 1) file_->refresh_count();
  if (first == 0 || first > file_->record_count() || n > file_->record_count() - first + 1)
    throw DbError(table_name() + ": write to records " + std::to_string(first) + ".." +
                  std::to_string(first + n - 1) + " beyond the table");
  // The keys that change, per index: (record, old key, new key).
  struct Change {
    std::uint32_t recno;
    std::string old_key, new_key;
  };
  std::vector<Index*> touched;
  std::vector<std::vector<Change>> changes;
  if (!indexes_.empty()) {
    std::vector<char> old(std::size_t(n) * len);
    if (file_->read_records(first, n, old.data()) != n)
      throw DbError(table_name() + ": records " + std::to_string(first) + ".." + std::to_string(first + n - 1) +
                    " cannot be read");
    for (auto& ixp : indexes_) {
      Index& ix = *ixp;
      std::vector<Change> c;
      for (std::uint32_t i = 0; i < n; ++i) {
        ix.key->compute(records + i * len, ix.new_key);
        ix.key->compute(old.data() + i * len, ix.old_key);
        if (ix.old_key != ix.new_key) c.push_back({first + i, ix.old_key, ix.new_key});
      }
      if (c.empty()) continue;
      ix.synced = false;
      touched.push_back(&ix);
      changes.push_back(std::move(c));
    }
  }
  WriteHold hold{file_->locks(), !touched.empty()};
  auto end_all = [&] {
    for (Index* ix : touched) ix->ntx->end_update();
  };
  // The steps of a commit: the indexes marked, the records, the keys.
  begin_updates(touched, [&] { hold.take(); }, [&] { hold.release(); });
  crash_point(CrashPoint::IndexesMarked);
  try {
    file_->write_records(first, n, records);
  } catch (...) {
    end_all();
    throw;
  }
  // Whatever was read of the run is out of date now.
  if (recno_ >= first && recno_ - first < n) loaded_ = false;
  crash_point(CrashPoint::RecordWritten);
  std::vector<Index*> broken;
  NtxStatus why;
  for (std::size_t k = 0; k < touched.size(); ++k) {
    Index* ix = touched[k];
    for (const Change& c : changes[k]) {
      NtxStatus st = ix->ntx->replace(c.old_key, c.new_key, c.recno);
      if (st.code() == NtxCode::NotFound || st.code() == NtxCode::Duplicate) st = {};
      if (!st) {
        broken.push_back(ix);
        why = st;
        break;
      }
    }
    crash_point(CrashPoint::IndexChanged);
  }
  end_updates(touched, broken);
  hold.release();
  for (Index* ix : broken) rebuild_damaged(*ix, why);
}

void WorkArea::settle() {
  commit();
  write_appends();
}

void WorkArea::begin_updates(const std::vector<Index*>& touched, const std::function<void()>& take,
                             const std::function<void()>& release) {
  // A replaced file is reopened, a damaged one rebuilt (the table is not
  // written yet, so the rebuild reads its old state).
  for (int attempt = 0;; ++attempt) {
    take();
    Index* failed = nullptr;
    NtxStatus st;
    for (Index* ix : touched) {
      st = ix->ntx->begin_update();
      if (!st) {
        failed = ix;
        break;
      }
    }
    if (!failed) return;
    for (Index* ix : touched) ix->ntx->end_update();
    release();
    if (attempt >= 3) throw DbError(st.message());
    if (st.code() == NtxCode::Stale) {
      if (NtxStatus r = failed->ntx->reopen(); !r) {
        if (!r.needs_rebuild()) throw DbError(r.message());
        rebuild_damaged(*failed, r);
      }
    } else if (st.needs_rebuild()) {
      rebuild_damaged(*failed, st);
    } else {
      throw DbError(st.message());
    }
  }
}

// ---- Bulk appends ------------------------------------------------------------------

void WorkArea::begin_bulk_appends(BulkWrites writes) {
  require_open("bulk appends");
  if (!file_->exclusive() && !file_->locks().file_locked())
    throw DbError(table_name() + ": bulk appends need the file lock or an exclusive open");
  commit();
  bulk_ = true;
  bulk_writes_ = writes;
}

void WorkArea::end_bulk_appends() {
  if (!bulk_) return;
  // A record still being appended joins the batch; then off, so that a
  // failed write is not tried again by the next commit.
  commit();
  bulk_ = false;
  write_appends();
}

void WorkArea::commit_to_batch() {
  std::vector<Index*> all;
  for (auto& ixp : indexes_) {
    ixp->key->compute(buf_.data(), ixp->new_key);
    ixp->synced = false;
    all.push_back(ixp.get());
  }
  if (!batch_open_) {
    // The write lock and the index updates stay open for the whole batch.
    TableLocks& l = file_->locks();
    begin_updates(all, [&] { l.lock_write(); }, [&] { l.unlock_write(); });
    batch_open_ = true;
    crash_point(CrashPoint::IndexesMarked);
  }
  recno_ = file_->stage_append(buf_.data());
  dirty_ = false;
  pending_append_ = false;
  for (Index* ix : all) {
    if (std::find(batch_broken_.begin(), batch_broken_.end(), ix) != batch_broken_.end()) continue;
    NtxStatus st = ix->ntx->insert(ix->new_key, recno_);
    // As in commit(): a unique index keeps the first record of a key.
    if (st.code() == NtxCode::NotFound || st.code() == NtxCode::Duplicate) st = {};
    if (!st) {
      batch_broken_.push_back(ix);
      batch_why_ = st;
    }
    crash_point(CrashPoint::IndexChanged);
  }
  if (bulk_writes_ == BulkWrites::BySize && file_->staged_bytes() >= kBlockBytes) write_appends();
}

void WorkArea::write_appends() {
  if (!batch_open_) return;
  batch_open_ = false;
  TableLocks& l = file_->locks();
  std::vector<Index*> broken;
  broken.swap(batch_broken_);
  try {
    file_->flush_appends();
  } catch (...) {
    // The records did not reach the count but their keys are in.
    take_back_batch(broken);
    l.unlock_write();
    throw;
  }
  crash_point(CrashPoint::RecordWritten);
  for (auto& ix : indexes_) {
    if (std::find(broken.begin(), broken.end(), ix.get()) != broken.end())
      ix->ntx->abandon_update();
    else
      ix->ntx->end_update();
  }
  l.unlock_write();
  for (Index* ix : broken) rebuild_damaged(*ix, batch_why_);
}

void WorkArea::take_back_batch(const std::vector<Index*>& broken) {
  const std::uint32_t first = file_->record_count() + 1;
  for (auto& ix : indexes_) {
    bool whole = std::find(broken.begin(), broken.end(), ix.get()) == broken.end();
    for (std::uint32_t i = 0; whole && i < file_->staged_count(); ++i) {
      ix->key->compute(file_->staged_record(i), ix->new_key);
      const NtxStatus st = ix->ntx->erase(ix->new_key, first + i);
      // A key a unique index kept for an older record was never in.
      whole = st || st.code() == NtxCode::NotFound;
    }
    if (whole) ix->ntx->end_update();
    else ix->ntx->abandon_update();
    ix->synced = false;
  }
  file_->discard_staged();
}

void WorkArea::drop_unwritten() {
  if (!file_) return;
  if (batch_open_) {
    take_back_batch(batch_broken_);
    file_->locks().unlock_write();
    batch_open_ = false;
  }
  batch_broken_.clear();
  bulk_ = false;
  pending_append_ = false;
  dirty_ = false;
  set_eof();
}

// ---- Locks ------------------------------------------------------------------------

bool WorkArea::try_lock(const std::function<bool()>& attempt, int retries) {
  LongWait wait(owner_, static_cast<std::int64_t>(retries) * WorkAreas::kLockRetryMs);
  for (int i = 0;; ++i) {
    if (attempt()) return true;
    if (i >= retries) return false;
    wait.pausing();
    owner_.clock().sleep_ms(WorkAreas::kLockRetryMs);
  }
}

bool WorkArea::clear_of_left_postings(std::uint32_t recno, const std::function<void()>& give_back,
                                      const std::function<bool()>& take_again) {
  Journal& journal = owner_.journal();
  const fs::path table = file_->path();
  if (journal.left_posting_at(table, recno).empty()) return true;
  give_back();
  // Its own locks may be the ones just given back.
  journal.finish_left(WaitPolicy::retries(5), false);
  if (!take_again()) return false;
  std::string left = journal.left_posting_at(table, recno);
  if (left.empty()) return true;
  give_back();
  lock_pending_ = std::move(left);
  return false;
}

bool WorkArea::rlock(int retries) {
  require_open("RLOCK");
  if (eof_) return false;
  settle();
  lock_pending_.clear();
  TableLocks& l = file_->locks();
  if (!l.file_locked()) {
    std::vector<std::uint32_t> others;
    for (std::uint32_t r : l.locked_records())
      if (r != recno_) others.push_back(r);
    for (std::uint32_t r : others) l.unlock_record(r);
  }
  std::uint32_t r = recno_;
  const bool had = l.exclusive() || l.file_locked() || l.record_locked(r);
  if (!try_lock([&] { return l.lock_record(r); }, retries)) return false;
  if (!had && !clear_of_left_postings(r, [&] { l.unlock_record(r); }, [&] { return l.lock_record(r); }))
    return false;
  loaded_ = false;  // read what the last holder wrote
  return true;
}

bool WorkArea::lock_record(std::uint32_t recno, int retries) {
  require_open("RLOCK");
  settle();
  lock_pending_.clear();
  TableLocks& l = file_->locks();
  const bool had = l.exclusive() || l.file_locked() || l.record_locked(recno);
  if (!try_lock([&] { return l.lock_record(recno); }, retries)) return false;
  if (!had && !clear_of_left_postings(recno, [&] { l.unlock_record(recno); },
                                      [&] { return l.lock_record(recno); }))
    return false;
  if (recno == recno_ && !eof_) loaded_ = false;
  return true;
}

bool WorkArea::flock(int retries) {
  require_open("FLOCK");
  settle();
  lock_pending_.clear();
  TableLocks& l = file_->locks();
  const bool had = l.exclusive() || l.file_locked();
  if (!try_lock([&] { return l.lock_file(); }, retries)) return false;
  // The record locks this open held before stay held meanwhile.
  if (!had && !clear_of_left_postings(0, [&] { l.unlock_file(); }, [&] { return l.lock_file(); })) return false;
  if (!eof_) loaded_ = false;
  return true;
}

bool WorkArea::file_locked() const { return file_ && file_->locks().file_locked(); }

bool WorkArea::record_locked(std::uint32_t recno) const {
  if (pending_append_ && recno == recno_) return true;  // locked when it is written
  return file_ && file_->locks().record_locked(recno);
}

void WorkArea::unlock_record(std::uint32_t recno) {
  if (!file_) return;
  settle();
  file_->locks().unlock_record(recno);
}

void WorkArea::unlock() {
  if (!file_) return;
  // A commit's write hold is given up together with the locks.
  if (commit_record(true)) return;
  write_appends();
  file_->locks().unlock_all();
}

// ---- Indexes -----------------------------------------------------------------------

int WorkArea::index_count() const { return static_cast<int>(indexes_.size()); }

IndexInfo WorkArea::index_info(int order) const {
  if (order < 1 || order > index_count())
    throw DbError(describe(*this) + ": no index order " + std::to_string(order));
  const Index& ix = *indexes_[static_cast<std::size_t>(order - 1)];
  return {ix.path, ix.key->source(), ix.key->size()};
}

void WorkArea::set_order(int order) {
  require_open("SET ORDER");
  if (order < 0 || order > index_count())
    throw DbError(table_name() + ": no index order " + std::to_string(order));
  settle();
  order_ = order;
  for (auto& ix : indexes_) ix->synced = false;
}

std::string WorkArea::current_key() {
  if (!file_ || order_ == 0) return {};
  std::string k;
  indexes_[static_cast<std::size_t>(order_ - 1)]->key->compute(eval_record(), k);
  return k;
}

void WorkArea::clear_indexes() {
  if (!file_) return;
  settle();
  indexes_.clear();
  order_ = 0;
}

namespace {

// The key expression in the header of an index that cannot be opened, so
// that it can be rebuilt; empty when not even that is readable.
std::string key_expr_of_broken(const fs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return {};
  char buf[22 + 256] = {};
  std::size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  if (n < 23) return {};
  std::string e;
  for (std::size_t i = 22; i < n && buf[i] != '\0'; ++i) {
    auto c = static_cast<unsigned char>(buf[i]);
    if (c < 0x20 || c > 0x7E) return {};
    e.push_back(buf[i]);
  }
  return e;
}

}  // namespace

OpenResult WorkArea::add_index(const fs::path& path) {
  OpenResult r = attach_index(path);
  if (!r && r.file.empty()) r.file = path.filename().string();
  return r;
}

OpenResult WorkArea::attach_index(const fs::path& path) {
  require_open("SET INDEX");
  settle();
  // Nobody else has the table, so nobody rebuilds this index now: what a
  // stopped rebuild left behind can go.
  if (file_->exclusive()) remove_leftovers(path);
  std::unique_ptr<NtxIndex> ntx;
  NtxStatus st = NtxIndex::open(path, false, &ntx, &file_->locks());
  std::string expr_text;
  bool rebuild = false;
  if (st) {
    expr_text = ntx->info().key_expr;
  } else if (st.needs_rebuild()) {
    expr_text = key_expr_of_broken(path);
    if (expr_text.empty()) return {OpenStatus::BadIndex, st.message()};
    rebuild = true;
  } else if (st.code() == NtxCode::NotFound) {
    return {OpenStatus::NotFound, path.filename().string() + ": index not found"};
  } else {
    return {OpenStatus::BadIndex, st.message()};
  }
  auto ix = std::make_unique<Index>();
  ix->path = path;
  try {
    ix->key = std::make_unique<KeyExpr>(*this, expr_text);
  } catch (const std::exception& e) {
    return {OpenStatus::BadIndex, path.filename().string() + ": key \"" + expr_text +
                                      "\" does not fit the table: " + e.what()};
  }
  if (!rebuild && ntx->info().key_size != ix->key->size()) rebuild = true;
  if (!rebuild) {
    ix->ntx = std::move(ntx);
    ix->cursor = std::make_unique<NtxCursor>(*ix->ntx);
  }
  indexes_.push_back(std::move(ix));
  if (rebuild) {
    // Rebuilding reads the whole table, which must not change meanwhile.
    bool took = false;
    if (!file_->locks().file_locked()) {
      if (!file_->locks().lock_file()) {
        indexes_.pop_back();
        return {OpenStatus::BadIndex, path.filename().string() +
                                          ": index is damaged and cannot be rebuilt while the "
                                          "table is in use"};
      }
      took = true;
    }
    try {
      rebuild_indexes({indexes_.back().get()});
    } catch (...) {
      if (took) file_->locks().unlock_all();
      indexes_.pop_back();
      throw;
    }
    if (took) file_->locks().unlock_all();
  }
  if (order_ == 0 && indexes_.size() == 1) order_ = 1;
  return {};
}

void WorkArea::create_index(const fs::path& path, std::string_view key_expr) {
  create_indexes({{path, std::string(key_expr)}});
}

void WorkArea::create_indexes(const std::vector<NewIndex>& specs) {
  require_open("INDEX ON");
  if (specs.empty()) return;
  settle();
  const std::size_t before = indexes_.size();
  std::vector<Index*> built;
  try {
    for (const NewIndex& spec : specs) {
      auto ix = std::make_unique<Index>();
      ix->path = spec.path;
      ix->key = std::make_unique<KeyExpr>(*this, spec.key_expr);
      indexes_.push_back(std::move(ix));
      built.push_back(indexes_.back().get());
    }
    rebuild_indexes(built);
  } catch (...) {
    indexes_.resize(before);
    throw;
  }
  order_ = index_count();
}

void WorkArea::reindex() {
  require_open("REINDEX");
  settle();
  std::vector<Index*> all;
  for (auto& ix : indexes_) all.push_back(ix.get());
  rebuild_indexes(all);
}

std::vector<std::unique_ptr<NtxBuilder>> WorkArea::index_builders(const std::vector<Index*>& which,
                                                                   std::uint32_t count) {
  std::vector<std::unique_ptr<NtxBuilder>> builders;
  builders.reserve(which.size());
  for (Index* ix : which) {
    NtxInfo info;
    info.key_expr = ix->key->source();
    info.key_size = static_cast<std::uint16_t>(ix->key->size());
    info.key_decimals = static_cast<std::uint16_t>(ix->key->numeric() ? ix->key->decimals() : 0);
    builders.push_back(std::make_unique<NtxBuilder>(info));
    builders.back()->reserve(count);
  }
  return builders;
}

void WorkArea::adopt_index(Index& ix, std::unique_ptr<NtxIndex> built) {
  built->set_folder_unsynced();
  ix.cursor.reset();
  ix.ntx = std::move(built);
  ix.cursor = std::make_unique<NtxCursor>(*ix.ntx);
  ix.synced = false;
}

void WorkArea::rebuild_indexes(const std::vector<Index*>& which) {
  if (which.empty()) return;
  const std::size_t n = which.size();
  std::uint32_t count = file_->refresh_count();
  std::vector<std::unique_ptr<NtxBuilder>> builders = index_builders(which, count);

  // The keys. The records are read where they lie in the table's view:
  // mapped whole first (the pointers then hold until release_retired(),
  // which nothing here calls) with its page table filled in one call, so
  // the passes below neither copy the table nor fault on it. Keys made of
  // record bytes are collected on worker threads, one index each; the
  // others go through the evaluator here, on the area's own thread.
  const char* records = nullptr;
  const std::size_t len = file_->record_length();
  if (count > 0) {
    const char* last = file_->record_at(count);
    records = file_->record_at(1);
    populate_view(records, static_cast<std::size_t>(last - records) + len);
  }
  std::vector<std::size_t> direct;
  for (std::size_t k = 0; k < n; ++k)
    if (which[k]->key->direct()) direct.push_back(k);
  auto collect = [&](std::size_t k) {
    std::string key;
    const KeyExpr& expr = *which[k]->key;
    NtxBuilder& b = *builders[k];
    const char* rec = records;
    for (std::uint32_t r = 1; r <= count; ++r, rec += len) {
      if (r + kKeyPrefetchAhead <= count) expr.prefetch(rec + kKeyPrefetchAhead * len);
      expr.compute(rec, key);
      b.add(key, r);
    }
  };
  run_parallel(direct.size(), [&](std::size_t i) { collect(direct[i]); }, [&] {
    for (std::size_t k = 0; k < n; ++k)
      if (!which[k]->key->direct()) collect(k);
  });

  // Each index sorted and written into a file of its own beside the old
  // one, then renamed over it: a failure leaves that index's old file (the
  // table has not changed, so it still agrees) and the others their new
  // ones. Under the table's write lock: no other station's update of an
  // old file (they hold that lock, not the file's own) runs across its
  // swap. The indexes are opened, and attached, here on the area's thread.
  std::vector<NtxStatus> done(n);
  file_->locks().lock_write();
  struct Unlock {
    TableLocks& l;
    ~Unlock() { l.unlock_write(); }
  } unlock{file_->locks()};
  run_parallel(n, [&](std::size_t k) {
    try {
      done[k] = builders[k]->finish(which[k]->path);
    } catch (const std::exception& e) {
      done[k] = NtxStatus(NtxCode::IoError, which[k]->path.filename().string() + ": " + e.what());
    }
  });
  std::optional<NtxStatus> failed;
  for (std::size_t k = 0; k < n; ++k) {
    Index& ix = *which[k];
    std::unique_ptr<NtxIndex> built;
    NtxStatus st = done[k];
    if (st) st = NtxIndex::open(ix.path, false, &built, &file_->locks());
    // A failed build keeps the old open, so the area stays usable (and the
    // failure is reported) instead of losing its index.
    if (!st) {
      if (!failed) failed = st;
      continue;
    }
    adopt_index(ix, std::move(built));
  }
  if (failed) throw DbError(failed->message());
}

void WorkArea::rebuild_damaged(Index& ix, const NtxStatus& st) {
  // Rebuilt, never repaired; the table must hold still meanwhile.
  TableLocks& l = file_->locks();
  bool took = false;
  if (!l.file_locked()) {
    if (!l.lock_file())
      throw DbError(ix.path.filename().string() +
                    ": index is damaged and is rebuilt once the table is free (" + st.message() +
                    ")");
    took = true;
  }
  // Keep the record locks this open held before (the file lock covered
  // them while it was held; releasing it releases them all).
  std::set<std::uint32_t> held;
  if (took) held = l.locked_records();
  try {
    rebuild_indexes({&ix});
  } catch (...) {
    if (took) {
      l.unlock_all();
      for (std::uint32_t r : held) l.lock_record(r);
    }
    throw;
  }
  if (took) {
    l.unlock_all();
    for (std::uint32_t r : held) l.lock_record(r);
  }
}

void WorkArea::check_index(Index& ix, const NtxStatus& st) {
  if (st) return;
  NtxStatus why = st;
  if (why.code() == NtxCode::Stale) {
    why = ix.ntx->reopen();
    if (why) throw RetryMove{};
  }
  if (why.needs_rebuild()) {
    rebuild_damaged(ix, why);
    throw RetryMove{};
  }
  throw DbError(why.message());
}

template <class F>
auto WorkArea::guarded(F&& move) -> decltype(move()) {
  const std::uint32_t recno = recno_;
  const bool eof = eof_, bof = bof_;
  for (int attempt = 0;; ++attempt) {
    try {
      return move();
    } catch (const RetryMove&) {
      if (attempt >= 2) throw DbError(table_name() + ": an index keeps failing; rebuild it");
      for (auto& ix : indexes_) ix->synced = false;
      if (eof) {
        set_eof();
      } else {
        set_position(recno);
      }
      bof_ = bof;
    }
  }
}

// ---- Filter -------------------------------------------------------------------------

void WorkArea::set_filter(std::string_view condition) {
  require_open("SET FILTER");
  if (text::is_blank(condition)) {
    clear_filter();
    return;
  }
  auto e = std::make_unique<Condition>(*this, condition);
  if (e->type() != expr::Type::Logical && e->type() != expr::Type::Nil)
    throw expr::ExprError(expr::ExprError::Kind::Type, "filter is not a condition", condition);
  filter_ = std::move(e);
  filter_text_ = std::string(condition);
}

void WorkArea::clear_filter() {
  filter_.reset();
  filter_text_.clear();
}

// ---- Whole-table operations ------------------------------------------------------------

void WorkArea::mark_indexes_for_rebuild() {
  for (auto& ix : indexes_) {
    if (NtxStatus st = ix->ntx->mark_for_rebuild(); !st) throw DbError(st.message());
  }
}

void WorkArea::pack() {
  require_open("PACK");
  rewrite([](char* rec, std::uint32_t) { return rec[0] != kDeletedMark; });
}

void WorkArea::rewrite(const std::function<bool(char* record, std::uint32_t recno)>& keep) {
  require_open("PACK");
  if (!file_->exclusive()) throw DbError(table_name() + ": rewriting the table needs an exclusive open");
  require_no_posting_left();
  settle();
  std::uint32_t count = file_->refresh_count();
  std::size_t len = file_->record_length();
  const TableHeader& h = file_->header();
  // The packed copy is written beside the table, marked as being written
  // until it has taken the table's name (file_mode.h): what a stopped pack
  // left there is removed by the next pack, the next exclusive open of the
  // table or the next start of a station, and never by anyone while the
  // pack runs.
  fs::path tmp;
  const int fd = create_marked_temp(file_->path(), &tmp);
  if (fd < 0) throw DbError(table_name() + ": cannot write the packed copy: " + std::strerror(errno));
  // Keeps the mark after the stream below is closed.
  struct Mark {
    int fd;
    ~Mark() {
      if (fd >= 0) ::close(fd);
    }
  } mark{::dup(fd)};
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr || mark.fd < 0) {
    if (out != nullptr) std::fclose(out);
    else ::close(fd);
    std::remove(tmp.c_str());
    throw DbError(table_name() + ": cannot write the packed copy");
  }
  struct Closer {
    std::FILE*& f;
    const fs::path& tmp;
    ~Closer() {
      if (f) {
        std::fclose(f);
        std::remove(tmp.c_str());
      }
    }
  } closer{out, tmp};
  if (!keep_mode_and_group(::fileno(out), file_->path()))
    throw DbError(table_name() + ": cannot give the packed copy the table's permissions");
  // The header as it is, with its extra bytes; the count is patched below.
  std::vector<char> header(h.header_length);
  {
    std::FILE* in = std::fopen(file_->path().c_str(), "rb");
    if (in == nullptr || std::fread(header.data(), 1, header.size(), in) != header.size()) {
      if (in) std::fclose(in);
      throw DbError(table_name() + ": cannot read the header");
    }
    std::fclose(in);
  }
  std::fwrite(header.data(), 1, header.size(), out);
  // The new indexes' keys: of the records as the copy holds them, under
  // their numbers there.
  std::vector<Index*> all;
  for (auto& ix : indexes_) all.push_back(ix.get());
  std::vector<std::unique_ptr<NtxBuilder>> builders = index_builders(all, count);
  std::string key;
  std::uint32_t kept = 0;
  std::vector<char> copy(len);
  for_blocks(count, [&](const char* rec, std::uint32_t recno) {
    std::memcpy(copy.data(), rec, len);
    if (!keep(copy.data(), recno)) return;
    std::fwrite(copy.data(), 1, len, out);
    ++kept;
    for (std::size_t k = 0; k < all.size(); ++k) {
      all[k]->key->compute(copy.data(), key);
      builders[k]->add(key, kept);
    }
  });
  char eofb = static_cast<char>(kEndOfFile);
  std::fwrite(&eofb, 1, 1, out);
  std::uint8_t dc[kDateAndCountSize];
  encode_date_and_count(dc, kept, h.year, h.month, h.day);
  std::fseek(out, static_cast<long>(kDateAndCountOffset), SEEK_SET);
  std::fwrite(dc, 1, sizeof dc, out);
  // On disk before it takes the table's name: after a power cut the name
  // must not stand for a copy that never got written.
  bool ok = std::fflush(out) == 0 && !std::ferror(out) && ::fdatasync(::fileno(out)) == 0;
  if (!ok) throw DbError(table_name() + ": cannot write the packed copy: " + std::strerror(errno));
  std::fclose(out);
  out = nullptr;
  struct Drop {
    const fs::path* tmp;
    ~Drop() {
      if (tmp != nullptr) std::remove(tmp->c_str());
    }
  } drop{&tmp};
  crash_point(CrashPoint::CopyWritten);
  // Every new index written beside its old one before anything takes a
  // name: a write the system refuses (a full disk) leaves the old table
  // with its old indexes, whole. They are written held back (half-written
  // to any open until settled), so that a stop between the renames below
  // has them rebuilt from whichever table then has the name.
  std::vector<std::unique_ptr<NtxPending>> pending(all.size());
  for (std::size_t k = 0; k < all.size(); ++k)
    if (NtxStatus st = builders[k]->write_beside(all[k]->path, true, &pending[k]); !st) throw DbError(st.message());
  builders.clear();
  // The indexes take their names, the table last: a rename refused on the
  // way puts back what went before it (where the file system swaps names;
  // elsewhere those indexes stay held back for a rebuild by the next user).
  // No other station has the table or its indexes open: the open is
  // exclusive.
  std::size_t placed = 0;
  try {
    for (const std::unique_ptr<NtxPending>& p : pending) {
      if (NtxStatus st = p->place(); !st) throw DbError(st.message());
      ++placed;
      crash_point(CrashPoint::IndexPlaced);
    }
    file_->replace_with(tmp);
  } catch (...) {
    while (placed > 0) pending[--placed]->put_back();
    throw;
  }
  drop.tmp = nullptr;
  crash_point(CrashPoint::TableReplaced);
  // Table and indexes are the new ones: each index marked whole and opened
  // in place of the old. One that cannot be is built again from the table.
  std::vector<Index*> again;
  for (std::size_t k = 0; k < all.size(); ++k) {
    std::unique_ptr<NtxIndex> built;
    NtxStatus st = pending[k]->settle();
    if (st) st = NtxIndex::open(all[k]->path, false, &built, &file_->locks());
    if (!st) {
      again.push_back(all[k]);
      continue;
    }
    adopt_index(*all[k], std::move(built));
  }
  pending.clear();
  rebuild_indexes(again);
  go_top();
}

void WorkArea::zap() {
  require_open("ZAP");
  if (!file_->exclusive()) throw DbError(table_name() + ": zap needs an exclusive open");
  require_no_posting_left();
  settle();
  mark_indexes_for_rebuild();
  file_->zap();
  crash_point(CrashPoint::TableReplaced);
  reindex();
  go_top();
}

bool WorkArea::locate(std::string_view condition) {
  require_open("LOCATE");
  locate_ = std::make_unique<Condition>(*this, condition);
  go_top();
  return guarded([&] { return locate_from(true); });
}

bool WorkArea::continue_locate() {
  require_open("CONTINUE");
  if (!locate_) return false;
  return guarded([&] {
    start_move();
    return locate_from(false);
  });
}

bool WorkArea::locate_from(bool include_current) {
  WorkAreas::CurrentScope cur(owner_, *this);
  if (!include_current && !eof_) {
    if (order_ == 0) skip_natural(1);
    else skip_index(*indexes_[static_cast<std::size_t>(order_ - 1)], 1);
  }
  while (!eof_) {
    if (locate_->holds(record_in_place())) {
      found_ = true;
      return true;
    }
    if (order_ == 0) skip_natural(1);
    else skip_index(*indexes_[static_cast<std::size_t>(order_ - 1)], 1);
  }
  found_ = false;
  return false;
}

void WorkArea::scan(const std::function<bool(const char*, std::uint32_t)>& fn) {
  require_open("scan");
  settle();
  std::uint32_t saved = recno_;
  bool seof = eof_, sbof = bof_, sfound = found_;
  file_->release_retired();
  struct Restore {
    WorkArea& a;
    std::uint32_t recno;
    bool eof, bof, found;
    ~Restore() {
      for (auto& ix : a.indexes_) ix->synced = false;
      if (eof) {
        a.set_eof();
      } else {
        a.set_position(recno);
      }
      a.bof_ = bof;
      a.found_ = found;
    }
  } restore{*this, saved, seof, sbof, sfound};
  Index* ix = order_ == 0 ? nullptr : indexes_[static_cast<std::size_t>(order_ - 1)].get();
  // Records appended while the scan runs (even by `fn` through another
  // area on this table) are not part of it.
  std::uint32_t limit = file_->refresh_count();
  // An index reopened or rebuilt on the way: go on after the record last
  // handed out, found again by its key.
  auto index_step = [&](bool first) {
    for (int attempt = 0;; ++attempt) {
      try {
        if (first) {
          check_index(*ix, ix->cursor->first());
          return index_forward(*ix, true);
        }
        sync_cursor(*ix);
        return index_forward(*ix, !ix->synced);
      } catch (const RetryMove&) {
        if (attempt >= 2) throw DbError(table_name() + ": an index keeps failing; rebuild it");
        ix->synced = false;
      }
    }
  };
  if (ix == nullptr) {
    // Record order: each record is tested and handed out where it lies in
    // the table's view, nothing copied. The station keeps its views across
    // opens, so only its first pass over a table pays for mapping the pages
    // in; every later one reads them where the page cache holds them (a
    // block read would copy the whole table into the process on every
    // pass). Safe as navigation is: the view reaches only as far as the
    // count allows, and the file never shrinks under a shared open.
    if (limit == 0) return;
    const char* last = file_->record_at(limit);  // maps the whole pass at once
    if (last == nullptr) return;
    // Ask the kernel to bring in what is not in the page cache yet, ahead
    // of the pass, rather than a fault at a time.
    const char* first = file_->record_at(1);
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(first) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(from),
              reinterpret_cast<std::uintptr_t>(last) + file_->record_length() - from, MADV_WILLNEED);
    const std::size_t len = file_->record_length();
    for (std::uint32_t recno = 1; recno <= limit; ++recno) {
      const char* rec = file_->record_at(recno);
      // The fields a pass reads lie scattered over the record, too far
      // apart for the hardware to see a stream: fetch a record ahead.
      if (recno + kPrefetchAhead <= limit) {
        const char* next = rec + kPrefetchAhead * len;
        for (std::size_t at = 0; at < len; at += 64) __builtin_prefetch(next + at);
      }
      set_position(recno);
      if (!passes_filter(rec)) continue;
      RecordOverride handed(*this, rec);
      if (!fn(rec, recno)) return;
    }
    return;
  }
  bool any = index_step(true);
  while (any && !eof_) {
    // Handed out where it lies in the file, not copied. The index already
    // names records appended since the pass began: they are left out.
    if (recno_ <= limit) {
      const char* rec = record_in_place();
      bool go_on;
      {
        RecordOverride handed(*this, rec);
        go_on = fn(rec, recno_);
      }
      if (!go_on) return;
    }
    any = index_step(false);
  }
}

std::uint64_t WorkArea::count(std::string_view condition) {
  require_open("COUNT");
  std::unique_ptr<Condition> cond;
  if (!text::is_blank(condition)) cond = std::make_unique<Condition>(*this, condition);
  std::uint64_t n = 0;
  scan([&](const char* rec, std::uint32_t) {
    if (!cond || cond->holds(rec)) ++n;
    return true;
  });
  return n;
}

void WorkArea::for_each(const std::function<bool()>& fn, bool from_current) {
  require_open("for_each");
  if (!from_current) go_top();
  else if (!eof_ && !visible()) skip(1);
  while (!eof_) {
    if (!fn()) return;
    skip(1);
  }
}

expr::Expr WorkArea::compile(std::string_view text) const { return owner_.compile_for(*this, text); }

void WorkArea::crash_point(CrashPoint p) {
  if (crash_hook_ != nullptr) crash_hook_(p);
  else owner_.crash_point(p);
}

void WorkArea::set_append_pause_hook(void (*hook)()) {
  require_open("hook");
  file_->set_append_pause_hook(hook);
}

void WorkArea::sync_written() {
  if (!file_) return;
  settle();
  bool flushed = file_->unsynced() || file_->folder_unsynced();
  for (auto& ix : indexes_) {
    bool folder = ix->ntx->folder_unsynced();
    flushed = flushed || ix->ntx->unsynced();
    if (NtxStatus st = ix->ntx->sync(); !st) throw DbError(st.message());
    if (folder) owner_.note_unsynced(ix->path, true);
  }
  bool folder = file_->folder_unsynced();
  file_->sync();
  if (folder) owner_.note_unsynced(file_->path(), true);
  if (flushed) crash_point(CrashPoint::Synced);
}

void WorkArea::start_sync_written() {
  if (!file_) return;
  settle();
  for (auto& ix : indexes_) ix->ntx->start_sync();
  file_->start_sync();
}

void WorkArea::key_of(int order, const char* record, std::string& out) {
  if (order < 1 || order > index_count())
    throw DbError(describe(*this) + ": no index order " + std::to_string(order));
  indexes_[static_cast<std::size_t>(order - 1)]->key->compute(record, out);
}

}  // namespace pelora::db
