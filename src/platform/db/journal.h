#pragma once
// The posting journal: a change over several tables made all or nothing,
// although the tables know no transactions and a station may be killed at
// any instant (a power cut, a closed terminal window).
//
// A posting first describes everything it will write as an Intent: the
// records it changes (as drafts of their new contents, field by field) and
// the records it appends (whole), together with the locks it holds. The
// station's Journal then
//   1. writes the whole intent into the station's journal file and makes it
//      durable (the one extra durable write a posting costs),
//   2. writes the tables through the posting's own work areas,
//   3. passes the durable commit point of the tables,
//   4. empties its journal file.
// A station killed after 1 leaves its journal behind. Whoever looks next (a
// station opening a table, every login, every posting) and finds a journal
// with something in it whose station is gone finishes it: under the locks
// the posting held, each change not yet made is made and each append not
// yet there is appended; the tables then hold the whole posting. A station
// killed before 1 has written nothing to the tables.
//
// Finishing is idempotent. A changed field is written only where it still
// holds the value it had before the posting (a field that holds the new
// value is done; one that holds a third value was changed by someone since,
// and stays). An append is recognised by its bytes among the records
// appended after the count the table had when the intent was made.
//
// Whose journal: every station claims one file of the journal folder
// ("<n>.JNL") and holds an open-file-description lock on it for as long as
// it lives. The kernel drops the lock with the process, so a file that holds
// an intent and whose lock can be had belongs to a station that is gone.
// A station never finishes the journal of a live one.
//
// Not thread-safe: one Journal belongs to one station (one WorkAreas).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/record_draft.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"

namespace pelora::db {

class WorkAreas;

// What one posting will write. Made after the posting's locks are held and
// before its first write; the areas it names stay open until it is posted.
class Intent {
 public:
  // `what` names the posting in the log of a station that finishes it.
  explicit Intent(std::string what = {});
  Intent(const Intent&) = delete;
  Intent& operator=(const Intent&) = delete;
  ~Intent();

  // The locks the posting holds, in the order it took them; a station that
  // finishes the posting takes them in this order too.
  void lock_record(WorkArea& area, std::uint32_t recno);
  void lock_file(WorkArea& area);

  // Record `recno` of `area` as it is now, to be changed: the draft starts
  // as the record's bytes, and what differs from them when the intent is
  // posted is written. The same record asked for again gives the same
  // draft. REQUIRES: 1 <= recno <= area.lastrec(), held under the
  // posting's lock.
  Draft& change(WorkArea& area, std::uint32_t recno);
  // A new record of `area`: blank, or a copy of `raw` (deletion byte
  // first, the table's record length).
  Draft& append(WorkArea& area);
  Draft& append(WorkArea& area, std::string raw);

  bool empty() const { return ops_.empty(); }
  const std::string& what() const { return what_; }

 private:
  friend class Journal;
  struct Op {
    bool append = false;
    WorkArea* area = nullptr;
    std::uint32_t recno = 0;  // change: the record; append: the table's count when asked
    std::string before;       // change: the record's bytes when asked
    std::unique_ptr<Draft> draft;
  };
  struct Lock {
    WorkArea* area = nullptr;
    std::uint32_t recno = 0;  // 0: the file lock
  };
  std::string what_;
  std::vector<std::unique_ptr<Op>> ops_;
  std::vector<Lock> locks_;
};

class Journal {
 public:
  explicit Journal(WorkAreas& areas);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // The folder of the journal files, which every station of the office
  // sees, and the folder the tables' paths are written relative to (the
  // program root: stations may mount the office under different paths).
  // Until it is placed, post() refuses.
  void place(const std::filesystem::path& folder, const std::filesystem::path& base);
  bool placed() const { return !folder_.empty(); }
  // Where this station's finishing of other stations' postings is told
  // (one line each); and a failure to finish one.
  void set_log(std::function<void(std::string_view)> log) { log_ = std::move(log); }

  // Writes the intent durably, writes it to the tables through its areas,
  // passes the durable commit point and empties the journal. Throws
  // DbError when the journal cannot be written (nothing of the posting is
  // written then) or a table write fails. A run of appends to one table
  // (one after another in the intent, nothing between them) that the
  // posting holds the file lock of goes in with one write, all or none; a
  // failed write that left nothing of the posting in any table (its first
  // write was such a run, or a single append) empties the journal: the
  // posting is not made. Otherwise the journal stays, and the station's
  // next posting or table open, or another station once this one is gone,
  // finishes it. An area of the posting keeps nothing unwritten after a
  // failure.
  // REQUIRES: placed(); every lock of the intent is held.
  void post(const Intent& intent);

  // Finishes what this station's own journal still holds and every journal
  // of a station that is gone, each under its posting's locks, each lock
  // tried as `wait` says; a journal whose locks are held elsewhere is left
  // for a later look. Returns how many postings were finished. Failures
  // are logged, never thrown: the look is made before other work, which
  // goes on.
  int finish_left(const WaitPolicy& wait = WaitPolicy::once());

  // Whether a posting that names `table` waits to be finished: this
  // station's own, one of a station that is gone, or one a running station
  // keeps after a failed table write. With `appends`, only
  // one that appends to `table` a record (raw, deletion byte first) for
  // which it holds.
  bool waits_on(const std::filesystem::path& table,
                const std::function<bool(std::string_view record)>& appends = {});

  // The number of this station's journal file (0 before its first post or
  // look), for the log.
  int number() const { return number_; }

 private:
  struct Parsed;
  // The journal files that hold something, by number.
  std::vector<std::pair<int, std::filesystem::path>> files_with_postings() const;
  // Claims a journal file of its own: the first whose lock is free.
  void claim();
  enum class Finish { Empty, Finished, Left };
  // Finishes what the journal file open as `fd` (its lock held) holds.
  Finish finish_file(int fd, const std::filesystem::path& path, const WaitPolicy& wait);
  // Finishes the posting a journal holds; false when a table or lock could
  // not be had (the journal stays), with why in `why`.
  bool redo(const Parsed& p, const WaitPolicy& wait, std::string* why);
  // Whether this station has `table` open exclusively in one of its areas:
  // a posting naming it waits for that open, and no other station blocks
  // it (redo then leaves `why` empty and nothing is logged).
  bool open_exclusively_here(const std::filesystem::path& table);
  // Its writes, once its tables are open and its locks held.
  bool redo_ops(const Parsed& p, std::vector<std::unique_ptr<WorkArea>>& tables, const WaitPolicy& wait,
                std::string* why);
  std::string serialise(const Intent& in) const;
  void log(std::string_view line);

  WorkAreas& areas_;
  std::filesystem::path folder_, base_;
  int fd_ = -1;     // this station's journal file, its lock held
  int number_ = 0;
  bool finishing_ = false;  // inside finish_left(): no second look
  std::map<std::string, std::string> waiting_;  // journal file -> what its log line said last
  std::function<void(std::string_view)> log_;
};

}  // namespace pelora::db
