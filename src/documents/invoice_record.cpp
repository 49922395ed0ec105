#include <string>

#include "core/passenger_line.h"
#include "documents/documents.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/money.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"

namespace pelora::documents {

namespace {

std::string slot_field(std::string_view stem, int n) { return std::string(stem) + std::to_string(n); }

}  // namespace

double deposit_sum(const InvoiceRecord& r) {
  text::Money sum;
  for (const DepositSlot& s : r.slots) sum += text::Money::units(s.amount);
  return sum.stored();
}

void recompute_rest(InvoiceRecord& r) {
  r.ANZAHLNG_G = deposit_sum(r);
  r.RESTBETRAG = (text::Money::units(r.BETRAG) - text::Money::units(r.ANZAHLNG_G)).stored();
}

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

InvoiceRecord read_invoice(db::WorkArea& rech) {
  InvoiceRecord r;
  r.RECH_NR = rech.num("RECH_NR");
  r.BCH_NR = rech.num("BCH_NR");
  r.RECH = rech.num("RECH");
  r.MAHN = rech.num("MAHN");
  r.RECH_DAT = rech.date("RECH_DAT");
  r.BETRAG = rech.num("BETRAG");
  for (int n = 1; n <= kDepositSlots; ++n) {
    DepositSlot& s = r.slots[static_cast<std::size_t>(n - 1)];
    s.amount = rech.num(slot_field("ANZAHLNG_", n));
    s.date = rech.date(slot_field("ZAHL_DAT_", n));
    s.art = std::string(text::rtrim(rech.text(slot_field("ZAHL_ART_", n))));
  }
  r.ANZAHLNG_G = rech.num("ANZAHLNG_G");
  r.RESTBETRAG = rech.num("RESTBETRAG");
  r.BEMERKUNG = std::string(text::rtrim(rech.text("BEMERKUNG")));
  r.BELEG_NR = std::string(text::rtrim(rech.text("BELEG_NR")));
  r.BEARBEITER = std::string(text::rtrim(rech.text("BEARBEITER")));
  r.WAEHRUNG = std::string(text::rtrim(rech.text("WAEHRUNG")));
  if (rech.field_index("ABR_A_NR") >= 0) r.ABR_A_NR = rech.num("ABR_A_NR");
  return r;
}

void write_invoice(db::WorkArea& rech, const InvoiceRecord& r) {
  rech.set_num("RECH_NR", r.RECH_NR);
  rech.set_num("BCH_NR", r.BCH_NR);
  rech.set_num("RECH", r.RECH);
  rech.set_num("MAHN", r.MAHN);
  rech.set_date("RECH_DAT", r.RECH_DAT);
  rech.set_num("BETRAG", r.BETRAG);
  for (int n = 1; n <= kDepositSlots; ++n) {
    const DepositSlot& s = r.slots[static_cast<std::size_t>(n - 1)];
    rech.set_num(slot_field("ANZAHLNG_", n), s.amount);
    rech.set_date(slot_field("ZAHL_DAT_", n), s.date);
    rech.set_text(slot_field("ZAHL_ART_", n), s.art);
  }
  rech.set_num("ANZAHLNG_G", r.ANZAHLNG_G);
  rech.set_num("RESTBETRAG", r.RESTBETRAG);
  rech.set_text("BEMERKUNG", r.BEMERKUNG);
  rech.set_text("BELEG_NR", r.BELEG_NR);
  rech.set_text("BEARBEITER", r.BEARBEITER);
  rech.set_text("WAEHRUNG", r.WAEHRUNG);
  if (rech.field_index("ABR_A_NR") >= 0) rech.set_num("ABR_A_NR", r.ABR_A_NR);
}

std::optional<std::uint32_t> find_invoice(db::WorkArea& rech, double bch_nr) {
  if (rech.order() != 1) rech.set_order(1);
  if (!rech.seek(expr::Value(bch_nr), db::SeekMode::Exact)) return std::nullopt;
  return rech.recno();
}

int stamp_booking_lines(db::WorkArea& pl, double bch_nr, const InvoiceRecord* invoice, int* refused) {
  const int order = pl.order();
  const std::uint32_t here = pl.recno();
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  // The record numbers first: a lock re-reads the record and the writes
  // must not move the walk.
  std::vector<std::uint32_t> lines;
  for (pl.seek(expr::Value(bch_nr), db::SeekMode::Exact); !pl.eof() && pl.num("BCH_NR") == bch_nr; pl.skip())
    lines.push_back(pl.recno());
  const bool paid = invoice != nullptr && invoice_paid(invoice->RESTBETRAG, invoice->ANZAHLNG_G);
  int written = 0;
  for (std::uint32_t recno : lines) {
    db::RecordLock lock(pl, recno, db::WaitPolicy::retries(5));
    if (!lock) {
      if (refused != nullptr) ++*refused;
      continue;
    }
    lock.go();
    if (invoice != nullptr) pl.set_num("RECH_NR", bch_nr);
    if (pl.num("ABR_A_NR") == 0) pl.set_text("BEZ_KND", paid ? core::kPaid : core::kUnpaid);
    ++written;
  }
  pl.set_order(order);
  if (here != 0) pl.go_to(here);
  return written;
}

}  // namespace pelora::documents
