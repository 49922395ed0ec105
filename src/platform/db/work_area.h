#pragma once
// WorkArea: one numbered place where a table is open, with everything the
// language attaches to it: alias, current record, attached indexes and the
// controlling order, a filter, found/EOF/BOF state and the locks of this
// open. Business code reads and writes the current record through typed
// accessors (`text("NAME")`, `num("NETTO")`), generic code through Values.
//
// Records are read lazily: a move only sets the position (a filter is
// tested on the record where it lies in the file, through the table's
// shared mapping), and the record is copied into the area's buffer the
// first time it is looked at afterwards (and again when it is locked), so
// nothing older than the move is ever shown. Field
// writes go into the record buffer and reach the file, together with every
// attached index whose key they change, when the record is committed:
// explicitly, or before any move, lock release, order change or close.
//
// Writes to a table opened shared need this station's lock of the record
// or of the file (DbError otherwise): without it another station's commit
// and ours would overwrite each other unseen. An appended record is this
// station's alone until its commit and needs none.
//
// A table and its indexes agree after a kill at any instant. A commit
// first opens an update on every index whose key changes (each is then
// marked half-written on disk, see NtxIndex::begin_update), then writes
// the record (an appended one only now, whole, under the append lock),
// then changes the keys and only then ends the updates. A station killed
// in between leaves the touched indexes marked, and whoever opens them
// next rebuilds them from the table. Pack and zap mark every attached
// index before the table changes and rebuild them after. A commit that
// fails before the record is written has changed nothing and is tried
// again whole at the next commit; one that fails on an index afterwards
// leaves that index marked for a rebuild instead of repeating anything.
//
// Deleted records stay visible (DELETED() tells); a filter is evaluated on
// every read, so go_top, skip and seek land only on records it shows.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf_file.h"
#include "platform/db/ntx.h"
#include "platform/db/typed_field.h"
#include "platform/expr/expr.h"
#include "platform/expr/value.h"
#include "platform/text/date.h"

namespace pelora::db {

class WorkAreas;
class KeyExpr;
class Condition;

// A field resolved once by name, for fast repeated access. Valid for the
// table that was open when it was made (checked: using it on another table
// throws DbError).
class FieldRef {
 public:
  FieldRef() = default;
  int index() const { return index_; }
  bool valid() const { return index_ >= 0; }

 private:
  friend class WorkArea;
  FieldRef(int index, std::uint64_t table_id) : index_(index), table_id_(table_id) {}
  int index_ = -1;
  std::uint64_t table_id_ = 0;
};

// The steps of a commit, pack and zap, for crash tests (set_crash_hook).
enum class CrashPoint {
  IndexesMarked,  // every index to change is marked half-written
  RecordWritten,  // the record is in the table, the keys not yet
  IndexChanged,   // one more index holds its new key
  TableReplaced,  // pack: the packed table has taken the name; zap: emptied
  CopyWritten,    // pack: the packed copy is on disk beside the table, not yet in its place
  Synced,         // what an area wrote reached the disk (a durable commit)
  JournalBegun,   // a posting is about to write its intent; nothing of it written
  JournalWritten, // a posting's intent is on disk; no table written yet
  JournalCleared, // a posting passed its commit point and its journal is empty
  IndexPlaced,    // pack: one more new index has taken its name, the table not yet
};

enum class SeekMode {
  Soft,   // a failed seek lands on the next greater key (EOF when none)
  Exact,  // a failed seek goes to EOF
};

// When bulk appends write what they collected (WorkArea::begin_bulk_appends).
enum class BulkWrites {
  BySize,    // every megabyte or so, and when the caller says
  ByCaller,  // only when the caller says
};

// One index of an area: its file and its compiled key.
struct IndexInfo {
  std::filesystem::path path;
  std::string key_expr;
  int key_size = 0;
};

class WorkArea {
 public:
  // `number` is the area number (0 for scratch areas used inside table
  // operations). The owner outlives the area.
  WorkArea(WorkAreas& owner, int number);
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  // ---- The open table -------------------------------------------------

  int number() const { return number_; }
  bool used() const { return file_ != nullptr; }
  // Upper case; empty when no table is open.
  const std::string& alias() const { return alias_; }
  // The table's file name ("PL_2024.DBF"); empty when none is open.
  std::string table_name() const;
  std::filesystem::path table_path() const;
  bool exclusive() const;

