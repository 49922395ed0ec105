/*
 * Manages one station's numbered work areas: it finds table and index files in a search path while
 * ignoring letter case, opens tables into areas under unique aliases, and selects, closes, commits
 * and flushes them. Expressions are compiled through AreaScope, which hands out FieldAccessor
 * objects that read a field of an area's current record. Each accessor remembers the table id it
 * bound to, and when a different table is opened in that area it binds again by name. The
 * work-area functions answer for the area a CurrentScope set, or else for the current area.
 */
#include "platform/db/work_areas.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/db/field_codec.h"
#include "platform/db/journal.h"
#include "platform/expr/error.h"

namespace pelora::db {

namespace {

namespace fs = std::filesystem;

// Reads one field of a work area's current record for compiled
// expressions. It follows the area: when another table is opened there, the
// field is looked up again by name (and must keep its type).
class FieldAccessor final : public expr::Accessor {
 public:
  // Binds right away, so reads need no lookup until the area's table changes; the field type is
  // fixed here for the accessor's whole life.
  FieldAccessor(WorkArea& area, std::string name, const FieldDesc& f)
      : area_(&area), name_(std::move(name)), type_(f.type) {
    bind(f);
  }

  expr::Type type() const override {
    switch (type_) {
      case FieldType::Character: return expr::Type::Text;
      case FieldType::Numeric: return expr::Type::Number;
      case FieldType::Date: return expr::Type::Date;
      case FieldType::Logical: return expr::Type::Logical;
    }
    // Reached only for a FieldType value outside the four handled cases.
    return expr::Type::Nil;
  }
  // The raw stored bytes of the field, width_ long, with nothing trimmed or converted.
  std::string_view text() const override { return {record() + offset_, width_}; }
  double number() const override { return parse_number({record() + offset_, width_}); }
  text::Date date() const override { return parse_date({record() + offset_, width_}); }
  bool logical() const override { return parse_logical({record() + offset_, width_}); }
  // Hands out the raw bytes only for a Date field of width 8; any other field gets nullptr.
  const char* stored_date() const override {
    const char* r = record();
    return type_ == FieldType::Date && width_ == 8 ? r + offset_ : nullptr;
  }
  bool stores_dates() const override { return type_ == FieldType::Date; }
  expr::NumberFormat number_format() const override {
    return {static_cast<int>(width_), decimals_};
  }

 private:
  // A const method that writes mutable members, so that record(), called from the const getters,
  // can rebind.
  void bind(const FieldDesc& f) const {
    offset_ = f.offset;
    width_ = static_cast<std::size_t>(f.width);
    decimals_ = f.decimals;
    table_id_ = area_->table_id();
  }
  const char* record() const {
    // Table ids come from next_table_id, which gives each opened table a fresh id, so a mismatch
    // means the area now holds a different table or none.
    if (area_->table_id() != table_id_) rebind();
    return area_->eval_record();
  }
  void rebind() const {
    // Errors name the area by its alias, or as "area N" when it has none.
    std::string where = area_->alias().empty() ? std::string("area ") +
                                                     std::to_string(area_->number())
                                               : area_->alias();
    if (!area_->used())
      throw expr::ExprError(expr::ExprError::Kind::Runtime,
                            "no table open for field " + name_, where);
    int fi = area_->field_index(name_);
    // The type must match because the compiled expression was typed against type_; a field that
    // has the same name but a different type is treated as gone.
    if (fi < 0 || area_->fields()[static_cast<std::size_t>(fi)].type != type_)
      throw expr::ExprError(expr::ExprError::Kind::Runtime,
                            "field " + name_ + " no longer in the table", where);
    bind(area_->fields()[static_cast<std::size_t>(fi)]);
  }

