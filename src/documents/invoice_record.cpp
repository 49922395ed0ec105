/*
 * Reads and writes the invoice record with its deposit slots, keeps its deposit total and rest in
 * step with the slots, finds an invoice by booking number and stamps the booking's passenger lines
 * with the invoice number and paid flag. post_invoice writes the record and the lines in one
 * batch: it locks the record, or the whole table when no record number is known, tries each line
 * lock briefly, then plans every write. A line whose lock is refused is counted, not waited for.
 * end_deposit_posting follows post_invoice and, when the batch was not saved, stamps the lines
 * from the record as stored. Slots are filled lowest first, and a slot with amount 0 counts as
 * empty.
 */
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "core/batch.h"
#include "core/passenger_line.h"
#include "core/toolkit.h"
#include "core/typed_row.h"
#include "documents/documents.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/money.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"

namespace pelora::documents {

namespace {

namespace fr = core::rech;

// The invoice record's members by field; the deposit slots go by
// fr::kDeposits.
constexpr auto kInvoiceMap = std::make_tuple(
    core::bind(fr::RECH_NR, &InvoiceRecord::RECH_NR), core::bind(fr::BCH_NR, &InvoiceRecord::BCH_NR),
    core::bind(fr::RECH, &InvoiceRecord::RECH), core::bind(fr::MAHN, &InvoiceRecord::MAHN),
    core::bind(fr::RECH_DAT, &InvoiceRecord::RECH_DAT), core::bind(fr::BETRAG, &InvoiceRecord::BETRAG),
    core::bind(fr::ANZAHLNG_G, &InvoiceRecord::ANZAHLNG_G),
    core::bind(fr::RESTBETRAG, &InvoiceRecord::RESTBETRAG),
    core::bind(fr::BEMERKUNG, &InvoiceRecord::BEMERKUNG), core::bind(fr::BELEG_NR, &InvoiceRecord::BELEG_NR),
    core::bind(fr::BEARBEITER, &InvoiceRecord::BEARBEITER), core::bind(fr::WAEHRUNG, &InvoiceRecord::WAEHRUNG),
    core::bind(fr::ABR_A_NR, &InvoiceRecord::ABR_A_NR));

// Pairs each per-slot field of fr::DepositFields with its DepositSlot member; slot n is read from
// and written to the fields fr::kDeposits[n].
constexpr auto kDepositMap = std::make_tuple(
    std::pair{&fr::DepositFields::amount, &DepositSlot::amount},
    std::pair{&fr::DepositFields::date, &DepositSlot::date}, std::pair{&fr::DepositFields::art, &DepositSlot::art});

}  // namespace

// Every slot is added, empty ones as 0; slots of 100.00 and 50.50 with the rest empty give 150.50.
double deposit_sum(const InvoiceRecord& r) {
  text::Money sum;
  for (const DepositSlot& s : r.slots) sum += text::Money::units(s.amount);
  return sum.stored();
}

// BETRAG 300.00 with deposits of 150.50 leaves RESTBETRAG 149.50; deposits above the amount give a
// negative rest.
void recompute_rest(InvoiceRecord& r) {
  r.ANZAHLNG_G = deposit_sum(r);
  r.RESTBETRAG = (text::Money::units(r.BETRAG) - text::Money::units(r.ANZAHLNG_G)).stored();
}

// Returns the slot number counted from 1, or 0 with the record unchanged when every slot holds an
// amount.
int add_deposit(InvoiceRecord& r, double amount, text::Date date, std::string_view art) {
  for (int i = 0; i < kDepositSlots; ++i) {
    DepositSlot& s = r.slots[static_cast<std::size_t>(i)];
    if (s.amount != 0) continue;
    s.amount = text::Money::units(amount).stored();
    s.date = date;
    s.art = std::string(art);
    recompute_rest(r);
    return i + 1;
  }
  return 0;
}

// An invoice table made before ABR_A_NR was added is read and written
// without it.
InvoiceRecord read_invoice(db::WorkArea& rech) {
  core::RechRow row;
  row.read(rech, fr::ABR_A_NR);
  InvoiceRecord r;
  core::from_row(row, r, kInvoiceMap);
  // Slot n takes amount, date and art from the n-th field group.
  for (std::size_t n = 0; n < fr::kDeposits.size(); ++n)
    std::apply([&](const auto&... m) { ((r.slots[n].*m.second = row[fr::kDeposits[n].*m.first]), ...); },
               kDepositMap);
  return r;
}

namespace {

core::RechRow invoice_row(db::WorkArea& rech, const InvoiceRecord& r) {
  core::RechRow row;
  core::to_row(r, row, kInvoiceMap);
  for (std::size_t n = 0; n < fr::kDeposits.size(); ++n)
    std::apply([&](const auto&... m) { (row.set(fr::kDeposits[n].*m.first, r.slots[n].*m.second), ...); },
               kDepositMap);
  // A table without ABR_A_NR gets no such field written, as read_invoice reads none.
  if (!rech.has(fr::ABR_A_NR)) row.forget(fr::ABR_A_NR);
  return row;
}

}  // namespace

void write_invoice(db::WorkArea& rech, const InvoiceRecord& r) { invoice_row(rech, r).write(rech); }

void write_invoice(db::Draft& rech, const InvoiceRecord& r) { invoice_row(rech.area(), r).write(rech); }

// Leaves the table in order 1 and, on a hit, positioned on the invoice.
std::optional<std::uint32_t> find_invoice(db::WorkArea& rech, double bch_nr) {
  if (rech.order() != 1) rech.set_order(1);
  if (!rech.seek(expr::Value(bch_nr), db::SeekMode::Exact)) return std::nullopt;
  return rech.recno();
}

// Collects every line of the booking, whatever its status, before any lock or write can move the
// table.
std::vector<std::uint32_t> booking_line_recnos(db::WorkArea& pl, double bch_nr) {
  const int order = pl.order();
  // At end of file the position is kept as 0 and not restored, so the table stays where the walk
  // stopped.
  const std::uint32_t here = pl.eof() ? 0 : pl.recno();
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  std::vector<std::uint32_t> lines;
  for (pl.seek(expr::Value(bch_nr), db::SeekMode::Exact); !pl.eof() && pl.get(core::pl::BCH_NR) == bch_nr; pl.skip())
    lines.push_back(pl.recno());
  pl.set_order(order);
  if (here != 0) pl.go_to(here);
  return lines;
}

// make receives the stored record, or nullopt when there is none yet, and returns the record to
// write.
PostedInvoice post_invoice(core::Station& st, db::WorkArea& rech, db::WorkArea& pl, double bch_nr,
                           std::optional<std::uint32_t> recno,
                           const std::function<InvoiceRecord(const std::optional<InvoiceRecord>& stored)>& make,
                           const db::WaitPolicy& wait) {
  PostedInvoice out;
  out.recno = recno;
  std::vector<db::RecordLock> lines;
  core::Batch b(st, "Rechnung " + std::to_string(static_cast<long long>(bch_nr)));
  if (recno) {
    b.lock_record(rech, *recno, {wait});
  } else {
    // Under the table lock the record is looked up again, so another station cannot append the
    // same invoice between this lookup and the append.
    b.lock_file(rech, {wait});
    b.check([&] {
      out.recno = find_invoice(rech, bch_nr);
      return true;
    });
  }
  b.check([&] {
    for (std::uint32_t r : booking_line_recnos(pl, bch_nr)) {
      db::RecordLock lock(pl, r, db::WaitPolicy::retries(5));
      if (lock) lines.push_back(std::move(lock));
      else ++out.refused;
    }
    return true;
  });
  b.plan([&](db::Intent& in) {
    std::optional<InvoiceRecord> stored;
    if (out.recno) {
      rech.go_to(*out.recno);
      stored = read_invoice(rech);
    }
    const InvoiceRecord r = make(stored);
    write_invoice(out.recno ? in.change(rech, *out.recno) : in.append(rech), r);
    // The paid flag follows the record as written, not as stored before.
    const bool paid = invoice_paid(r.RESTBETRAG, r.ANZAHLNG_G);
    for (const db::RecordLock& l : lines) {
      in.lock_record(pl, l.recno());
      db::Draft& line = in.change(pl, l.recno());
      line.set(core::pl::RECH_NR, bch_nr);
      // A line covered by an agency settlement keeps its flag.
      if (line.get(core::pl::ABR_A_NR) == 0) line.set(core::pl::BEZ_KND, paid ? core::kPaid : core::kUnpaid);
    }
  });
  out.written = b.run() == core::BatchResult::Saved;
  lines.clear();
  // An appended record has no number until it is found again.
  if (out.written && !out.recno) out.recno = find_invoice(rech, bch_nr);
  return out;
}

// recno must name a stored invoice record.
void end_deposit_posting(core::Station& st, db::WorkArea& rech, db::WorkArea& pl, const PostedInvoice& posted,
                         double bch_nr, std::uint32_t recno, std::string_view busy) {
  int lines_refused = posted.refused;
  if (!posted.written) {
    const db::OpenResult held = core::held_elsewhere(rech);
    // What is stored decides, also when the write was refused.
    rech.go_to(recno);
    const InvoiceRecord stored = read_invoice(rech);
    // The count is rebuilt from this stamping, since the batch's line locks were released unused.
    lines_refused = 0;
    stamp_booking_lines(pl, bch_nr, &stored, &lines_refused);
    db::durable_commit(st.areas);
    core::NF(st, held, "Anzahlungen nicht gespeichert !");
  }
  if (lines_refused > 0)
    core::WARN(st, core::refusal_text(busy, "BCH-NR " + std::to_string(static_cast<long long>(std::llround(bch_nr))),
                                      std::to_string(lines_refused) +
                                          " Passagier(e) gesperrt, Bezahlt-Kennzeichen dort nicht geaendert !"));
}

// With no invoice the lines keep their invoice number and, unless settled, are flagged unpaid;
// returns how many lines were written.
int stamp_booking_lines(db::WorkArea& pl, double bch_nr, const InvoiceRecord* invoice, int* refused) {
  const std::uint32_t here = pl.recno();
  // The record numbers first: a lock re-reads the record and the writes
  // must not move the walk.
  const std::vector<std::uint32_t> lines = booking_line_recnos(pl, bch_nr);
  const bool paid = invoice != nullptr && invoice_paid(invoice->RESTBETRAG, invoice->ANZAHLNG_G);
  int written = 0;
  for (std::uint32_t recno : lines) {
    db::RecordLock lock(pl, recno, db::WaitPolicy::retries(5));
    if (!lock) {
      if (refused != nullptr) ++*refused;
      continue;
    }
    // The record is re-read under the lock, so the flag is set on its current state.
    lock.go();
    if (invoice != nullptr) pl.set(core::pl::RECH_NR, bch_nr);
    if (pl.get(core::pl::ABR_A_NR) == 0) pl.set(core::pl::BEZ_KND, paid ? core::kPaid : core::kUnpaid);
    ++written;
  }
  if (here != 0) pl.go_to(here);
  return written;
}

}  // namespace pelora::documents
