#include "bookings/commit.h"

#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch.h"
#include "core/booking_number.h"
#include "core/fields.h"
#include "core/numbering.h"
#include "core/passenger_line.h"
#include "platform/db/durable.h"
#include "platform/db/field_codec.h"
#include "platform/text/strings.h"

namespace pelora::bookings {

namespace {

// The rule of awaits_transfer() over a raw line of the work table: not
// deleted, not marked "X", of kind "C" or "S".
class TransferRule {
 public:
  explicit TransferRule(const db::WorkArea& work)
      : mark_(work.field_desc(work.field(core::pl::TIX_MARK))), kind_(work.field_desc(work.field(core::pl::BCH_ART))) {}
  bool operator()(const char* rec) const {
    if (rec[0] == db::kDeletedMark) return false;
    if (text_of(rec, mark_) == "X") return false;
    const std::string_view k = text_of(rec, kind_);
    return k == "C" || k == "S";
  }

 private:
  static std::string_view text_of(const char* rec, const db::FieldDesc& f) {
    return text::rtrim(std::string_view(rec + f.offset, static_cast<std::size_t>(f.width)));
  }
  const db::FieldDesc& mark_;
  const db::FieldDesc& kind_;
};

// Fields that tell one passenger line from another of the same booking
// number and that nothing changes in the moment between an append and its
// mark.
constexpr std::string_view kIdentity[] = {"SEX",        "NAME",       "VORNAME",  "GEB_DAT", "BCH_DAT",
                                          "BEARBEITER", "H_ABFLGDAT", "H_FLG_NR", "R_ABFLGDAT", "LST_PRS"};

bool same_line(db::WorkArea& a, db::WorkArea& b) {
  for (std::string_view f : kIdentity)
    if (text::rtrim(a.text(f)) != text::rtrim(b.text(f))) return false;
  return true;
}

// The record numbers of the work lines in record order.
std::vector<std::uint32_t> work_lines(db::WorkArea& work) {
  std::vector<std::uint32_t> out;
  const std::uint32_t n = work.lastrec();
  for (std::uint32_t r = 1; r <= n; ++r) out.push_back(r);
  return out;
}

// The passenger-list lines of a booking number, in record order.
std::vector<std::uint32_t> list_lines(db::WorkArea& pl, std::int64_t number) {
  const int order = pl.order();
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  std::vector<std::uint32_t> out;
  const double nr = static_cast<double>(number);
  for (pl.seek(expr::Value(nr), db::SeekMode::Exact); !pl.eof() && pl.get(core::pl::BCH_NR) == nr; pl.skip())
    out.push_back(pl.recno());
  pl.set_order(order);
  std::sort(out.begin(), out.end());
  return out;
}

// Appends the work lines from `first` on in natural order, marking each
// once its append is in (the mark says "in the list"), then passes the
// durable commit point. REQUIRES both file locks held.
int append_lines(db::WorkArea& pl, db::WorkArea& work, const std::vector<std::uint32_t>& lines, std::size_t first) {
  int appended = 0;
  pl.set_order(0);
  for (std::size_t i = first; i < lines.size(); ++i) {
    work.go_to(lines[i]);
    if (!pl.append_from_record(work)) throw db::DbError("append refused under the file lock: " + pl.table_name());
    // The deletion mark and the owed invoice are the work table's
    // bookkeeping, never the line's: a line gets its invoice number when
    // the invoice record is written.
    pl.recall();
    pl.set(core::pl::RECH_NR, 0);
    pl.commit();
    work.go_to(lines[i]);
    work.delete_record();
    work.commit();
    ++appended;
  }
  db::durable_commit(pl.owner());
  return appended;
}

// The length of a record of `a`'s table when the two tables lay their
// records out alike (a work table made as a copy of the list's structure),
// else 0.
std::size_t common_record_length(const db::WorkArea& a, const db::WorkArea& b) {
  const std::vector<db::FieldDesc>& fa = a.fields();
  const std::vector<db::FieldDesc>& fb = b.fields();
  if (fa.size() != fb.size()) return 0;
  std::size_t length = 1;  // the deletion byte
  for (std::size_t i = 0; i < fa.size(); ++i) {
    const db::FieldDesc& x = fa[i];
    const db::FieldDesc& y = fb[i];
    if (x.name != y.name || x.type != y.type || x.width != y.width || x.decimals != y.decimals ||
        x.offset != y.offset)
      return 0;
    length = std::max(length, static_cast<std::size_t>(x.offset + x.width));
  }
  return length;
}

// The transfer's lines in batches of up to `max_lines` lines whose
// records lie within kBatchSpan records of the table, so that a batch is
// read and written back whole with one system call each way (the lines
// between, not part of the transfer, are written back as they were, under
// the file lock). With `joined` (whether lines[i] belongs to the booking
// of lines[i - 1]) a batch ends only at a booking's edge: it stops before
// the booking it would cut, and a booking larger than a batch makes one of
// its own. fn(lines, span) gets the batch's record numbers and the records
// from the first to the last of them, read from the table just before.
template <class F>
void for_batches(db::WorkArea& work, const std::vector<std::uint32_t>& lines, std::size_t max_lines,
                 const std::function<bool(std::size_t)>& joined, F&& fn) {
  constexpr std::uint32_t kBatchSpan = 1024;
  max_lines = std::max<std::size_t>(1, max_lines);
  const std::size_t len = work.file()->record_length();
  std::vector<char> span;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t j = i + 1;
    while (j < lines.size() && j - i < max_lines && lines[j] - lines[i] < kBatchSpan) ++j;
    if (joined && j < lines.size() && joined(j)) {
      std::size_t k = j;
      while (k > i && joined(k)) --k;
      if (k > i) {
        j = k;
      } else {
        while (j < lines.size() && joined(j)) ++j;
      }
    }
    const std::uint32_t n = lines[j - 1] - lines[i] + 1;
    span.resize(n * len);
    if (work.file()->read_records(lines[i], n, span.data()) != n)
      throw db::DbError(work.table_name() + ": records " + std::to_string(lines[i]) + ".." +
                        std::to_string(lines[j - 1]) + " cannot be read");
    fn(std::span<const std::uint32_t>(lines.data() + i, j - i), span.data());
    i = j;
  }
}

// The transfer's appends: as append_lines(), but the lines go into the
// list in batches of whole bookings (numbers[i] is the booking number of
// lines[i]), each batch written under one count before its lines are
// marked, so a stop leaves whole bookings in the list and at most one
// batch of them unmarked (the transfer finds those when it is run again).
int append_lines_in_batches(db::WorkArea& pl, db::WorkArea& work, const std::vector<std::uint32_t>& lines,
                            const std::vector<std::int64_t>& numbers, std::size_t batch_lines) {
  int appended = 0;
  pl.set_order(0);
  // A work table has the list's layout: its lines go over whole, not field
  // by field (a passenger line has 264 fields).
  const std::size_t whole = common_record_length(pl, work);
  const std::size_t len = work.file()->record_length();
  // The batches are written when this says, never on their size alone: a
  // count written in the middle of one would show a booking in part.
  db::BulkAppends bulk(pl, db::BulkWrites::ByCaller);
  const auto joined = [&numbers](std::size_t i) { return numbers[i] == numbers[i - 1]; };
  for_batches(work, lines, batch_lines, joined, [&](std::span<const std::uint32_t> batch, char* span) {
    const std::uint32_t first = batch.front();
    for (std::uint32_t r : batch) {
      char* rec = span + (r - first) * len;
      bool added;
      if (whole > 0) {
        added = pl.append_record({rec, whole});
      } else {
        work.go_to(r);
        added = pl.append_from_record(work);
      }
      if (!added) throw db::DbError("append refused under the file lock: " + pl.table_name());
      pl.recall();  // the deletion mark is the work table's bookkeeping, never the line's
      pl.commit();
      rec[0] = db::kDeletedMark;
    }
    pl.write_appends();
    // The disk may start on the batch while the next one is made: the
    // durable commit at the end then waits for less.
    pl.file()->start_sync();
    work.write_run(first, batch.back() - first + 1, span);
    work.file()->start_sync();
    appended += static_cast<int>(batch.size());
  });
  bulk.finish();
  db::durable_commit(pl.owner());
  return appended;
}

}  // namespace