  WorkArea* area_;
  std::string name_;
  FieldType type_;
  mutable int offset_ = 0;
  mutable std::size_t width_ = 0;
  mutable int decimals_ = 0;
  mutable std::uint64_t table_id_ = 0;
};

// Only names that cannot leave the directory pass: for example "../x" fails on '/', "C:x" on ':',
// and any byte below 0x20 fails too.
bool plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

bool iequal(std::string_view a, std::string_view b) {
  // Compares sizes first, then the normalized keys of the two names.
  return a.size() == b.size() && field_name_key(a) == field_name_key(b);
}

// Adds the extension only when the name has no dot at all: "PL_2024" becomes "PL_2024.DBF", while
// "a.b" stays as it is.
std::string with_ext(std::string_view name, std::string_view ext) {
  std::string n(name);
  if (n.find('.') == std::string::npos) n += ext;
  return n;
}

// A file of that name in `dir`, letter case ignored (exact case first).
std::optional<fs::path> find_in(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  fs::path exact = dir / name;
  // Tries the exact spelling first, which avoids a directory scan in the common case.
  if (fs::is_regular_file(exact, ec)) return exact;
  // The scan stops quietly on the first iteration error and returns the first entry, in directory
  // order, whose name matches ignoring case.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string fn = it->path().filename().string();
    if (iequal(fn, name) && it->is_regular_file(ec)) return it->path();
  }
  return std::nullopt;
}

// Whether something that is not a plain file (a folder, ...) has that name
// in one of `dirs`, letter case ignored: then "not found" would mislead.
bool non_file_named(const std::vector<fs::path>& dirs, const std::string& name) {
  std::error_code ec;
  for (const fs::path& dir : dirs) {
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code tec;
      // A separate error code keeps one unreadable entry from ending the scan; an entry whose type
      // cannot be read counts as not a plain file.
      if (iequal(it->path().filename().string(), name) && !it->is_regular_file(tec)) return true;
    }
  }
  return false;
}

}  // namespace

// Names of one work area for compiling: bare names are its fields,
// alias->name the fields of the area with that alias.
// With `reads`, notes where the fields of the home area it hands out lie.
class WorkAreas::AreaScope final : public expr::Scope {
 public:
  AreaScope(WorkAreas& w, WorkArea* home, std::vector<int>* reads)
      : w_(w), home_(home), reads_(reads) {}

  std::unique_ptr<expr::Accessor> find(std::string_view name) const override {
    return field_of(home_, name);
  }
  std::unique_ptr<expr::Accessor> find_qualified(std::string_view alias,
                                                 std::string_view name) const override {
    // find returns nullptr for an unknown alias, and field_of turns that into "name not found".
    return field_of(w_.find(alias), name);
  }

 private:
  std::unique_ptr<expr::Accessor> field_of(WorkArea* a, std::string_view name) const {
    // An empty area or an unknown field gives nullptr, so the compiler reports an unknown name.
    if (a == nullptr || !a->used()) return nullptr;
    int fi = a->field_index(name);
    if (fi < 0) return nullptr;
    const FieldDesc& f = a->fields()[static_cast<std::size_t>(fi)];
    // Records only the home area's fields, with no deduplication: a field at offset 10 of width 8
    // adds 10 and 17 each time it is referenced.
    if (reads_ != nullptr && a == home_) {
      reads_->push_back(f.offset);
      reads_->push_back(f.offset + f.width - 1);
    }
    return std::make_unique<FieldAccessor>(*a, std::string(name), f);
  }

  WorkAreas& w_;
  WorkArea* home_;
  std::vector<int>* reads_;
};

WorkAreas::WorkAreas(sys::Clock& clock, ExprContext context) : clock_(clock), context_(context) {
  // With no function table supplied, a private one is created and owned here, so
  // register_functions always has a table.
  if (context_.functions == nullptr) {
    own_functions_ = std::make_unique<expr::Functions>();
    context_.functions = own_functions_.get();
  }
  // Holds kMaxAreas + 1 areas so that an area number indexes the vector directly; slot 0 exists
  // but area() refuses it.
  areas_.reserve(kMaxAreas + 1);
  for (int i = 0; i <= kMaxAreas; ++i) areas_.push_back(std::make_unique<WorkArea>(*this, i));
  register_functions(*context_.functions);
  // The journal is created last, after the areas exist and the functions are registered.
  journal_ = std::make_unique<Journal>(*this);
}

WorkAreas::~WorkAreas() {
  for (auto& a : areas_) {
    try {
      // Closes slot 0 as well as areas 1 to kMaxAreas.
      a->close();
    } catch (...) {
      // Closing at the end of a station must not throw; what could not be
      // written is lost either way.
    }
  }
}

LongWait::~LongWait() {
  // Sends the closing notice only if pausing() sent the opening one.
  if (!told_) return;
  try {
    areas_.wait_notice()(false);
  } catch (...) {
    // Ends a wait that may be left by an exception: a notice that cannot
    // be taken down must not end the program.
  }
}

void LongWait::pausing() {
  // Sends the opening notice at most once per wait, and only for a wait that may be long and when
  // a notice is set.
  if (told_ || !long_ || !areas_.wait_notice()) return;
  told_ = true;
  areas_.wait_notice()(true);
}

void WorkAreas::set_search_path(std::vector<fs::path> dirs) { search_path_ = std::move(dirs); }

std::optional<fs::path> WorkAreas::resolve(std::string_view name,
                                           std::string_view default_ext) const {
  // An unsafe name is simply not found; nothing is thrown.
  if (!plain_name(name)) return std::nullopt;
  std::string file = with_ext(name, default_ext);
  for (const fs::path& dir : search_path_) {
    if (auto p = find_in(dir, file)) return p;
  }
  return std::nullopt;
}

