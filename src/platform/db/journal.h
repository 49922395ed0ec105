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
//   2. writes the tables through the posting's own work areas, noting in
//      the journal (without a flush) each write as it is made,
//   3. passes the durable commit point of the tables,
//   4. empties its journal file.
// A journal with an intent in it is a posting made, whoever comes next. A
// station killed after 1 leaves its journal behind; a station whose table
// write failed after a part of the posting reached a table (a full disk)
// hands its journal over and goes on working. Whoever looks next (a
// station opening a table, taking a lock, every login, every posting) and
// finds such a journal finishes it: under the locks the posting held, each
// change not yet made is made and each append not yet there is appended;
// the tables then hold the whole posting. A station killed before 1, or
// whose first table write was refused, has written nothing to the tables:
// that posting is not made.
//
// The contract towards every other writer: a posting left in a journal is
// finished before anybody takes its place. A station that gets a lock on a
// record the posting writes, or the file lock of a table it names, finishes
// it first (giving that lock back meanwhile, so that the posting can take
// its own locks); when that cannot be done yet (its locks are held
// elsewhere, the disk is still full) the lock is refused as "still being
// booked" (WorkArea::lock_pending()), never granted. A number drawn from a
// table counts the numbers that a waiting posting appends to it
// (waiting_appends()). No table a waiting posting names is packed.
//
// Finishing is idempotent and exact. A write noted as made is not made
// again. A change not noted is written field by field where the field still
// holds the value it had before the posting (a field that holds the new
// value is done; one that holds a third value was changed by someone since,
// and stays). An append not noted is looked for by its bytes among the
// records appended after the count the table had when the intent was made;
// one found means that every append before it in the same run is there too
// (they went in before it, or with it in one write), whatever has been
// changed in them since.
//
// Whose journal: every station claims one file of the journal folder
// ("<n>.JNL") and holds an open-file-description lock on its first byte for
// as long as it posts through it. The kernel drops the lock with the
// process, so a file that holds an intent and whose lock can be had belongs
// to a station that is gone, or was handed over by a running one (which
// then holds the second byte, so that the log can say which). A station
// never finishes a posting another one is still writing.
//
// Finding them fast: the journal folder's map file ("PENDING.MAP") has one
// byte per journal file, '1' from before its intent is written until it is
// emptied. The look every table open and every lock makes reads the map
// (one small read) and opens only the journals it marks; the login looks
// at every file of the folder (a power cut may have taken a mark back,
// never a flushed intent) and marks what it finds.
//
// Not thread-safe: one Journal belongs to one station (one WorkAreas).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/record_draft.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"

namespace pelora::db {

class WorkAreas;

// post() failed after a part of the posting reached a table: the posting is
// made. Its journal is handed over, and the next look of any station (this
// one included) finishes it once the write goes through. what() is the
// failed write's message (it names the file).
class PostingLeft : public DbError {
 public:
  using DbError::DbError;
};

// post() failed before anything of the posting reached a table (its
// journal could not be written, or its first table write was refused):
// the posting is not made and nothing will make it later. what() is the
// failed write's message.
class PostingNotMade : public DbError {
 public:
  using DbError::DbError;
};

// What one posting will write. Made after the posting's locks are held and
// before its first write; the areas it names stay open until it is posted.
class Intent {
 public:
  // `what` names the posting in the log of a station that finishes it.
  explicit Intent(std::string what = {});
  Intent(const Intent&) = delete;
  Intent& operator=(const Intent&) = delete;
  ~Intent();

  // Who makes the posting (the user logged in), for the log of a station
  // that finishes it.
  void set_by(std::string by) { by_ = std::move(by); }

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
  std::string by_;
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
  // passes the durable commit point and empties the journal. A run of
  // appends to one table (one after another in the intent, nothing between
  // them) that the posting holds the file lock of goes in with one write,
  // all or none. Throws PostingNotMade when the journal cannot be written
  // or the first table write fails with nothing of the posting in any
  // table (the journal is emptied: the posting is not made); PostingLeft
  // when a later table write fails (the journal is handed over, to be
  // finished as the header says; this station claims another file for its
  // next posting). An area of the posting keeps nothing unwritten after a
  // failure.
  // REQUIRES: placed(); every lock of the intent is held.
  void post(const Intent& intent);