WorkTableState inspect_work_table(db::WorkArea& pl, db::WorkArea& work) {
  WorkTableState s;
  const std::vector<std::uint32_t> lines = work_lines(work);
  s.lines = static_cast<int>(lines.size());
  if (!lines.empty()) {
    work.go_to(lines.front());
    s.invoice_owed = work.get(core::pl::RECH_NR) != 0;
  }
  for (std::uint32_t r : lines) {
    work.go_to(r);
    if (!work.deleted()) break;
    ++s.in_list;
    s.number = static_cast<std::int64_t>(work.get(core::pl::BCH_NR));
  }
  if (s.in_list == s.lines) return s;
  work.go_to(lines[static_cast<std::size_t>(s.in_list)]);
  const auto number = static_cast<std::int64_t>(work.get(core::pl::BCH_NR));
  if (number == 0) return s;  // no commit reached the lines
  // The first unmarked line may have reached the list just before a kill:
  // it is there when the list holds one more line of its number than the
  // work table marks, and that line is it.
  const std::vector<std::uint32_t> listed = list_lines(pl, number);
  if (static_cast<int>(listed.size()) > s.in_list) {
    pl.go_to(listed[static_cast<std::size_t>(s.in_list)]);
    if (same_line(pl, work)) ++s.in_list;
  }
  if (s.in_list > 0) s.number = number;
  return s;
}

