#pragma once
// A posting over several tables as one step: every lock first, then the
// writes in one fixed order, then the durable commit point, and only then
// may the screen say "saved".
//
//   core::Batch b(st);
//   b.lock_record(rech, rech_recno).lock_file(kasse);     // in the step's fixed order
//   b.write([&] { ...write the invoice by its record number... })
//    .write([&] { ...append the cash-book row... });
//   if (b.run() != core::BatchResult::Saved) return;      // refused: nothing written
//   core::WARN(st, "... gespeichert !");
//
// Taking every lock before the first write means a refused lock leaves no
// table half posted: the locks taken so far are given back and nothing is
// written. A write that throws leaves the locks released (the error
// boundary shows the fault); the writes before it stay written, as they
// would without a batch, and the step is not reported as saved.
//
// A posting whose refusals read differently (a line in use, a book in use)
// gives each lock a tag and, where it must, a wait of its own; refused()
// then names the one that was not had. A check runs at its place among the
// locks, once those before it are held: it opens a table whose lock comes
// next, or finds that what was totalled has changed meanwhile, and stops the
// batch with nothing written when it returns false.
//
//   b.lock_record(pl, line, {kLineWait, kLineInUse})
//    .check([&] { return still_the_same(); }, kChanged)
//    .check([&] { return open_book(kBookArea); }, kNotOpened)
//    .lock_file(st.areas.area(kBookArea), {kBookWait, kBookInUse});
//   if (b.run() != core::BatchResult::Saved) return message_for(b.refused());
//
// A posting that writes more than one record is all or nothing even when
// the station is killed in the middle: it describes its writes as a plan
// (db::Intent: the records it changes and appends, as drafts) instead of
// writing them itself. The plan runs once every lock is held and every
// check passed; the batch then writes the whole intent into the station's
// journal, writes the tables, passes the commit point and empties the
// journal (db::Journal). A station killed anywhere in between leaves a
// journal that the next station to look finishes.
//
//   core::Batch b(st, "Rechnung begleichen BCH-NR:5001");
//   b.lock_file(day).lock_record(pl, line);
//   b.plan([&](db::Intent& in) {
//     in.append(day).set(core::kx::BETRAG, 617.40)...;
//     in.change(pl, line).set(core::pl::BEZ_KND, "+");
//   });
//
// write() steps stay for a batch of one record: they run after the plan is
// written, outside the journal.
//
// Once the intent is on disk the posting is made, whatever fails after:
// when a table write is refused then (a full disk), the batch says so,
// naming the file, and that the posting will be finished as soon as the
// file can be written (the journal hands it to whoever looks next); run()
// then reports it Saved and deferred() is true. A write refused before
// the intent is on disk, or at the posting's first table write with
// nothing written, throws db::PostingNotMade to the error boundary:
// nothing is stored.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/station.h"
#include "platform/db/journal.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"

namespace pelora::core {

// Saved: every write ran and passed the commit point. LockRefused: a lock
// was not had; Stopped: a check returned false. Either way nothing was
// written and no lock of the batch is held.
enum class BatchResult { Saved, LockRefused, Stopped };

// How one lock of a batch waits, and the tag refused() gives when it is not
// had.
struct LockWait {
  std::optional<db::WaitPolicy> policy;  // none: the policy given to run()
  int tag = 0;
};

class Batch {
 public:
  // `what` names the posting in the log of a station that finishes it
  // after this one was stopped.
  explicit Batch(Station& st, std::string what = {}) : st_(st), what_(std::move(what)) {}
  // Names the posting once a check has learnt what it is (a number drawn).
  void set_what(std::string what) { what_ = std::move(what); }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // Locks to take, in this order. REQUIRES: the areas outlive run(); a table
  // is open in them by the time the lock's turn comes.
  Batch& lock_record(db::WorkArea& area, std::uint32_t recno, LockWait how = {});
  Batch& lock_file(db::WorkArea& area, LockWait how = {});
  // A step run among the locks, after those added before it and before
  // those added after; false stops the batch there, refused() being `tag`.
  // It writes nothing a refusal would have to take back.
  Batch& check(std::function<bool()> step, int tag = 0);
  // Writes to run once every lock is held, in this order.
  Batch& write(std::function<void()> step);
  // Steps that describe the posting's writes, run in this order once every
  // lock is held and every check passed; they read what they need and
  // write nothing themselves. What they describe is posted through the
  // journal, all or nothing, before the write() steps run.
  Batch& plan(std::function<void(db::Intent&)> step);

  // Finishes what stopped stations left in their journals, takes the locks
  // (each under its own policy or `policy`) and runs the checks in their
  // order, posts the plan, runs the writes, passes the durable commit point
  // and releases the locks, the last taken first.
  BatchResult run(const db::WaitPolicy& policy = db::WaitPolicy::retries(5));
  // The tag of the lock or check that stopped the last run (0 when saved).
  int refused() const { return refused_; }
  // Whether the last run's posting is made but not yet whole in its tables
  // (see above): what reads it back (a printout) waits until it is.
  bool deferred() const { return deferred_; }

 private:
  enum class Kind { Record, File, Check };
  struct Step {
    Kind kind;
    db::WorkArea* area = nullptr;
    std::uint32_t recno = 0;
    LockWait how;
    std::function<bool()> check;
  };
  Station& st_;
  std::vector<Step> steps_;
  std::vector<std::function<void()>> writes_;
  std::vector<std::function<void(db::Intent&)>> plans_;
  std::string what_;
  int refused_ = 0;
  bool deferred_ = false;
};

// Finishes every posting a stopped station left half written (its journal
// with something in it whose station is gone), each under its posting's
// locks, waiting a little for one another station holds; what still cannot
// be had is left to the next look (every open of a table, every lock, every
// posting). Every journal file is looked at, not only those the journal's
// map marks. Each finished posting is a line in the program's log. Login
// calls it before anyone works. Returns how many were finished.
int finish_stopped_postings(Station& st);

// Tells the clerk that a posting is made although a table write was refused
// after its journal was written (db::PostingLeft): the file and the cause,
// and that it is finished as soon as the file can be written. For a
// posting made outside a Batch; the Batch tells it itself.
void report_posting_left(Station& st, const db::PostingLeft& e, std::string_view what = {});

}  // namespace pelora::core
