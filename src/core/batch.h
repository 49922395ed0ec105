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

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/station.h"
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
  explicit Batch(Station& st) : st_(st) {}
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

  // Takes the locks (each under its own policy or `policy`) and runs the
  // checks in their order, runs the writes, passes the durable commit point
  // and releases the locks, the last taken first.
  BatchResult run(const db::WaitPolicy& policy = db::WaitPolicy::retries(5));
  // The tag of the lock or check that stopped the last run (0 when saved).
  int refused() const { return refused_; }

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
  int refused_ = 0;
};

}  // namespace pelora::core
