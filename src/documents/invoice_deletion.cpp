// The deletion of an invoice with its payment rows: every table it changes
// is had first (exclusive opens, line locks), then the marks, the lines and
// the invoice as one posting (all or nothing however the station is
// stopped), then the packs. An invoice payment being posted on another
// station holds the books open, so the deletion is refused whole rather
// than removing the rows of one book and not those of the other.

#include <string>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/areas.h"
#include "core/batch.h"
#include "core/business_variant.h"
#include "core/fields.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "documents/documents.h"
#include "documents/invoice_list.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::documents {

namespace {

std::string number_text(double n) { return std::string(text::alltrim(text::transform(n, "9999999", 7, 0))); }

// The payment rows of invoice `nr` in the book of `area`, marked deleted
// by the posting.
void plan_payment_marks(core::Station& st, db::Intent& in, int area, std::string_view code, double nr) {
  db::WorkArea& a = st.areas.area(area);
  if (!a.used()) return;
  in.lock_file(a);
  a.set_order(0);
  const db::FieldRef c = a.field(core::kx::CODE), art = a.field(core::kx::ART);
  std::vector<std::uint32_t> rows;
  for (a.go_top(); !a.eof(); a.skip())
    if (!a.deleted() && is_invoice_payment(a.text(c), a.text(art), code, nr)) rows.push_back(a.recno());
  for (std::uint32_t r : rows) in.change(a, r).delete_record();
}

void pack(db::WorkArea& a) {
  if (!a.used()) return;
  db::FileLock lock(a);
  a.pack();
}

}  // namespace

bool is_invoice_payment(std::string_view code, std::string_view art, std::string_view payment_code, double nr) {
  if (text::upper(text::alltrim(code)) != text::upper(text::alltrim(payment_code))) return false;
  return text::rtrim(art).ends_with("BCH-NR:" + number_text(nr));
}

InvoiceDeletion delete_invoice(core::Station& st, double nr) {
  InvoiceDeletion out;
  const std::string year = st.g.P_JAHR;
  const std::string code(text::alltrim(st.settings.get(cashbooks::kInvoicePaymentCode)));
  st.areas.close_all();
  auto refuse = [&](std::string_view what) {
    st.areas.close_all();
    out.refused = std::string(what);
    return out;
  };

  // The lines of the invoice, and the booking's agency for its account.
  db::WorkArea* pl = core::open_table(st, {"PL_", core::area::kPassengerList});
  if (!pl) return refuse("PASSAGIERLISTE");
  pl->set_order(0);
  std::vector<std::uint32_t> lines;
  std::string agency;
  for (pl->go_top(); !pl->eof(); pl->skip()) {
    const bool of_invoice = pl->get(core::pl::RECH_NR) == nr;
    if (of_invoice) lines.push_back(pl->recno());
    if (agency.empty() && (of_invoice || pl->get(core::pl::BCH_NR) == nr)) agency = text::rtrim(pl->get(core::pl::AGT_CODE));
  }

  using cashbooks::ExclusiveOpen;
  const ExclusiveOpen bar =
      cashbooks::open_book_exclusive(st, cashbooks::kCashPrefix, year, cashbooks::kCashArea, false);
  if (bar == ExclusiveOpen::Refused) return refuse("BAR-KASSE");
  const ExclusiveOpen su =
      cashbooks::open_book_exclusive(st, cashbooks::kChequePrefix, year, cashbooks::kChequeArea, false);
  if (su == ExclusiveOpen::Refused) return refuse("S/U-KASSE");
  db::WorkArea* rech = core::open_table(st, {.table = "RECH", .area = core::area::kInvoices, .mode = db::OpenMode::Exclusive});
  if (!rech) return refuse("RECHNUNGEN");
  if (!core::business_variant(st).is_agency() && !agency.empty()) {
    const ExclusiveOpen acc = cashbooks::open_book_exclusive(st, cashbooks::agency_prefix(agency), year,
                                                             cashbooks::kBookArea, false);
    if (acc == ExclusiveOpen::Refused) return refuse("AGT-KASSE");
  }
  core::Batch b(st, "Rechnung " + number_text(nr) + " geloescht");
  for (std::uint32_t r : lines) b.lock_record(*pl, r);
  // Everything is had: the payment rows, the lines and the invoice as one
  // posting; the packs follow it.
  b.plan([&](db::Intent& in) {
    for (int area : {cashbooks::kCashArea, cashbooks::kChequeArea, cashbooks::kBookArea})
      plan_payment_marks(st, in, area, code, nr);
    for (std::uint32_t r : lines) {
      pl->go_to(r);
      if (pl->get(core::pl::RECH_NR) != nr) continue;
      db::Draft& line = in.change(*pl, r);
      line.set(core::pl::RECH_NR, 0);
      // A line paid through its agency settlement stays paid: with "-" it
      // would enter the agency's next settlement and be charged again.
      if (line.get(core::pl::ABR_A_NR) == 0) line.set(core::pl::BEZ_KND, "-");
    }
    in.lock_file(*rech);
    rech->set_order(0);
    std::vector<std::uint32_t> invoices;
    for (rech->go_top(); !rech->eof(); rech->skip())
      if (rech->get(core::rech::RECH_NR) == nr && !rech->deleted()) invoices.push_back(rech->recno());
    for (std::uint32_t r : invoices) in.change(*rech, r).delete_record();
  });
  if (b.run(db::WaitPolicy::retries(5)) != core::BatchResult::Saved) return refuse("PASSAGIERLISTE");

  for (int area : {cashbooks::kCashArea, cashbooks::kChequeArea, core::area::kInvoices, cashbooks::kBookArea})
    pack(st.areas.area(area));
  db::durable_commit(st.areas);
  st.areas.close_all();
  out.done = true;
  return out;
}

}  // namespace pelora::documents
