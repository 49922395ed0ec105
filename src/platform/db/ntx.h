#pragma once
// One open NTX index file: an on-disk B-tree of 1024-byte pages in the
// published NTX layout, shared between stations (separate processes) that
// hold the same file open.
//
// Keys are byte strings of exactly the index's key size, compared as
// unsigned bytes; equal keys are kept in record-number order, so (key,
// recno) is the full sort key. This class never evaluates the key
// expression: it stores the text in the header and gives it back; the
// caller computes keys.
//
// Sharing: the file is mapped shared. Every modification runs under an
// exclusive open-file-description lock (the index file's own, or its
// cover's: see below) and bumps a change counter in the header, which is
// odd while the update is in progress.
// Readers walk the mapped pages without a lock and compare the counter
// before and after; when a writer was active they walk again under the
// shared locks. A reader therefore never sees a half-updated tree, and nothing read
// before another station's write is used after it. Opens belong to one
// process: after fork() the child opens its own (locks go with the open
// file description, which fork shares). An index file is never truncated or
// rewritten in place (other stations have it mapped); NtxBuilder replaces it.
//
// Crashes: a process killed mid-update leaves the counter odd while nobody
// holds the lock. Every open and every operation that finds that state
// reports NtxCode::Crashed: the caller rebuilds the index (NtxBuilder);
// nothing here ever repairs one.
//
// Covered opens: the indexes of a table are opened with the table's write
// lock as their cover (NtxCover). Then the cover, not the file's own lock,
// is the lock of every update: a commit that changes seven indexes holds
// one lock instead of seven, and its append needs no other. Readers that
// have to tell a running update from a crashed one hold the cover shared
// and the file's own lock shared. A table's open under its file lock keeps
// the cover from one commit to the next (no other open may write the table
// then), so a reader that meets an update walks again without locks for a
// while before it waits for the cover. This is sound as long as every writer of
// the file uses the same cover, i.e. the file is written only through its
// table (the table store does nothing else). An open without a cover (a
// test, a check) uses the file's own lock: it reads consistently, but it
// must not write a file that a table has open, and an update of a covered
// writer in progress looks crashed to it.
//
// Rebuilds: NtxBuilder writes a new file under a temporary name and renames
// it over the old one, then marks the old file as superseded. Stations
// still holding the old file see stale() turn true (one memory read) and
// call reopen(); writes into a superseded file are refused with
// NtxCode::Stale so that no key is lost in the old copy.
//
// Not thread-safe: one object (and its cursors) belongs to one thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/ntx_format.h"

namespace pelora::db {

class NtxFile;  // internal: file, mapping and locks
namespace ntx {
class CheckedPages;
class TreeWriter;
}

enum class NtxCode {
  Ok,
  NotFound,        // no such file; erase: no such (key, recno) item
  Duplicate,       // insert into a unique index: the key is there already
  Malformed,       // not a valid index file, or a broken page (rebuild it)
  Crashed,         // left half-written by a process that died (rebuild it)
  Stale,           // the file was replaced by a rebuild (reopen it)
  ReadOnly,        // a write on an index opened read-only
  InvalidArgument, // key of the wrong size, bad NtxInfo
  IoError,         // the system refused (permissions, disk full, ...)
};

// Outcome of an index operation. Expected failures are values, not
// exceptions; the message names the file.
class NtxStatus {
 public:
  NtxStatus() = default;  // Ok
  NtxStatus(NtxCode code, std::string message) : code_(code), message_(std::move(message)) {}

  bool ok() const { return code_ == NtxCode::Ok; }
  explicit operator bool() const { return ok(); }
  NtxCode code() const { return code_; }
  const std::string& message() const { return message_; }
  // True when the cure is rebuilding the index (Malformed or Crashed).
  bool needs_rebuild() const { return code_ == NtxCode::Malformed || code_ == NtxCode::Crashed; }

 private:
  NtxCode code_ = NtxCode::Ok;
  std::string message_;
};

// What the header says about the index.
struct NtxInfo {
  std::string key_expr;           // at most 255 bytes
  std::uint16_t key_size = 0;     // 1..256
  std::uint16_t key_decimals = 0; // for numeric keys; stored, not used here
  bool unique = false;            // keep only the first record of each key
};

// The lock outside the index file that covers its updates (see above).
// lock() blocks and returns false only when the system refuses. Exclusive
// holds nest: an update inside a commit that holds the cover costs nothing.
class NtxCover {
 public:
  virtual bool lock(bool exclusive) = 0;
  virtual void unlock(bool exclusive) = 0;

 protected:
  virtual ~NtxCover() = default;
};

class NtxIndex {
 public:
  // Opens and validates an existing index (header only; pages are checked
  // as they are read). On failure *out stays empty and the status says why:
  // NotFound, Malformed, Crashed or IoError. With `cover`, which must
  // outlive the open, updates run under the cover instead of the file's
  // own lock.
  static NtxStatus open(const std::filesystem::path& path, bool read_only,
                        std::unique_ptr<NtxIndex>* out, NtxCover* cover = nullptr);

