#pragma once
// WorkAreas: the numbered work areas of one station (1 to kMaxAreas), the
// current area, the directories tables are found in, and the context the
// areas compile expressions in (memory variables, functions, clock). One
// station owns one WorkAreas; two in one process behave like two stations.
//
// It registers the work-area functions DELETED(), RECNO(), RECCOUNT(),
// LASTREC(), EOF(), BOF() and FOUND() with the station's function table;
// they answer for the current area (a filter or key is evaluated with its
// own area current).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/dbf_file.h"
#include "platform/db/table_views.h"
#include "platform/db/work_area.h"
#include "platform/expr/expr.h"
#include "platform/expr/functions.h"
#include "platform/expr/scope.h"
#include "platform/sys/clock.h"

namespace pelora::db {

// What the areas compile expressions against. Pointers may be null; the
// objects outlive the WorkAreas.
struct ExprContext {
  const expr::Scope* variables = nullptr;  // memory variables
  // The station's function table; null: a private one. One table per
  // WorkAreas: the registered functions answer for these areas.
  expr::Functions* functions = nullptr;
  const expr::TimeSource* time = nullptr;  // DATE() and friends
};

class Journal;

class WorkAreas {
 public:
  static constexpr int kMaxAreas = 250;
  // Pause between two tries of a lock that is retried.
  static constexpr int kLockRetryMs = 100;

  // `clock` paces lock retries.
  WorkAreas(sys::Clock& clock, ExprContext context = {});
  ~WorkAreas();
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  // ---- Finding tables -------------------------------------------------------

  // Directories searched, in order, for a table or index given by bare name.
  void set_search_path(std::vector<std::filesystem::path> dirs);
  const std::vector<std::filesystem::path>& search_path() const { return search_path_; }
  // The file a table or index name means: the name ("PL_2024",
  // "pl_2024.dbf") is looked up in the search path with `default_ext` added
  // when it has none, letter case ignored. Only plain file names are
  // resolved: a name with a directory part, "..", or control characters
  // (a name a user typed that tries to leave the data directory) never is.
  // nullopt when no such file exists.
  std::optional<std::filesystem::path> resolve(std::string_view name,
                                               std::string_view default_ext = ".DBF") const;
  // Where a new file of that plain name goes: the first search directory
  // (an existing file of that name, in any letter case, is reused). Throws
  // DbError for a name that is not a plain file name.
  std::filesystem::path new_file_path(std::string_view name,
                                      std::string_view default_ext = ".DBF") const;

  // The open mode used when none is given.
  void set_default_mode(OpenMode mode) { default_mode_ = mode; }
  OpenMode default_mode() const { return default_mode_; }

  // ---- Areas ---------------------------------------------------------------

  // Opens `name` in area `n` (0: the lowest free area), closing what was
  // open there, and selects it. The alias defaults to the file's base name
  // in upper case; an alias used by another area is refused.
  OpenResult use(int n, std::string_view name, OpenMode mode, std::string_view alias = {});
  OpenResult use(int n, std::string_view name, std::string_view alias = {}) {
    return use(n, name, default_mode_, alias);
  }
  // The same for a file the program names by its path (work files in
  // another directory); never for names a user typed.
  OpenResult use_file(int n, const std::filesystem::path& path, OpenMode mode,
                      std::string_view alias = {});
  // Attaches index files given by plain name (".NTX" added, looked up in
  // the search path) to area `n`, in this order, after closing its other
  // indexes; order 1 becomes controlling. Stops at the first failure.
  OpenResult set_index(int n, const std::vector<std::string>& names);

  // Selects an area by number (1..kMaxAreas) or by alias; false for an
  // unknown alias (the current area stays).
  void select(int n);
  bool select(std::string_view alias);
  int selected() const { return current_; }
  WorkArea& current() { return *areas_[static_cast<std::size_t>(current_)]; }
  // REQUIRES: 1 <= n <= kMaxAreas (else DbError).
  WorkArea& area(int n);
  // The area with this alias (case ignored), or nullptr.
  WorkArea* find(std::string_view alias);
  // The lowest area with no table open; 0 when all are used.
  int free_area() const;

  void close(int n);
  void close_all();
  // Commits every area's pending writes.
  void commit_all();

  // ---- Durability (the durable commit point is durable.h) ----------------