namespace {

enum PostingStop { kListLocked = 1, kStoppedBefore };

}  // namespace

CommitResult post_booking(core::Station& st, db::WorkArea& pl, db::WorkArea& work, db::WorkArea& rech,
                          const db::WaitPolicy& policy, const InvoicePlanner& invoice) {
  CommitResult result;
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  std::vector<std::uint32_t> lines;
  std::int64_t number = 0;
  core::Batch b(st);
  b.lock_file(pl, {policy, kListLocked});
  b.lock_file(work, {db::WaitPolicy::retries(5), kListLocked});
  b.lock_file(rech, {db::WaitPolicy::retries(5), kListLocked});
  // Looked at under the locks: nobody else appends meanwhile. A commit of
  // an earlier version that got lines into the list is finished its way.
  b.check([&] {
    const WorkTableState state = inspect_work_table(pl, work);
    if (state.in_list > 0) return false;
    lines = work_lines(work);
    if (lines.empty()) return false;
    number = core::highest_number(pl, core::kBookingNumber) + 1;
    b.set_what("Buchung " + std::to_string(number) + " (" + std::to_string(lines.size()) + " Zeilen)");
    return true;
  }, kStoppedBefore);
  b.plan([&](db::Intent& in) {
    // The lines first, one run of appends: a disk that refuses them
    // refuses the posting's first write, and the booking is not made at
    // all (nothing in the list, still offered in the work table).
    std::vector<db::Draft*> drafts;
    for (std::uint32_t r : lines) {
      work.go_to(r);
      db::Draft& line = in.append(pl, pl.record_from(work));
      line.recall();  // the deletion mark is the work table's bookkeeping, never the line's
      line.set(core::pl::BCH_NR, static_cast<double>(number));
      drafts.push_back(&line);
    }
    const BookingInvoice inv = invoice(in, number, work, lines);
    for (db::Draft* line : drafts) {
      // The invoice number only once the record exists.
      line->set(core::pl::RECH_NR, inv.recorded ? static_cast<double>(number) : 0.0);
      if (line->get(core::pl::ABR_A_NR) == 0) line->set(core::pl::BEZ_KND, inv.paid ? core::kPaid : core::kUnpaid);
    }
    // The work table's own bookkeeping: in the list.
    for (std::uint32_t r : lines) in.change(work, r).delete_record();
  });
  const core::BatchResult r = b.run();
  pl.set_order(0);
  if (r == core::BatchResult::Saved) {
    result.status = CommitStatus::Stored;
    result.number = number;
    result.appended = static_cast<int>(lines.size());
    result.invoice_written = true;
    result.deferred = b.deferred();
    return result;
  }
  if (b.refused() == kListLocked) result.status = CommitStatus::LockRefused;
  if (b.refused() == kStoppedBefore) return commit_work_table(pl, work, policy);
  return result;
}

CommitResult commit_work_table(db::WorkArea& pl, db::WorkArea& work, const db::WaitPolicy& policy) {
  CommitResult result;
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  db::FileLock list_lock(pl, policy);
  if (!list_lock) {
    pl.set_order(0);
    result.status = CommitStatus::LockRefused;
    return result;
  }
  // Looked at under the lock: nobody else appends meanwhile.
  const WorkTableState state = inspect_work_table(pl, work);
  if (state.all_in_list()) {
    pl.set_order(0);
    return result;
  }
  const std::int64_t number =
      state.in_list > 0 ? state.number : core::highest_number(pl, core::kBookingNumber) + 1;
  const std::vector<std::uint32_t> lines = work_lines(work);

  db::FileLock work_lock(work, db::WaitPolicy::retries(5));
  if (!work_lock) {
    pl.set_order(0);
    result.status = CommitStatus::LockRefused;
    return result;
  }
  // A line found in the list without its mark (stopped between the two)
  // gets it now, so the work table tells the whole story again.
  for (std::size_t i = 0; i < static_cast<std::size_t>(state.in_list); ++i) {
    work.go_to(lines[i]);
    if (!work.deleted()) work.delete_record();
  }
  // 1. The number on every line still to go and the owed invoice on the
  // first, on disk before the first append.
  for (std::size_t i = static_cast<std::size_t>(state.in_list); i < lines.size(); ++i) {
    work.go_to(lines[i]);
    work.set(core::pl::BCH_NR, static_cast<double>(number));
  }
  work.go_to(lines.front());
  work.set(core::pl::RECH_NR, static_cast<double>(number));
  work.commit();
  work.sync_written();
  // 2. and 3.
  result.appended = append_lines(pl, work, lines, static_cast<std::size_t>(state.in_list));
  work_lock.release();
  list_lock.release();
  result.status = CommitStatus::Stored;
  result.number = number;
  return result;
}