  // Opens a table file here, closing whatever was open. Expected failures
  // (missing, in use, not a table) are results.
  OpenResult open(const std::filesystem::path& path, OpenMode mode, std::string alias);
  // Commits and closes table and indexes, releasing every lock.
  void close();

  // ---- Structure --------------------------------------------------------

  // REQUIRES: used()
  const std::vector<FieldDesc>& fields() const;
  int field_count() const;
  // Index of a field by name (case ignored), -1 when there is none.
  int field_index(std::string_view name) const;
  // Throws DbError naming table and field when there is no such field.
  FieldRef field(std::string_view name) const;
  FieldRef field(int index) const;
  // The field of that name, taken at `position` when the table has it
  // there and looked up by name otherwise (the typed constants' way).
  // Throws DbError naming table and field when there is no such field.
  FieldRef field(std::string_view name, int position) const;
  template <class T, char C>
  FieldRef field(const Field<T, C>& f) const {
    return field(f.name, f.index);
  }
  const FieldDesc& field_desc(const FieldRef& f) const;
  // Whether the open table has the field of a typed constant.
  template <class T, char C>
  bool has(const Field<T, C>& f) const {
    return field_index(f.name) >= 0;
  }

  // ---- Position ---------------------------------------------------------

  // 0 when no table is open; LASTREC()+1 at EOF.
  std::uint32_t recno() const { return recno_; }
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool found() const { return found_; }
  // The record count, read from the file again (other stations append).
  // Deleted records count.
  std::uint32_t lastrec();

  void go_top();
  void go_bottom();
  // To a record number, whatever the filter. Beyond the last record: EOF.
  void go_to(std::uint32_t recno);
  // n records forward (negative: back) in the controlling order, over
  // records the filter shows. Past the end: EOF; before the start: BOF on
  // the first visible record.
  void skip(std::int64_t n = 1);

  // Searches the controlling index. Texts shorter than the key match its
  // leading part; numbers and dates are turned into key text the way the
  // key expression does. Returns found(). Soft: a failed seek rests on the
  // next greater key (EOF when there is none); Exact: at EOF.
  // Throws DbError when no index order is set.
  bool seek(const expr::Value& key, SeekMode mode = SeekMode::Soft);
  bool seek(std::string_view key, SeekMode mode = SeekMode::Soft);
  bool seek(const char* key, SeekMode mode = SeekMode::Soft) {
    return seek(std::string_view(key), mode);
  }
  bool seek(const std::string& key, SeekMode mode = SeekMode::Soft) {
    return seek(std::string_view(key), mode);
  }

  // ---- Current record: reading -------------------------------------------

  // The field's bytes as stored (texts with trailing blanks).
  std::string_view text(const FieldRef& f);
  double num(const FieldRef& f);
  text::Date date(const FieldRef& f);
  bool logical(const FieldRef& f);
  expr::Value get(const FieldRef& f);
  // By name (resolved on each call; use FieldRef in loops).
  std::string_view text(std::string_view name) { return text(field(name)); }
  double num(std::string_view name) { return num(field(name)); }
  text::Date date(std::string_view name) { return date(field(name)); }
  bool logical(std::string_view name) { return logical(field(name)); }
  expr::Value get(std::string_view name) { return get(field(name)); }
  // Through a typed constant (typed_field.h): the value in the field's type,
  // texts as stored.
  template <class T>
  std::string_view get(const Field<T, 'C'>& f) { return text(field(f.name, f.index)); }
  template <class T>
  double get(const Field<T, 'N'>& f) { return num(field(f.name, f.index)); }
  template <class T>
  text::Date get(const Field<T, 'D'>& f) { return date(field(f.name, f.index)); }
  template <class T>
  bool get(const Field<T, 'L'>& f) { return logical(field(f.name, f.index)); }
  // The whole record as stored, deletion byte first.
  std::string_view raw_record();
  bool deleted();

  // ---- Current record: writing -------------------------------------------
  // Writes go into the buffer; commit() (or any move) writes them out.
  // Writing at EOF or with no table open throws DbError. Numbers are
  // rounded half away from zero to the field's decimals; a number too wide
  // for its field is stored as asterisks (reads back as 0), as the language
  // does.