fs::path WorkAreas::new_file_path(std::string_view name, std::string_view default_ext) const {
  if (!plain_name(name)) throw DbError(std::string(name) + ": not a valid file name");
  if (search_path_.empty()) throw DbError("no data directory set");
  std::string file = with_ext(name, default_ext);
  // Reuses an existing file whose name differs only in letter case, so no second file appears
  // beside it.
  if (auto p = find_in(search_path_.front(), file)) return *p;
  return search_path_.front() / file;
}

OpenResult WorkAreas::use(int n, std::string_view name, OpenMode mode, std::string_view alias) {
  std::optional<fs::path> path = resolve(name);
  if (!path) {
    // Even when the table is missing, the target area is selected and emptied, as with a
    // successful open; with n == 0 and no free area, nothing is closed.
    if (n == 0) n = free_area();
    if (n != 0) {
      select(n);
      area(n).close();
    }
    std::string file = with_ext(name, ".DBF");
    OpenResult r{OpenStatus::NotFound, std::string(name) + ": table not found"};
    // When a folder bears the name, BadTable is reported instead of a misleading NotFound.
    if (plain_name(name) && non_file_named(search_path_, file))
      r = {OpenStatus::BadTable, file + ": not a table file (a folder has that name)"};
    // The result names the file without any directory part.
    r.file = std::filesystem::path(file).filename().string();
    return r;
  }
  return use_file(n, *path, mode, alias);
}

OpenResult WorkAreas::use_file(int n, const fs::path& path, OpenMode mode,
                               std::string_view alias) {
  if (n == 0) n = free_area();
  if (n == 0) return {OpenStatus::IoError, path.filename().string() + ": no free work area"};
  WorkArea& a = area(n);
  select(n);
  // Closing before the alias check keeps the area's own previous table from blocking its alias; on
  // AliasInUse the area stays closed and selected.
  a.close();
  // A default alias is the file's stem, normalized: "pl_2024.dbf" gives the key of "pl_2024".
  std::string al = field_name_key(alias.empty() ? path.stem().string() : alias);
  WorkArea* other = find(al);
  if (other != nullptr && other != &a)
    return {OpenStatus::AliasInUse,
            al + ": alias already used in area " + std::to_string(other->number())};
  return a.open(path, mode, al);
}

OpenResult WorkAreas::set_index(int n, const std::vector<std::string>& names) {
  WorkArea& a = area(n);
  // If an index fails, the indexes attached before it stay attached, and no order is set.
  a.clear_indexes();
  for (const std::string& name : names) {
    std::optional<fs::path> p = resolve(name, ".NTX");
    if (!p) {
      OpenResult missing{OpenStatus::NotFound, name + ": index not found"};
      missing.file = std::filesystem::path(with_ext(name, ".NTX")).filename().string();
      return missing;
    }
    OpenResult r = a.add_index(*p);
    if (!r) return r;
  }
  // An empty list leaves the area with no indexes and no order change.
  if (a.index_count() > 0) a.set_order(1);
  return {};
}

void WorkAreas::select(int n) {
  // area() throws for a number out of range, so current_ is only ever set to a valid area.
  area(n);  // range check
  current_ = n;
}

bool WorkAreas::select(std::string_view alias) {
  WorkArea* a = find(alias);
  if (a == nullptr) return false;
  current_ = a->number();
  return true;
}

WorkArea& WorkAreas::area(int n) {
  if (n < 1 || n > kMaxAreas)
    throw DbError("work area " + std::to_string(n) + " out of range 1-" +
                  std::to_string(kMaxAreas));
  return *areas_[static_cast<std::size_t>(n)];
}

WorkArea* WorkAreas::find(std::string_view alias) {
  std::string key = field_name_key(alias);
  // Only areas in use can match, so a closed area's old alias claims nothing; the lowest matching
  // number wins.
  for (int i = 1; i <= kMaxAreas; ++i) {
    WorkArea& a = *areas_[static_cast<std::size_t>(i)];
    if (a.used() && a.alias() == key) return &a;
  }
  return nullptr;
}

int WorkAreas::free_area() const {
  for (int i = 1; i <= kMaxAreas; ++i)
    if (!areas_[static_cast<std::size_t>(i)]->used()) return i;
  return 0;
}

void WorkAreas::close(int n) { area(n).close(); }

void WorkAreas::close_all() {
  for (int i = 1; i <= kMaxAreas; ++i) areas_[static_cast<std::size_t>(i)]->close();
  // The selection goes back to area 1 after everything is closed.
  current_ = 1;
}