  // Finishes every posting left in a journal (of a station that is gone, or
  // handed over), each under its posting's locks, each lock tried as `wait`
  // says; a posting whose locks are held elsewhere is left for a later
  // look. With `every_file`, every journal file of the folder is looked at
  // (the login, and whatever may meet a journal brought back by a power
  // cut), else only those the map marks (the quick look of every table
  // open and every lock). Returns how many postings were finished.
  // Failures are logged, never thrown: the look is made before other work,
  // which goes on.
  int finish_left(const WaitPolicy& wait = WaitPolicy::once(), bool every_file = true);

  // The posting left in a journal (not one a running station is writing)
  // that a lock on record `recno` of `table` (0: its file lock) would come
  // between: one that changes or locks that record, or may have appended it;
  // for the file lock, one that names the table at all. Its description
  // (what the log calls it), or "" when there is none.
  std::string left_posting_at(const std::filesystem::path& table, std::uint32_t recno);

  // Whether a posting that names `table` waits to be finished: one left in
  // a journal, this station's own, or one a running station is writing.
  // With `appends`, only one that appends to `table` a record (raw,
  // deletion byte first) for which it holds. Every journal file is looked
  // at (for a pack, which must not move a record such a posting names).
  bool waits_on(const std::filesystem::path& table,
                const std::function<bool(std::string_view record)>& appends = {});

  // Calls `record` with every record (raw, deletion byte first) that a
  // posting not yet finished appends to `table` (left in a journal, or
  // being written by another station): a number drawn from the table must
  // count them.
  void waiting_appends(const std::filesystem::path& table, const std::function<void(std::string_view record)>& record);

  // The number of this station's journal file (0 before its first post or
  // look), for the log.
  int number() const { return number_; }

 private:
  struct Parsed;
  struct Candidate {
    int number = 0;
    std::filesystem::path path;
  };
  // The journal files that hold something (every file of the folder), by
  // number; marks them in the map.
  std::vector<Candidate> files_with_postings();
  // The journal files the map marks, this station's own claimed file
  // left out.
  std::vector<Candidate> marked_files();
  // Claims a journal file of its own: the first whose lock is free and
  // that no running station has handed over.
  void claim();
  // Gives this station's journal (holding a posting made in part) over to
  // whoever looks next.
  void hand_over();
  // Closes the files this station handed over that are emptied by now.
  void forget_finished_handovers();
  enum class Finish { Empty, Finished, Left };
  // Finishes what the journal file open as `fd` (its lock held) holds.
  Finish finish_file(int fd, const Candidate& file, const WaitPolicy& wait);
  // Finishes the posting a journal holds; false when a table or lock could
  // not be had (the journal stays), with why in `why`. Notes its writes in
  // the journal open as `fd`.
  bool redo(const Parsed& p, int fd, const WaitPolicy& wait, std::string* why);
  // Whether this station has `table` open exclusively in one of its areas:
  // a posting naming it waits for that open, and no other station blocks
  // it (redo then leaves `why` empty and nothing is logged).
  bool open_exclusively_here(const std::filesystem::path& table);
  // Its writes, once its tables are open and its locks held.
  bool redo_ops(const Parsed& p, int fd, std::vector<std::unique_ptr<WorkArea>>& tables, const WaitPolicy& wait,
                std::string* why);
  // The posting a journal file holds, read without its lock; nullopt for
  // an empty or cut file. With `left_only`, also for one its station is
  // writing now (it holds the file's lock).
  std::optional<Parsed> read_posting(const Candidate& file, bool left_only = false);
  std::string serialise(const Intent& in) const;
  void log(std::string_view line);
  // The map: byte n is '1' while journal n may hold a posting.
  // Throws DbError (naming journal n) when the system refuses.
  void mark(int n, bool pending);
  // Opens the map, making it when missing; false (errno set) when refused.
  bool open_map();

  WorkAreas& areas_;
  std::filesystem::path folder_, base_;
  int fd_ = -1;     // this station's journal file, its lock held
  int number_ = 0;
  int map_fd_ = -1;
  bool finishing_ = false;  // inside finish_left(): no second look
  // Journal files this station handed over (it holds their second byte),
  // by number.
  std::map<int, int> handed_;
  // Other stations' journal files, open for reading, by number.
  std::map<int, int> peek_fds_;
  std::map<std::string, std::string> waiting_;  // journal file -> what its log line said last
  std::function<void(std::string_view)> log_;
};

}  // namespace pelora::db