  ~NtxIndex();
  NtxIndex(const NtxIndex&) = delete;
  NtxIndex& operator=(const NtxIndex&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const NtxInfo& info() const { return info_; }
  bool read_only() const { return read_only_; }

  // Adds one item. On a unique index an existing equal key makes this a
  // no-op returning Duplicate.
  // REQUIRES: key.size() == info().key_size (else InvalidArgument).
  NtxStatus insert(std::string_view key, std::uint32_t recno);

  // Removes the item (key, recno); NotFound when it is not there.
  // REQUIRES: key.size() == info().key_size (else InvalidArgument).
  NtxStatus erase(std::string_view key, std::uint32_t recno);

  // A key change of one record: removes (old_key, recno) and adds
  // (new_key, recno) in one update (one lock, one counter step). When the
  // old item is missing the new one is still added and NotFound returned.
  // Equal keys: nothing to do.
  // REQUIRES: both keys of info().key_size bytes (else InvalidArgument).
  NtxStatus replace(std::string_view old_key, std::string_view new_key, std::uint32_t recno);

  // ---- One change spread over several indexes ----
  // A table commit changes a record and then each index in turn. To leave
  // no unmarked gap for a kill to fall into, it opens an update on every
  // index first (begin_update: exclusive lock, file checked, pages for an
  // insert reserved, update marked in progress on disk), writes the record,
  // makes its changes (insert/erase/replace run inside the open update),
  // and only then ends the updates. A process killed anywhere in between
  // leaves each touched index marked half-written, so the next user
  // rebuilds it from the table.
  // On failure nothing is held: Crashed, Malformed, Stale or IoError.
  NtxStatus begin_update();
  // Marks the file whole again and releases the lock.
  void end_update();
  // Releases the lock and leaves the file marked half-written, for a change
  // that could not be completed: the index is rebuilt by its next user.
  void abandon_update();
  bool in_update() const { return held_ != nullptr; }
  // Marks a file that is about to disagree with its table (the table is
  // packed or emptied next) as half-written, so that a kill before its
  // rebuild is noticed.
  NtxStatus mark_for_rebuild();

  // Counts the items by walking the tree.
  NtxStatus count(std::uint64_t* n) const;

  // Walks the whole tree and checks its structure: pages inside the file,
  // no page reached twice, item counts and offsets within the page, keys in
  // order, leaves all at one depth. Optionally returns the item count.
  NtxStatus verify(std::uint64_t* n = nullptr) const;

  // True once a rebuild has replaced this file (one memory read). The
  // caller then reopen()s; cursors re-find their place by themselves.
  bool stale() const;
  // True when the path no longer names the file held open (deleted, or
  // replaced by something other than NtxBuilder). Costs a stat().
  bool path_changed() const;
  // Opens the file now at path() in place of the one held. On failure the
  // old file stays open.
  NtxStatus reopen();

  // ---- Durability (see durable.h) ----
  // Whether this open changed the file since its last sync().
  bool unsynced() const { return unsynced_; }
  // Whether the file took its name by a rename (a rebuild) since the last
  // sync(), so that its folder has to reach the disk too.
  bool folder_unsynced() const { return folder_unsynced_; }
  void set_folder_unsynced() { unsynced_ = folder_unsynced_ = true; }
  // fdatasync of what this open changed; IoError when the system refuses.
  NtxStatus sync();
  // Starts writing what this open changed to the disk, without waiting (a
  // head start for sync(), as DbfFile::start_sync()).
  void start_sync();

 private:
  friend class NtxCursor;
  friend class NtxBuilder;
  NtxIndex();

  NtxStatus load(const std::filesystem::path& path, bool read_only);
  NtxStatus check_key(std::string_view key) const;
  // The locks of an update (cover, or the file's own lock exclusive), and
  // those under which an odd counter means a crash (cover and file shared).
  bool lock_for_update();
  void unlock_for_update();
  bool lock_for_judgement() const;
  void unlock_for_judgement() const;
  // Runs `change` (on an ntx::TreeWriter) under the exclusive lock.
  template <class F>
  NtxStatus update(F&& change);

  std::filesystem::path path_;
  NtxInfo info_;
  ntx::Geometry geom_;
  bool read_only_ = false;
  NtxCover* cover_ = nullptr;
  std::unique_ptr<NtxFile> file_;
  std::uint64_t generation_ = 0;  // bumped by reopen(); cursors compare it
  std::vector<ntx::Level> write_path_;  // scratch of insert/erase, kept to save allocations
  bool unsynced_ = false;
  bool folder_unsynced_ = false;
  std::unique_ptr<ntx::CheckedPages> checked_;  // pages this open's writers found well-formed
  std::unique_ptr<ntx::TreeWriter> held_;  // the open update of begin_update()
};

// A position in one index: the current item, or EOF past the last. The
// index must outlive the cursor. Every move checks the header's change
// counter; after another station's write (or a reopen) the cursor first
// re-finds its item by (key, recno), or the next greater one if the item
// is gone.
class NtxCursor {
 public:
  explicit NtxCursor(const NtxIndex& index);

