#pragma once
// One open table file: its header and fields, record reads and writes, the
// append protocol and the locks of this open. It keeps nothing of the
// records themselves; callers decide what to buffer.
//
// Crash safety: an append writes the whole final record (with the end
// marker) before the header count, so a process killed at any point leaves the old count
// and whole old records. An append whose write fails (a full disk) cuts
// off what it wrote of its record(s) and puts the end marker back, so the
// file ends where its count says, as before the append. A file shorter than its count says (a remnant of a
// writer that did it the other way round, or a torn copy) opens with the
// records it really holds; the count is repaired only by an exclusive open
// or under the table's write lock.
//
// Replacement: a pack renames a new file over the table while it holds the
// old one's exclusive open lock, and gives that lock up only once the new
// file has the name (and is locked itself). An open finds its file by name
// before it can take the open lock, so it may end up locking the old file
// the moment the pack lets go of it: a file nobody else reads or writes any
// more, whose record numbers are not those of the table's indexes. An open
// therefore checks, under its open lock, that the name still means the file
// it holds, and starts again on the new one when it does not.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/dbf_header.h"
#include "platform/db/table_locks.h"
#include "platform/db/table_views.h"
#include "platform/sys/temp_files.h"

namespace pelora::db {

enum class OpenMode { Shared, Exclusive };

// Outcome of opening a table. Expected failures are values, not exceptions.
enum class OpenStatus {
  Ok,
  NotFound,     // no such file
  InUse,        // exclusive open wanted while another open exists, or the
                // table is open exclusively elsewhere
  BadTable,     // not a valid table (message says why)
  IoError,      // the system refused (permissions, ...)
  AliasInUse,   // another work area already uses that alias
  BadIndex,     // an index could not be attached (message says why)
};

struct OpenResult {
  OpenResult() = default;
  OpenResult(OpenStatus s, std::string m) : status(s), message(std::move(m)) {}

  OpenStatus status = OpenStatus::Ok;
  std::string message;  // names the file; empty on success
  // On failure: the name of the file it is about ("PL_2026.DBF",
  // "PL_B2026.NTX"), for messages that name it; empty where unknown.
  std::string file;
  // On InUse: the posting still to be finished that holds it (as the log
  // names it; see journal.h), when it is that and not another station.
  std::string pending;
  // On success: what the open found wrong and put right (an exclusive open
  // repairing a header count larger than the file holds); else empty.
  std::string notice;
  explicit operator bool() const { return status == OpenStatus::Ok; }
};

class DbfFile {
 public:
  // Opens a table. On failure *out stays empty and the result says why.
  // An exclusive open also removes what a stopped pack or re-creation of
  // this table left behind (see remove_leftovers()). With `views` (the
  // station's, which must outlive the open), the open reads through the
  // view a former open of the same file left there, and leaves its own
  // there when it closes.
  static OpenResult open(const std::filesystem::path& path, OpenMode mode,
                         std::unique_ptr<DbfFile>* out, TableViews* views = nullptr);

  // Writes an empty table with these fields, replacing a file of that name
  // (written to a temporary name and renamed, so the old file is either
  // intact or replaced; the new one keeps its mode and group). Throws DbError on an invalid field list, when the
  // existing file is held open by any open, or when the system refuses.
  static void create(const std::filesystem::path& path, const std::vector<FieldSpec>& fields);

  // Writes an empty table with these fields into `temp`, the marked
  // temporary file of the table it is to become; the caller may open and
  // fill it under that name and then puts it in place (sys/temp_files.h).
  // Throws DbError on an invalid field list or when the system refuses
  // (also when `temp` could not be made).
  static void create_in(sys::MarkedTemp& temp, const std::vector<FieldSpec>& fields);

  // Throws TableInUse when `path` names a table that some open (any
  // process) holds; a missing file is fine. Used before replacing a file.
  static void ensure_not_open(const std::filesystem::path& path);

  ~DbfFile();
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The file name alone, for messages.
  std::string name() const { return path_.filename().string(); }
  const TableHeader& header() const { return header_; }
  const std::vector<FieldDesc>& fields() const { return header_.fields; }
  // The position of the field named `key` (upper case, as the header holds
  // names), the first one when a file names a field twice; -1 when there
  // is none. A binary search: screens and passes look fields up by name
  // for every record, and a passenger line has 264 of them.
  int field_position(std::string_view key) const;
  std::uint32_t record_length() const { return header_.record_length; }
  bool exclusive() const { return locks_.exclusive(); }
  TableLocks& locks() { return locks_; }