void WorkAreas::commit_all() {
  for (int i = 1; i <= kMaxAreas; ++i) areas_[static_cast<std::size_t>(i)]->commit();
}

void WorkAreas::note_unsynced(const fs::path& file, bool folder) {
  // A linear check keeps each path listed once, however often it is noted.
  if (std::find(unsynced_files_.begin(), unsynced_files_.end(), file) == unsynced_files_.end())
    unsynced_files_.push_back(file);
  if (folder) {
    fs::path dir = file.parent_path();
    if (std::find(unsynced_folders_.begin(), unsynced_folders_.end(), dir) ==
        unsynced_folders_.end())
      unsynced_folders_.push_back(dir);
  }
}

namespace {

// fdatasync (fsync for a folder) through a descriptor of our own: a second
// open of the same file shares its pages, and closing it drops no lock of
// the station's own opens (those are open-file-description locks). A file
// that is gone has nothing left to flush.
void sync_path(const fs::path& p, bool folder) {
  // An empty path is the folder of a file given without a directory part, so the current directory
  // is opened.
  int fd = ::open(p.empty() ? "." : p.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    // A file that no longer exists counts as flushed.
    if (errno == ENOENT) return;
    throw DbError(p.filename().string() + ": cannot write to disk: " + std::strerror(errno));
  }
  int rc = folder ? ::fsync(fd) : ::fdatasync(fd);
  // errno is saved before close, which may overwrite it.
  int e = errno;
  ::close(fd);
  if (rc != 0) {
    std::string name = p.empty() ? std::string(".") : p.filename().string();
    throw DbError(name + ": cannot write to disk: " + std::strerror(e));
  }
}

}  // namespace

void WorkAreas::sync_written() {
  // Committing first places pending writes in the files before they are flushed.
  commit_all();
  // Every file's writing is started before the first wait, so the disk
  // takes them together instead of one after another; then each is waited
  // for as before.
  for (int i = 1; i <= kMaxAreas; ++i) {
    WorkArea& a = *areas_[static_cast<std::size_t>(i)];
    if (a.used()) a.start_sync_written();
  }
  for (int i = 1; i <= kMaxAreas; ++i) {
    WorkArea& a = *areas_[static_cast<std::size_t>(i)];
    if (a.used()) a.sync_written();
  }
  // An entry is removed only after its flush succeeds, so after a throw the failing entry and
  // those not yet flushed remain for the next call.
  while (!unsynced_files_.empty()) {
    sync_path(unsynced_files_.back(), false);
    unsynced_files_.pop_back();
  }
  // Folders last: a renamed file's data is on disk before its new name is.
  while (!unsynced_folders_.empty()) {
    sync_path(unsynced_folders_.back(), true);
    unsynced_folders_.pop_back();
  }
}

expr::Expr WorkAreas::compile(std::string_view text) const {
  // Always compiles for current_; eval_area_ affects only the work-area functions at run time.
  return compile_for(*areas_[static_cast<std::size_t>(current_)], text);
}

expr::Expr WorkAreas::compile_for(const WorkArea& area, std::string_view text,
                                  std::vector<int>* reads) const {
  auto* self = const_cast<WorkAreas*>(this);
  // The scope needs non-const pointers because the accessors it creates read through the area.
  AreaScope scope(*self, const_cast<WorkArea*>(&area), reads);
  expr::Bindings b;
  b.fields = &scope;
  b.variables = context_.variables;
  b.functions = context_.functions;
  b.clock = context_.time;
  return expr::Expr::compile(text, b);
}

WorkArea& WorkAreas::function_area() {
  // A live CurrentScope takes precedence, so a filter or key evaluated for another area sees that
  // area's RECNO() and DELETED().
  return eval_area_ != nullptr ? *eval_area_ : current();
}

void WorkAreas::register_functions(expr::Functions& f) {
  f.add_logical("DELETED", [this] {
    WorkArea& a = function_area();
    // With no table open, DELETED() is false without asking the area for a record.
    return a.used() && a.deleted();
  });
  f.add_logical("EOF", [this] { return function_area().eof(); });
  f.add_logical("BOF", [this] { return function_area().bof(); });
  f.add_logical("FOUND", [this] { return function_area().found(); });
  f.add_number("RECNO", [this] { return static_cast<double>(function_area().recno()); });
  // RECCOUNT and LASTREC share this lambda and give 0 when no table is open.
  auto count = [this] {
    WorkArea& a = function_area();
    return a.used() ? static_cast<double>(a.lastrec()) : 0.0;
  };
  f.add_number("RECCOUNT", count);
  f.add_number("LASTREC", count);
}

}  // namespace pelora::db