  void set_text(const FieldRef& f, std::string_view value);
  void set_num(const FieldRef& f, double value);
  void set_date(const FieldRef& f, text::Date value);
  void set_logical(const FieldRef& f, bool value);
  // A Value of the field's type (a text for any field type is parsed the
  // way the raw editor shows it); throws DbError on a type mismatch.
  void put(const FieldRef& f, const expr::Value& value);
  void set_text(std::string_view name, std::string_view value) { set_text(field(name), value); }
  void set_num(std::string_view name, double value) { set_num(field(name), value); }
  void set_date(std::string_view name, text::Date value) { set_date(field(name), value); }
  void set_logical(std::string_view name, bool value) { set_logical(field(name), value); }
  void put(std::string_view name, const expr::Value& value) { put(field(name), value); }
  // The field's bytes as stored (a posting's journal writes fields back
  // as it wrote them down). REQUIRES: bytes.size() is the field's width.
  void set_raw(const FieldRef& f, std::string_view bytes);
  // Through a typed constant: only a value of the field's type is taken.
  template <class T>
  void set(const Field<T, 'C'>& f, std::string_view value) { set_text(field(f.name, f.index), value); }
  template <class T>
  void set(const Field<T, 'N'>& f, double value) { set_num(field(f.name, f.index), value); }
  template <class T>
  void set(const Field<T, 'D'>& f, text::Date value) { set_date(field(f.name, f.index), value); }
  template <class T>
  void set(const Field<T, 'L'>& f, bool value) { set_logical(field(f.name, f.index), value); }

  // Delete mark and recall (they are writes like the others).
  void delete_record();
  void recall();

  // Appends a blank record, which becomes current and is locked for this
  // open. It reaches the file at its commit, with whatever was written into
  // it by then; recno() is the number it will most likely get, the commit
  // makes it final (another station may append first). False (nothing
  // appended, position unchanged) when another station holds the file lock.
  // A commit that then finds the file lock taken meanwhile throws DbError
  // and the new record is dropped.
  bool append_blank();
  // Appends a copy of the current record of `src`, fields matched by name
  // (deletion mark included).
  bool append_from_record(WorkArea& src);
  // That copy as a record of this table's layout, not appended (a
  // posting's draft of a new record, journal.h).
  std::string record_from(WorkArea& src);
  // Appends a whole raw record (deletion byte first) of this table's layout.
  // With keep_lock false the new record's lock is released once it is
  // written (unless the file lock covers it anyway).
  // REQUIRES: raw.size() == record length
  bool append_record(std::string_view raw, bool keep_lock = true);

  // Writes a changed record and updates every index whose key changed.
  void commit();

  // Writes n consecutive existing records from `first` at once, from
  // `records` (raw, deletion byte first, n records back to back), with one
  // write to the table; every index whose key changes for one of them is
  // updated as a commit does it (marked first, the records written, then
  // the keys). For passes that change long runs of records: one record at
  // a time costs a system call each. Whatever this area had read of those
  // records is read again when next looked at.
  // REQUIRES: exclusive() or file_locked(); the records are in the table
  void write_run(std::uint32_t first, std::uint32_t n, const char* records);

  // ---- Bulk appends --------------------------------------------------------
  // For long runs of appends to a table no other station can append to
  // meanwhile (exclusive, or under this open's file lock). While bulk
  // appends are on, each appended record committed here is collected in
  // memory with its keys put into the indexes at once, and the collected
  // records are written in batches of about a megabyte: one write, the
  // header count once, and one hold of the table's write lock for all
  // index updates of the batch. Each index stays marked half-written for
  // its batch, so a station killed inside one leaves the old count and
  // indexes that the next open rebuilds from the table. A batch whose
  // write fails (a full disk) leaves the old count and its keys taken out
  // again: the indexes stay usable.
  //
  // commit() adds the record to the batch; anything else done with this
  // area (a move, a change of a written record, a lock or its release, an
  // order or index change, a scan, sync_written, the close) writes the
  // batch first, as write_appends() and end_bulk_appends() do;
  // other opens see the records once they are written. Until then their
  // index reads wait for the batch, so no other open of this table in the
  // same station is used while one is collected (it would wait on itself).
  // begin_bulk_appends() throws DbError unless exclusive() or
  // file_locked().
  //
  // With BulkWrites::ByCaller the batch is written only when the caller
  // says (write_appends(), the end, or one of the steps above), however
  // large it grows: a caller whose batches must reach the table whole (a
  // booking's lines never split by a count between them) makes them
  // itself.
  void begin_bulk_appends(BulkWrites writes = BulkWrites::BySize);
  void write_appends();
  void end_bulk_appends();
  bool bulk_appends() const { return bulk_; }