  // The record count as last read from the file.
  std::uint32_t record_count() const { return count_; }
  // Reads the count from the file again (another open may have appended).
  std::uint32_t refresh_count();

  // The record as the file holds it now, in place: records are read through
  // a shared read-only mapping of the table, so another station's write is
  // seen at once (the kernel keeps every open's view of the file one page
  // cache) and nothing is copied unless the caller copies it. nullptr for a
  // record beyond record_count().
  //
  // The pointer stays valid until release_retired(), zap(), replace_with()
  // or the close: when the count grows the mapping is extended at the same
  // address, and when it must move the old one is kept until then. Only the
  // records the count allows are ever mapped, and the file cannot shrink
  // under an open (only an exclusive open cuts or replaces it), so reading
  // a mapped record never faults.
  const char* record_at(std::uint32_t recno) {
    if (recno == 0 || recno > count_) return nullptr;
    std::uint64_t end = header_.header_length + std::uint64_t(recno) * header_.record_length;
    if (end > mapped_) map_records(count_);
    return view_ + (end - header_.record_length);
  }
  // Unmaps views given up since the last call. REQUIRES: no pointer from
  // record_at() is still in use.
  void release_retired();
  // Copies one record into buf. A record beyond the count reads as blank
  // with an active deletion byte. REQUIRES: buf holds record_length() bytes.
  void read_record(std::uint32_t recno, char* buf);
  // Reads up to n consecutive records from `first` into buf (n *
  // record_length() bytes) with one system call. Returns how many whole
  // records were read. For passes over the whole table: on a view freshly
  // mapped every page costs a fault on first touch, which on virtual
  // machines is several times dearer than the kernel's copy.
  std::uint32_t read_records(std::uint32_t first, std::uint32_t n, char* buf) const;
  // Writes one existing record in place.
  // REQUIRES: 1 <= recno <= record_count()
  void write_record(std::uint32_t recno, const char* buf);
  // Writes n consecutive existing records from `first` with one write.
  // REQUIRES: 1 <= first, first + n - 1 <= record_count(); buf holds n
  // records
  void write_records(std::uint32_t first, std::uint32_t n, const char* buf);

  // Appends a record under the table's write lock: re-reads the count, locks the
  // new record number (unless `lock` is false), writes record and end
  // marker, then the header. Returns the new record number, or 0 when the
  // record lock could not be had (another open holds the file lock).
  std::uint32_t append(const char* buf, bool lock = true);
  // The same in two steps, for an open no other open can append beside
  // (appends_alone()): start_append() hands the write of record and end
  // marker to a thread of its own (write_behind.h) and returns the record's
  // number; the caller may do other work (not with this file) until
  // finish_append(), which waits for the write and then writes the count,
  // or throws DbError when the write failed (the count then stays).
  bool appends_alone() const { return locks_.file_locked() || locks_.exclusive(); }
  std::uint32_t start_append(const char* buf);
  void finish_append();

  // Bulk appends, for an open no other open can append beside: exclusive,
  // or holding the file lock. stage_append() keeps the record in memory and
  // returns the number it gets; flush_appends() writes every staged record
  // with one write and then the header count once, so a process killed
  // before the count leaves the old count and whole old records, as a
  // single append does. Staged records are not readable (record_at(),
  // read_record()) before the flush. Throws DbError when neither lock is
  // held or the table would overflow. A flush whose write fails keeps the
  // records staged (the count unchanged, nothing of them in the file): the
  // caller undoes what it did for them (staged_record()) and discards them.
  std::uint32_t stage_append(const char* buf);
  void flush_appends();
  std::uint32_t staged_count() const { return staged_; }
  std::size_t staged_bytes() const { return stage_.size(); }
  // The i-th staged record (0 first), which gets number record_count() + 1 + i.
  const char* staged_record(std::uint32_t i) const { return stage_.data() + std::size_t(i) * header_.record_length; }
  // Forgets the staged records without writing them.
  void discard_staged() {
    stage_.clear();
    staged_ = 0;
  }