bool settle_owed_invoice(db::WorkArea& work, const std::function<bool()>& write) {
  if (!write()) return false;
  {
    db::RecordLock lock(work, 1, db::WaitPolicy::retries(5));
    if (!lock) return false;
    lock.go();
    work.set(core::pl::RECH_NR, 0);
  }
  db::durable_commit(work.owner());
  return true;
}

bool booking_in_list(db::WorkArea& pl, db::WorkArea& work, std::int64_t number) {
  const std::vector<std::uint32_t> listed = list_lines(pl, number);
  for (std::uint32_t r : work_lines(work)) {
    work.go_to(r);
    for (std::uint32_t l : listed) {
      pl.go_to(l);
      if (same_line(pl, work)) return true;
    }
  }
  return false;
}

CommitResult append_work_table(db::WorkArea& pl, db::WorkArea& work, const db::WaitPolicy& policy) {
  CommitResult result;
  pl.set_order(0);
  db::FileLock list_lock(pl, policy);
  if (!list_lock) {
    result.status = CommitStatus::LockRefused;
    return result;
  }
  db::FileLock work_lock(work, db::WaitPolicy::retries(5));
  if (!work_lock) {
    result.status = CommitStatus::LockRefused;
    return result;
  }
  // Only the unmarked lines: a marked one is in the list already.
  std::vector<std::uint32_t> lines;
  for (std::uint32_t r : work_lines(work)) {
    work.go_to(r);
    if (!work.deleted()) lines.push_back(r);
  }
  if (lines.empty()) return result;
  work.go_to(lines.front());
  result.number = static_cast<std::int64_t>(work.get(core::pl::BCH_NR));
  result.appended = append_lines(pl, work, lines, 0);
  result.status = CommitStatus::Stored;
  return result;
}

bool awaits_transfer(db::WorkArea& work) {
  const char* rec = work.eval_record();
  return rec != nullptr && TransferRule(work)(rec);
}