  // Forgets whatever this area holds that is not written yet: a new record
  // not committed, a change not committed, records collected by bulk
  // appends (their keys are taken out of the indexes again); bulk appends
  // end. For a posting whose write failed: nothing of it may reach the
  // table later by the way, at a move, a lock's release or the close. The
  // area is left at the end.
  void drop_unwritten();

  // ---- Locks -------------------------------------------------------------
  // A lock attempt does not wait; with `retries` it tries that many more
  // times, pausing between tries on the station clock.

  // Locks the current record, releasing this area's other record locks
  // (kept while the file lock is held). The record is re-read.
  bool rlock(int retries = 0);
  // Locks one more record, keeping the others.
  bool lock_record(std::uint32_t recno, int retries = 0);
  bool flock(int retries = 0);
  // After a lock refused because a posting left in a journal (journal.h)
  // writes that record or names that table and could not be finished yet:
  // that posting, as the log names it ("still being booked"). Empty after
  // a lock granted, or refused because another open holds it.
  const std::string& lock_pending() const { return lock_pending_; }
  bool file_locked() const;
  bool record_locked(std::uint32_t recno) const;
  void unlock_record(std::uint32_t recno);
  // Commits, then releases every record lock and the file lock.
  void unlock();

  // ---- Indexes -----------------------------------------------------------

  // Opens index files and attaches them in this order (order 1, 2, ...),
  // after those already attached; the order becomes 1 when it was 0 and
  // none were attached. A missing file is a result; a broken or crashed
  // one is rebuilt on the spot (and a stale key size too).
  OpenResult add_index(const std::filesystem::path& path);
  // Builds an index from a key expression, writes it to `path` (replacing
  // it) and attaches it as the last order, which becomes controlling.
  // Throws DbError, or expr::ExprError when the key does not compile.
  void create_index(const std::filesystem::path& path, std::string_view key_expr);
  // The same for several indexes, built in one pass over the table and
  // attached in the given order; the last becomes controlling.
  struct NewIndex {
    std::filesystem::path path;
    std::string key_expr;
  };
  void create_indexes(const std::vector<NewIndex>& specs);
  // Closes every index (order 0).
  void clear_indexes();
  int index_count() const;
  IndexInfo index_info(int order) const;  // REQUIRES: 1 <= order <= index_count()
  // 0 = natural order; keeps the current record.
  void set_order(int order);
  int order() const { return order_; }
  // The key of the current record in the controlling index ("" in order 0).
  std::string current_key();
  // Rebuilds every attached index from the table. On a shared open the
  // caller holds the file lock, or changes made meanwhile may be missed.
  void reindex();

  // ---- Filter ------------------------------------------------------------

  // Sets a filter (an expression over this area's fields and the memory
  // variables, evaluated on every read). Does not move. Throws
  // expr::ExprError when it does not compile or is not logical. An empty
  // text clears it.
  void set_filter(std::string_view condition);
  void clear_filter();
  const std::string& filter_text() const { return filter_text_; }
  // Whether the current record is shown by the filter (true without one).
  bool visible();

  // ---- Operations on the whole table --------------------------------------

  // Removes deleted records and rebuilds the indexes. REQUIRES: exclusive.
  void pack();
  // Rewrites the table in one step, as pack does: every record (raw bytes,
  // deletion byte first; `keep` may change them) is offered to `keep` with
  // its number and goes into a copy written beside the table when it returns
  // true. The copy and the new indexes are written beside the old files;
  // only when all are written do they take their names, the table last. A
  // refusal (a full disk, a rename refused) leaves the old table with its
  // old indexes and throws DbError naming the file; a kill leaves the old
  // table or the new one, with indexes that agree with it or are rebuilt by
  // the next user. REQUIRES: exclusive.
  void rewrite(const std::function<bool(char* record, std::uint32_t recno)>& keep);
  // Removes every record. REQUIRES: exclusive.
  void zap();
  // From the top of the current order, the first visible record for which
  // `condition` is true; false and EOF when none. continue_locate() goes on
  // from the next record.
  bool locate(std::string_view condition);
  bool continue_locate();
  // Visible records for which `condition` holds (all visible ones for an
  // empty condition). The position is kept.
  std::uint64_t count(std::string_view condition = {});
  // Calls `fn` on each visible record in the current order, from the top
  // (or from the current record with from_current), stopping when it
  // returns false. The area is positioned on each record in turn and is
  // left at EOF (or on the record where fn stopped).
  void for_each(const std::function<bool()>& fn, bool from_current = false);