  // Empties the table (count 0 first, then the file is cut).
  // REQUIRES: exclusive()
  void zap();
  // Replaces the records by `count` records taken from another file that
  // holds this table's layout, e.g. a packed copy: renames `replacement`
  // over this file and re-opens it under the same exclusive lock.
  // REQUIRES: exclusive()
  void replace_with(const std::filesystem::path& replacement);

  // A blank record (deletion byte active, every field blank).
  const std::vector<char>& blank_record() const { return blank_; }

  // Test hook: called between writing an appended record and its header
  // count, so tests can kill the process at that point.
  void set_append_pause_hook(void (*hook)()) { append_pause_hook_ = hook; }
  // Test hook for every open in this process: called between finding the
  // file by its name and taking its open lock, so tests can replace the
  // table at that point. nullptr: none.
  static void set_open_pause_hook(void (*hook)());

  // ---- Durability (see durable.h) ----
  // Whether this open wrote to the file since its last sync().
  bool unsynced() const { return unsynced_; }
  // Whether the file was replaced by a rename since the last sync(), so
  // that its folder has to reach the disk too.
  bool folder_unsynced() const { return folder_unsynced_; }
  // Makes what this open wrote reach the disk (fdatasync). Throws DbError
  // when the system refuses. The caller syncs the folder when
  // folder_unsynced() said so.
  void sync();
  // Starts writing to the disk what this open wrote, without waiting: a
  // head start for sync(), which still has to follow. What may reach the
  // disk, and in what order, is no different from the kernel writing the
  // pages back on its own; failures are left for sync() to report.
  void start_sync();

 private:
  DbfFile(std::filesystem::path path, int fd, OpenMode mode);
  void load_header();                    // throws DbError
  std::uint32_t whole_records() const;   // records the file size holds
  void write_count(std::uint32_t count); // header date and count
  // The first header bytes are mapped shared, so the record count is read
  // and written without a system call and all opens see the same bytes.
  void map_header();
  void unmap_header();
  std::uint32_t header_count() const;
  // Makes the first `count` records readable through view_.
  void map_records(std::uint32_t count);
  void unmap_records();
  // Takes over a view a former open of this file kept in views_, limited
  // to what the count allows now.
  void adopt_view();
  // Takes the next record number (locking it when `lock`) and puts the
  // record and end marker into append_buf_; 0 when the lock was refused.
  std::uint32_t prepare_append(const char* buf, bool lock);
  std::uint64_t record_offset(std::uint32_t recno) const;
  // After a failed append write: the file cut back to `count` records and
  // the end marker. Never throws (the write's own error is on its way).
  void cut_back(std::uint32_t count) noexcept;
  void pwrite_all(const void* data, std::size_t n, std::uint64_t at);
  [[noreturn]] void io_fail(const char* what) const;

  std::filesystem::path path_;
  int fd_ = -1;
  TableLocks locks_;
  TableHeader header_;
  // (name, position) of every field, sorted by name then position.
  std::vector<std::pair<std::string, int>> by_name_;
  std::uint32_t count_ = 0;
  std::vector<char> blank_;
  std::vector<char> append_buf_;  // record and end marker of an append
  std::uint32_t started_ = 0;     // the record start_append() is writing
  std::vector<char> stage_;       // staged appends, back to back
  std::uint32_t staged_ = 0;      // records in stage_
  std::uint8_t* head_ = nullptr;   // shared mapping of the table header
  // The read-only view of the records: the file mapped ahead of its size
  // (so growth never moves it), readable only up to what the count allows.
  char* view_ = nullptr;
  std::uint64_t reserved_ = 0;  // bytes of address space at view_
  std::uint64_t mapped_ = 0;    // bytes of the file readable at view_
  std::vector<std::pair<char*, std::uint64_t>> retired_;  // outgrown views
  // Whether view_ maps a description of its own (no locks), so it may
  // outlive this open in views_.
  bool view_keepable_ = false;
  TableViews* views_ = nullptr;
  std::uint64_t dev_ = 0, ino_ = 0;  // the file, as fstat saw it at the open
  int year_ = 0, month_ = 0, day_ = 0;  // today's date for header updates
  void (*append_pause_hook_)() = nullptr;
  std::string repaired_;          // what load_header() put right
  bool unsynced_ = false;         // written since the last sync()
  bool folder_unsynced_ = false;  // replaced by a rename since the last sync()
};

}  // namespace pelora::db
