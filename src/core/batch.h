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

#include <cstdint>
#include <functional>
#include <vector>

#include "core/station.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"

namespace pelora::core {

enum class BatchResult { Saved, LockRefused };

class Batch {
 public:
  explicit Batch(Station& st) : st_(st) {}
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // Locks to take, in this order. REQUIRES: the areas stay open until run().
  Batch& lock_record(db::WorkArea& area, std::uint32_t recno);
  Batch& lock_file(db::WorkArea& area);
  // Writes to run once every lock is held, in this order.
  Batch& write(std::function<void()> step);

  // Takes the locks (each under `policy`), runs the writes, passes the
  // durable commit point and releases the locks, the last taken first.
  // LockRefused: nothing was written and no lock of the batch is held.
  BatchResult run(const db::WaitPolicy& policy = db::WaitPolicy::retries(5));

 private:
  struct Lock {
    db::WorkArea* area;
    std::uint32_t recno;  // 0: the file lock
  };
  Station& st_;
  std::vector<Lock> locks_;
  std::vector<std::function<void()>> writes_;
};

}  // namespace pelora::core