  // Calls `fn` with each visible record (raw bytes, record number) in the
  // current order, read in place from the file, until it returns false. The
  // position is kept. While `fn` runs, expressions over this area read the
  // record handed to it. `fn` must not move or write this area.
  void scan(const std::function<bool(const char* record, std::uint32_t recno)>& fn);

  // Compiles an expression over this area's fields, the other areas'
  // aliases and the memory variables. Throws expr::ExprError.
  expr::Expr compile(std::string_view text) const;

  // Test hook for crash tests: called between the record and the header
  // count write of each append.
  void set_append_pause_hook(void (*hook)());
  // Test hook for crash tests: called at each step of a commit, pack and
  // zap where a kill must leave tables and indexes that agree. An area
  // without a hook of its own calls its owner's (WorkAreas::set_crash_hook).
  void set_crash_hook(void (*hook)(CrashPoint)) { crash_hook_ = hook; }

  // Flushes what this area wrote to its table and indexes (fdatasync) and
  // tells the owner which folders changed by a rename. Part of the
  // durable commit point (durable.h). Throws DbError.
  void sync_written();
  // Starts writing to the disk what this area wrote to its table and
  // indexes, without waiting: a head start for sync_written(), which still
  // has to follow.
  void start_sync_written();

  // ---- For the expression bindings and table operations (internal) --------

  // The record the field accessors read: an override set by bulk
  // operations, else the current record (read now if needed).
  const char* eval_record();
  std::uint64_t table_id() const { return table_id_; }
  DbfFile* file() { return file_.get(); }
  WorkAreas& owner() { return owner_; }
  // A key of the index at `order` (1-based) computed from `record`.
  void key_of(int order, const char* record, std::string& out);
  // Runs with eval_record() pointing at `record`.
  class RecordOverride {
   public:
    RecordOverride(WorkArea& a, const char* record) : a_(a), saved_(a.override_) {
      a_.override_ = record;
    }
    ~RecordOverride() { a_.override_ = saved_; }
    RecordOverride(const RecordOverride&) = delete;
    RecordOverride& operator=(const RecordOverride&) = delete;

   private:
    WorkArea& a_;
    const char* saved_;
  };

 private:
  struct Index;