CommitResult transfer_work_lines(db::WorkArea& pl, db::WorkArea& work, const db::WaitPolicy& policy,
                                 const TransferSteps& steps) {
  CommitResult result;
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  db::FileLock list_lock(pl, policy);
  if (!list_lock) {
    pl.set_order(0);
    result.status = CommitStatus::LockRefused;
    return result;
  }
  db::FileLock work_lock(work, db::WaitPolicy::retries(5));
  if (!work_lock) {
    pl.set_order(0);
    result.status = CommitStatus::LockRefused;
    return result;
  }
  // The numbers: one per operator booking, at the first line and wherever
  // the operator booking number changes; a stopped transfer's leading lines
  // keep the number `kept` they already have.
  const db::FieldDesc& nr = work.field_desc(work.field(core::pl::BCH_NR));
  const db::FieldDesc& ver_bch_nr = work.field_desc(work.field(core::pl::VER_BCH_NR));
  if (nr.type != db::FieldType::Numeric)
    throw db::DbError(work.table_name() + ": field BCH_NR is not a numeric field");
  std::int64_t next = core::highest_number(pl, core::kBookingNumber) + 1;
  std::int64_t kept = 0;
  std::int64_t current = 0;
  std::string last_ver;
  bool leading = true;
  // The number of each line of `pending`, as number_line() gives them.
  std::vector<std::int64_t> numbers;
  const auto number_line = [&](char* rec) {
    char* number = rec + nr.offset;
    const std::string_view ver =
        text::rtrim(std::string_view(rec + ver_bch_nr.offset, static_cast<std::size_t>(ver_bch_nr.width)));
    const auto had = static_cast<std::int64_t>(db::parse_number(std::string_view(number, nr.width)));
    if (leading && kept != 0 && had == kept) {
      current = kept;
    } else {
      leading = false;
      if (current == 0 || ver != last_ver) current = next++;
    }
    last_ver = ver;
    if (result.number == 0) result.number = current;
    numbers.push_back(current);
    db::format_number(static_cast<double>(current), number, nr.width, nr.decimals);
  };
  const std::size_t len = work.file()->record_length();

  // awaits_transfer() on every line, read straight from the table in large
  // blocks (a large import would otherwise copy every whole line once just
  // to look at three fields, or fault its pages into a fresh view one by
  // one). When the first such line has no number yet (no transfer was
  // stopped), the lines are numbered in the same pass, each block written
  // back with its numbers.
  std::vector<std::uint32_t> pending;
  bool numbered = false;
  if (!work.filter_text().empty()) {
    // A filter would hide lines; the transfer takes every line.
    for (std::uint32_t r : work_lines(work)) {
      work.go_to(r);
      if (awaits_transfer(work)) pending.push_back(r);
    }
  } else {
    work.commit();  // a line changed in the review and not yet written
    const TransferRule awaits(work);
    const std::uint32_t count = work.lastrec();
    const auto per_block = static_cast<std::uint32_t>(std::max<std::size_t>(1, (1u << 20) / len));
    std::vector<char> block(per_block * len);
    for (std::uint32_t first = 1; first <= count;) {
      const std::uint32_t got = work.file()->read_records(first, std::min(per_block, count - first + 1), block.data());
      if (got == 0) break;
      const std::size_t from = pending.size();
      for (std::uint32_t i = 0; i < got; ++i)
        if (awaits(block.data() + i * len)) pending.push_back(first + i);
      if (from == 0 && !pending.empty())
        numbered = db::parse_number(std::string_view(block.data() + (pending[0] - first) * len + nr.offset,
                                                     static_cast<std::size_t>(nr.width))) == 0;
      if (numbered && pending.size() > from) {
        for (std::size_t i = from; i < pending.size(); ++i) number_line(block.data() + (pending[i] - first) * len);
        const std::uint32_t lo = pending[from], hi = pending.back();
        work.write_run(lo, hi - lo + 1, block.data() + (lo - first) * len);
        work.file()->start_sync();  // the flush below then waits for less
      }
      first += got;
    }
  }
  if (!numbered) {
    // A stopped transfer: the lines still to go may have reached the list
    // just before the stop, up to a batch of them, in their order: a line is
    // in when it is the k-th list line of its number, k lines of that number
    // being marked in.
    std::map<std::int64_t, std::size_t> marked_in;
    bool counted = false;
    std::size_t found = 0;
    while (found < pending.size()) {
      work.go_to(pending[found]);
      const auto number = static_cast<std::int64_t>(work.get(core::pl::BCH_NR));
      if (number == 0) break;
      if (!counted) {
        for (std::uint32_t r : work_lines(work)) {
          work.go_to(r);
          if (work.deleted()) ++marked_in[static_cast<std::int64_t>(work.get(core::pl::BCH_NR))];
        }
        counted = true;
      }
      std::size_t& in = marked_in[number];
      const std::vector<std::uint32_t> listed = list_lines(pl, number);
      work.go_to(pending[found]);
      bool there = false;
      if (listed.size() > in) {
        pl.go_to(listed[in]);
        there = same_line(pl, work);
        if (there) {
          work.delete_record();
          work.commit();
          ++in;
          ++found;
        }
      }
      // The number stays only when lines of it are in the list; otherwise
      // another station may have drawn it meanwhile.
      if (in > 0) kept = number;
      if (!there) break;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(found));
    if (pending.empty()) {
      pl.set_order(0);
      return result;
    }
    // 1. The numbers.
    for_batches(work, pending, kTransferBatchLines, {}, [&](std::span<const std::uint32_t> batch, char* span) {
      const std::uint32_t first = batch.front();
      for (std::uint32_t r : batch) number_line(span + (r - first) * len);
      work.write_run(first, batch.back() - first + 1, span);
      work.file()->start_sync();
    });
  }
  // The numbers on disk before the first append.
  work.sync_written();
  if (steps.before_appends) steps.before_appends();
  // 2. and 3.
  result.appended = append_lines_in_batches(pl, work, pending, numbers, steps.batch_lines);
  if (steps.extras) {
    steps.extras();
    db::durable_commit(pl.owner());
  }
  work_lock.release();
  list_lock.release();
  pl.set_order(0);
  result.status = CommitStatus::Stored;
  return result;
}

}  // namespace pelora::bookings