  // Remembers a file this station wrote and is closing before it reached
  // the disk (and, with `folder`, that its folder changed by a rename).
  void note_unsynced(const std::filesystem::path& file, bool folder);
  // Commits every area, then makes everything this station wrote since the
  // last call reach the disk: its open tables and indexes, the files it
  // closed meanwhile, the folders in which a file was replaced. Throws
  // DbError naming the file when the system refuses; what was not flushed
  // stays remembered for the next call.
  void sync_written();

  // ---- Expressions ----------------------------------------------------------

  // Compiles over the current area's fields, other areas' aliases, the
  // memory variables and the registered functions. Throws ExprError.
  expr::Expr compile(std::string_view text) const;
  // With `reads`, the offsets of the first and last byte of each field of
  // `area`'s record the expression reads are added to it.
  expr::Expr compile_for(const WorkArea& area, std::string_view text,
                         std::vector<int>* reads = nullptr) const;

  // While alive, `area` is the current area (a filter or key evaluated for
  // it sees its own RECNO(), DELETED() ...).
  class CurrentScope {
   public:
    CurrentScope(WorkAreas& w, WorkArea& area) : w_(w), saved_(w.eval_area_) {
      w_.eval_area_ = &area;
    }
    ~CurrentScope() { w_.eval_area_ = saved_; }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    WorkAreas& w_;
    WorkArea* saved_;
  };

  // The station's posting journal (journal.h).
  Journal& journal() { return *journal_; }

  // Test hook for crash tests: called at every crash point of every area of
  // this station that has no hook of its own (scratch areas included) and
  // at the journal's steps.
  void set_crash_hook(void (*hook)(CrashPoint)) { crash_hook_ = hook; }
  void crash_point(CrashPoint p) const {
    if (crash_hook_ != nullptr) crash_hook_(p);
  }

  sys::Clock& clock() { return clock_; }
  const ExprContext& context() const { return context_; }

  // A lock wait that may last longer than kLongWaitMs: `notice` is called
  // with true before its first pause and with false when it ends (granted
  // or given up), so that the station can show that it waits. Unset (the
  // default): nothing is called.
  static constexpr int kLongWaitMs = 1000;
  void set_wait_notice(std::function<void(bool waiting)> notice) { wait_notice_ = std::move(notice); }
  const std::function<void(bool waiting)>& wait_notice() const { return wait_notice_; }
  // The views of tables this station closed (see TableViews).
  TableViews& views() { return views_; }
  // A fresh id for every table opened, so field handles can be checked.
  std::uint64_t next_table_id() { return ++table_ids_; }

 private:
  class AreaScope;
  // The area the work-area functions answer for.
  WorkArea& function_area();
  void register_functions(expr::Functions& f);

  sys::Clock& clock_;
  ExprContext context_;
  std::unique_ptr<expr::Functions> own_functions_;
  // Before the areas: their tables leave their views here as they close.
  TableViews views_;
  std::vector<std::unique_ptr<WorkArea>> areas_;  // index 0 unused
  int current_ = 1;
  WorkArea* eval_area_ = nullptr;  // overrides current() for functions
  std::vector<std::filesystem::path> search_path_;
  OpenMode default_mode_ = OpenMode::Shared;
  std::uint64_t table_ids_ = 0;
  std::vector<std::filesystem::path> unsynced_files_;    // closed before a durable commit
  std::vector<std::filesystem::path> unsynced_folders_;
  void (*crash_hook_)(CrashPoint) = nullptr;
  std::function<void(bool)> wait_notice_;
  // Last: it is gone before the areas close.
  std::unique_ptr<Journal> journal_;
};

// One lock wait as the station's notice sees it: told that it waits before
// the first pause of a wait that may last longer than kLongWaitMs, and that
// the wait ended when this goes out of scope, however the wait ends.
class LongWait {
 public:
  // `longest_ms`: the longest the wait may last; negative: no limit.
  LongWait(WorkAreas& areas, std::int64_t longest_ms)
      : areas_(areas), long_(longest_ms < 0 || longest_ms > WorkAreas::kLongWaitMs) {}
  ~LongWait();
  LongWait(const LongWait&) = delete;
  LongWait& operator=(const LongWait&) = delete;

  // Before each pause between two attempts.
  void pausing();

 private:
  WorkAreas& areas_;
  bool long_;
  bool told_ = false;
};

}  // namespace pelora::db
