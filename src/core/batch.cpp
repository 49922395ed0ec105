#include "core/batch.h"

#include <utility>
#include <variant>

#include "platform/db/durable.h"

namespace pelora::core {

Batch& Batch::lock_record(db::WorkArea& area, std::uint32_t recno) {
  locks_.push_back({&area, recno});
  return *this;
}

Batch& Batch::lock_file(db::WorkArea& area) {
  locks_.push_back({&area, 0});
  return *this;
}

Batch& Batch::write(std::function<void()> step) {
  writes_.push_back(std::move(step));
  return *this;
}

BatchResult Batch::run(const db::WaitPolicy& policy) {
  using Held = std::variant<db::RecordLock, db::FileLock>;
  std::vector<Held> held;
  held.reserve(locks_.size());
  // Given back in the reverse order of taking, on every way out (a vector
  // destroys its elements front to back).
  struct ReleaseAll {
    std::vector<Held>& held;
    ~ReleaseAll() {
      while (!held.empty()) held.pop_back();
    }
  } release{held};
  for (const Lock& l : locks_) {
    if (l.recno == 0)
      held.emplace_back(std::in_place_type<db::FileLock>, *l.area, policy);
    else
      held.emplace_back(std::in_place_type<db::RecordLock>, *l.area, l.recno, policy);
    const bool got = std::visit([](const auto& lock) { return lock.held(); }, held.back());
    if (!got) return BatchResult::LockRefused;
  }
  for (const auto& w : writes_) w();
  db::durable_commit(st_.areas);
  return BatchResult::Saved;
}

}  // namespace pelora::core