  // Soft seek: positions on the first item whose key, compared over the
  // length of `prefix` only, is >= prefix; EOF when there is none. found()
  // tells whether that key starts with prefix. A prefix longer than the key
  // is cut to the key size.
  NtxStatus seek(std::string_view prefix);
  // Positions on the item (key, recno), or on the next greater one (then
  // found() is false) — the table layer's way back to its record.
  NtxStatus seek(std::string_view key, std::uint32_t recno);
  NtxStatus first();  // EOF (and BOF) on an empty index
  NtxStatus last();   // EOF (and BOF) on an empty index
  // To the next item; past the last: EOF. At EOF: stays at EOF.
  NtxStatus next();
  // To the previous item; before the first: BOF, staying on the first
  // item. At EOF: to the last item.
  NtxStatus prev();

  bool eof() const { return cur_.eof; }
  bool bof() const { return cur_.bof; }
  // Whether the last seek found its key; false after the other moves.
  bool found() const { return cur_.found; }
  // REQUIRES: !eof().
  std::uint32_t recno() const { return cur_.recno; }
  std::string_view key() const { return cur_.key; }

 private:
  struct State {
    std::vector<ntx::Level> path;  // root .. page of the current item
    std::string key;               // current item, copied out of the page
    std::uint32_t recno = 0;
    bool eof = true;
    bool bof = false;
    bool found = false;
  };
  enum class Move { Seek, SeekExact, First, Last, Next, Prev };
  NtxStatus run(Move move, std::string_view key, std::uint32_t recno);
  NtxStatus step(Move move, std::string_view key, std::uint32_t recno, bool refind, State* s) const;

  const NtxIndex* index_;
  State cur_;
  State tmp_;                     // a move works on this copy until proven consistent
  bool positioned_ = false;       // a move has been made at all
  std::uint64_t counter_ = 0;     // change counter cur_.path was read at
  std::uint64_t generation_ = 0;  // index generation cur_.path belongs to
};

// A built index written beside its file under a temporary name (marked as
// being written, file_mode.h) and not yet in its place: the indexes of a
// table rewritten whole (a pack) are all written first and take their
// names only when every one of them could be written, together with the
// table. Destroyed before it is placed, or after put_back(), it removes its
// file, and the old one stays as it was.
class NtxPending {
 public:
  ~NtxPending();
  NtxPending(const NtxPending&) = delete;
  NtxPending& operator=(const NtxPending&) = delete;

  const std::filesystem::path& target() const { return target_; }

  // Gives the new file the index's name. Where the file system swaps two
  // names in one step, the old file keeps its contents under the temporary
  // name until settle(), so that put_back() can undo this; elsewhere the
  // old file is replaced and marked superseded, as replace() does.
  NtxStatus place();
  // Gives the new file the index's name; the old one is marked superseded.
  NtxStatus replace();
  // Undoes place(): the old file has its name again. False when place()
  // replaced it (the new file, written held back, stays half-written for a
  // rebuild by the next user).
  bool put_back();
  // After place(): the new file marked whole (it was written held back)
  // and the old one, superseded, removed.
  NtxStatus settle();

 private:
  friend class NtxBuilder;
  NtxPending(std::filesystem::path target, std::filesystem::path tmp, int mark);
  NtxStatus fail(const std::string& what, int err) const;

  std::filesystem::path target_;
  std::filesystem::path tmp_;
  int mark_ = -1;        // holds the mark of the temporary file
  bool placed_ = false;  // it has the target's name
  bool swapped_ = false; // placed by a swap: the old file is at tmp_
};

// Builds a complete index from (key, recno) pairs given in any order:
// sorted inside (equal keys by recno), written bottom-up into a temporary
// file in the target's directory and renamed over `path`, so other stations
// never see a half-built file. The old file, if any, is marked superseded.
// The caller keeps the table from changing while it collects the keys
// (file lock), or the new index misses those changes.
class NtxBuilder {
 public:
  explicit NtxBuilder(NtxInfo info);
  NtxBuilder(const NtxBuilder&) = delete;
  NtxBuilder& operator=(const NtxBuilder&) = delete;

  void reserve(std::size_t items);
  // REQUIRES: key.size() == info.key_size (a wrong size fails finish()).
  void add(std::string_view key, std::uint32_t recno);
  std::size_t size() const { return recnos_.size(); }

  // Writes the index. With `out`, also opens it (read-write, under `cover`).
  NtxStatus finish(const std::filesystem::path& path, std::unique_ptr<NtxIndex>* out = nullptr,
                   NtxCover* cover = nullptr);
  // Writes the index beside `path`, not yet in its place (NtxPending). With
  // `held_back` the file reads as half-written until NtxPending::settle():
  // one that took its name and was never settled (a stop) is rebuilt by its
  // next user.
  NtxStatus write_beside(const std::filesystem::path& path, bool held_back, std::unique_ptr<NtxPending>* out);

 private:
  NtxInfo info_;
  std::string keys_;                  // key_size bytes per item, in add() order
  std::vector<std::uint32_t> recnos_;
  bool bad_key_ = false;
};

}  // namespace pelora::db
