#include "core/batch.h"

#include <utility>
#include <variant>

#include "core/boundary.h"
#include "core/program_log.h"
#include "core/toolkit.h"
#include "core/texts.h"
#include "platform/db/durable.h"
#include "platform/text/strings.h"

namespace pelora::core {

namespace {

inline constexpr Text3 kFinishedLater{"Gespeichert; wird fertig geschrieben, sobald die Datei zugaenglich ist !",
                                      "Opgeslagen; wordt afgemaakt zodra het bestand toegankelijk is !",
                                      "Kaydedildi; dosyaya erisilebilince tamamlanacak !"};

}  // namespace

Batch& Batch::lock_record(db::WorkArea& area, std::uint32_t recno, LockWait how) {
  steps_.push_back({Kind::Record, &area, recno, std::move(how), {}});
  return *this;
}

Batch& Batch::lock_file(db::WorkArea& area, LockWait how) {
  steps_.push_back({Kind::File, &area, 0, std::move(how), {}});
  return *this;
}

Batch& Batch::check(std::function<bool()> step, int tag) {
  steps_.push_back({Kind::Check, nullptr, 0, {std::nullopt, tag}, std::move(step)});
  return *this;
}

Batch& Batch::write(std::function<void()> step) {
  writes_.push_back(std::move(step));
  return *this;
}

Batch& Batch::plan(std::function<void(db::Intent&)> step) {
  plans_.push_back(std::move(step));
  return *this;
}

BatchResult Batch::run(const db::WaitPolicy& policy) {
  // What a stopped station left half posted is finished first: its locks
  // may be the ones this posting takes, and its writes may be what this
  // posting checks (an invoice paid already).
  st_.areas.journal().finish_left(db::WaitPolicy::once(), false);
  using Held = std::variant<db::RecordLock, db::FileLock>;
  std::vector<Held> held;
  held.reserve(steps_.size());
  // Given back in the reverse order of taking, on every way out (a vector
  // destroys its elements front to back).
  struct ReleaseAll {
    std::vector<Held>& held;
    ~ReleaseAll() {
      while (!held.empty()) held.pop_back();
    }
  } release{held};
  refused_ = 0;
  deferred_ = false;
  for (const Step& s : steps_) {
    if (s.kind == Kind::Check) {
      if (s.check()) continue;
      refused_ = s.how.tag;
      return BatchResult::Stopped;
    }
    const db::WaitPolicy& wait = s.how.policy ? *s.how.policy : policy;
    if (s.kind == Kind::File)
      held.emplace_back(std::in_place_type<db::FileLock>, *s.area, wait);
    else
      held.emplace_back(std::in_place_type<db::RecordLock>, *s.area, s.recno, wait);
    const bool got = std::visit([](const auto& lock) { return lock.held(); }, held.back());
    if (got) continue;
    refused_ = s.how.tag;
    return BatchResult::LockRefused;
  }
  if (!plans_.empty()) {
    db::Intent intent(what_);
    intent.set_by(std::string(text::alltrim(st_.g.P_BENUTZER)));
    for (const Step& s : steps_) {
      if (s.kind == Kind::Record) intent.lock_record(*s.area, s.recno);
      else if (s.kind == Kind::File) intent.lock_file(*s.area);
    }
    for (const auto& p : plans_) p(intent);
    try {
      st_.areas.journal().post(intent);
    } catch (const db::PostingLeft& e) {
      // Made: told as such, never as nothing changed.
      deferred_ = true;
      // Nobody waits for this station's locks while the clerk reads.
      while (!held.empty()) held.pop_back();
      report_posting_left(st_, e, what_);
      return BatchResult::Saved;
    }
  }
  for (const auto& w : writes_) w();
  db::durable_commit(st_.areas);
  return BatchResult::Saved;
}

void report_posting_left(Station& st, const db::PostingLeft& e, std::string_view what) {
  if (report_refused_write(st, e, st.say(kFinishedLater))) return;
  log_failure(st, std::string(what) + ": " + e.what());
  WARN(st, std::string(st.say(kFinishedLater)));
}

int finish_stopped_postings(Station& st) {
  return st.areas.journal().finish_left(db::WaitPolicy::retries(20, 100), true);
}

}  // namespace pelora::core