  void require_open(const char* what) const;
  OpenResult attach_index(const std::filesystem::path& path);  // add_index without the file name
  void check_ref(const FieldRef& f) const;
  char* writable(const FieldRef& f);
  void ensure_loaded();
  void load(std::uint32_t recno);
  void start_move();                  // commit and begin one navigation call
  void set_position(std::uint32_t recno);
  void set_eof();
  bool visible_now();                 // filter on the current record
  bool passes_filter(const char* record);
  // The current record where it lies in the file (the buffer once loaded).
  const char* record_in_place();
  // Calls fn(record, recno) for records 1..count, read in large blocks,
  // until it returns false (when it returns bool at all).
  template <class F>
  void for_blocks(std::uint32_t count, F&& fn);
  bool try_lock(const std::function<bool()>& attempt, int retries);
  // Once this open has taken a lock on record `recno` (0: the file lock):
  // a posting left in a journal that the lock would come between is
  // finished first, the lock given back meanwhile (`give_back`) and taken
  // again (`take_again`). False, with the lock given back, when someone
  // else took it meanwhile, or when the posting cannot be finished yet
  // (then lock_pending() names it).
  bool clear_of_left_postings(std::uint32_t recno, const std::function<void()>& give_back,
                              const std::function<bool()>& take_again);
  // Turns a failed index operation into action: a replaced file is
  // reopened, a damaged one rebuilt, and the move is started again
  // (through guarded()); anything else throws DbError.
  void check_index(Index& ix, const NtxStatus& st);
  // Rebuilds one damaged index under the file lock (taken for the rebuild
  // when this open does not hold it; DbError when it cannot be had).
  void rebuild_damaged(Index& ix, const NtxStatus& st);
  // Runs one navigation call; when an index had to be reopened or rebuilt
  // on the way, puts the area back where it was and runs it again.
  template <class F>
  auto guarded(F&& move) -> decltype(move());
  void rebuild_indexes(const std::vector<Index*>& which);
  // One builder per index of `which`, room for `count` keys each.
  std::vector<std::unique_ptr<NtxBuilder>> index_builders(const std::vector<Index*>& which, std::uint32_t count);
  // `built` takes the place of the index's open file.
  void adopt_index(Index& ix, std::unique_ptr<NtxIndex> built);
  void sync_cursor(Index& ix);
  // Natural-order moves over visible records; return false when none.
  bool natural_forward(std::uint32_t from);
  bool natural_backward(std::uint32_t from);
  // Index-order moves over visible records from the cursor's item.
  bool index_forward(Index& ix, bool include_current);
  bool index_backward(Index& ix, bool include_current);
  void skip_natural(std::int64_t n);
  void skip_index(Index& ix, std::int64_t n);
  bool locate_from(bool include_current);
  void crash_point(CrashPoint p);
  // Opens an update on each of `touched` (marking it on disk), with the
  // table's write lock taken by `take`; a replaced index is reopened and a
  // damaged one rebuilt with the lock given up by `release`. Throws DbError.
  void begin_updates(const std::vector<Index*>& touched, const std::function<void()>& take,
                     const std::function<void()>& release);
  // commit(); with then_unlock, a commit that holds the table's write lock
  // at its end releases it together with every record lock and the file
  // lock and returns true (else the locks are left to the caller).
  bool commit_record(bool then_unlock);
  // The commit of an appended record while bulk appends are on.
  void commit_to_batch();
  // For a batch that is not written: takes the keys of its records out of
  // the indexes and ends their updates (an index in `broken`, or one that
  // refuses a key's removal, stays marked and is rebuilt by its next
  // user), and forgets the records. The write lock stays to the caller.
  void take_back_batch(const std::vector<Index*>& broken);
  // commit(), and the batch written: before anything but the next append.
  void settle();
  // Marks every attached index half-written before the table changes under
  // it as a whole (a zap); the rebuild that follows clears the mark.
  void mark_indexes_for_rebuild();
  // Throws DbError unless this open may write the current record: an
  // exclusive open, this station's record or file lock, or a new record.
  void require_write_lock(const char* what);
  // Throws DbError while a stopped station's posting that names this table
  // waits to be finished (pack and zap move records it names by number).
  void require_no_posting_left();

  WorkAreas& owner_;
  int number_;
  std::string alias_;
  std::unique_ptr<DbfFile> file_;
  std::uint64_t table_id_ = 0;  // changes with every open

  // Current record.
  std::vector<char> buf_;   // the record as read and written
  std::vector<char> orig_;  // as read, kept once a write starts (old keys)
  std::uint32_t recno_ = 0;
  bool loaded_ = false;
  bool dirty_ = false;
  bool pending_append_ = false;  // buf_ is a new record, not yet in the file
  bool bulk_ = false;            // bulk appends on
  BulkWrites bulk_writes_ = BulkWrites::BySize;
  bool batch_open_ = false;      // a batch holds the write lock and index updates
  bool appending_ = false;       // inside append_record(): the batch stays open
  std::vector<Index*> batch_broken_;  // indexes that refused a key of the batch
  NtxStatus batch_why_;
  void (*crash_hook_)(CrashPoint) = nullptr;
  bool eof_ = true, bof_ = true, found_ = false;
  const char* override_ = nullptr;

  std::vector<std::unique_ptr<Index>> indexes_;
  int order_ = 0;

  std::string filter_text_;
  std::unique_ptr<Condition> filter_;
  std::unique_ptr<Condition> locate_;
  std::string lock_pending_;
};

// Bulk appends on an area for a scope (see WorkArea::begin_bulk_appends).
// finish() writes what is collected and reports a failure; the destructor
// writes what is left when finish() was not called, and, should that fail
// while an exception is already on its way, leaves the indexes marked for
// a rebuild.
class BulkAppends {
 public:
  explicit BulkAppends(WorkArea& area, BulkWrites writes = BulkWrites::BySize) : area_(area) {
    area_.begin_bulk_appends(writes);
  }
  ~BulkAppends() {
    try {
      area_.end_bulk_appends();
    } catch (...) {
      // The write failed: nothing reached the count, and the indexes are
      // marked for a rebuild by whoever uses them next.
    }
  }
  BulkAppends(const BulkAppends&) = delete;
  BulkAppends& operator=(const BulkAppends&) = delete;
  void finish() { area_.end_bulk_appends(); }

 private:
  WorkArea& area_;
};

}  // namespace pelora::db
