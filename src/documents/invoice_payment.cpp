// The invoice payment of the invoice screen ("Rechnung begleichen"): the
// checks before it, the payment dialog, and the posting: the rows in the day
// cash book and the agency's account, the paid flags of the booking's lines
// and the deposit in the invoice record, all or nothing. The invoice run's
// record write afterwards takes the slots as stored.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/areas.h"
#include "core/batch.h"
#include "core/business_variant.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "core/users.h"
#include "documents/invoice_run.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/money.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::documents {
namespace {

constexpr std::string_view kAllPaid = "Diese Rechnung ist beglichen ! Bitte eine Taste druecken !";
constexpr std::string_view kOnlyBySettlement =
    "Fuer diese Rechnung ist die Zahlung nur ueber Agentur-Abrechnung moeglich !";
constexpr std::string_view kDirectCollection = "Zahlungsart: DIREKTINKASSO !";
constexpr std::string_view kSettlementMade = "Agenturabrechnung schon erstellt !";
constexpr std::string_view kPaidInvoice = "Dies ist eine beglichene Rechnung ! Bitte eine Taste druecken !";
constexpr std::string_view kSettleQuestion = "Wird die Rechnung beglichen (J/N) ?";
constexpr std::string_view kNotAccepted = "Zahlung nicht akzeptiert ! Bitte eine Taste drueken !";
// Eight deposits are all the invoice record holds: a ninth payment would be
// in the books but in no slot, and the invoice would never show it.
constexpr std::string_view kSlotsFull = "Alle 8 Anzahlungen belegt ! Bitte eine Taste druecken !";

constexpr std::string_view kPaymentPicture = "9999999.99";

std::string payment_number_text(double n) { return std::string(text::alltrim(text::transform(n, "9999999", 7, 0))); }

// The booking's active lines in the passenger list: how many, how many the
// customer paid, and the direct-collection flags of the first.
struct LineState {
  int lines = 0, paid = 0;
  bool DI_VER = false, DI_KND = false;
};

LineState line_state(db::WorkArea& pl, double bch_nr) {
  LineState s;
  const int order = pl.order();
  const std::uint32_t recno = pl.recno();
  const bool at_end = pl.eof();
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  for (pl.seek(expr::Value(bch_nr), db::SeekMode::Exact); !pl.eof() && pl.get(core::pl::BCH_NR) == bch_nr; pl.skip()) {
    if (core::line_status(pl.get(core::pl::BEMERKUNG)) != core::LineStatus::Active) continue;
    if (s.lines++ == 0) {
      s.DI_VER = text::alltrim(pl.get(core::pl::DI_VER)) == "J";
      s.DI_KND = text::alltrim(pl.get(core::pl::DI_KND)) == "J";
    }
    if (text::alltrim(pl.get(core::pl::BEZ_KND)) == "+") ++s.paid;
  }
  pl.set_order(order);
  if (!at_end) pl.go_to(recno);
  return s;
}

// The invoice screen's refusals before a payment, and the question. True
// when the payment dialog may run.
bool may_pay(DocumentRun& run, db::WorkArea& pl) {
  core::Station& st = run.st;
  const LineState s = line_state(pl, run.head.BCH_NR);
  std::string_view refusal;
  if (run.AK == Addressee::Agency) {
    if (s.paid > 0 && s.paid == s.lines) refusal = kAllPaid;
    else if (s.paid > 0) refusal = kOnlyBySettlement;
    else if (s.DI_VER) refusal = kDirectCollection;
    else if (run.head.ABR_A_NR != 0) refusal = kSettlementMade;
  } else {
    const text::Money deposits = text::Money::units(deposit_sum(run.rec));
    if (!(run.totals.X_BETRAG - deposits).positive() && deposits.positive()) refusal = kPaidInvoice;
    else if (s.DI_KND) refusal = kDirectCollection;
  }
  if (refusal.empty() &&
      std::none_of(run.rec.slots.begin(), run.rec.slots.end(), [](const DepositSlot& d) { return d.amount == 0; }))
    refusal = kSlotsFull;
  if (!refusal.empty()) {
    core::WARN(st, refusal);
    return false;
  }
  return core::ask_yes_no(st, kSettleQuestion, st.settings.get(kSettleInvoicesByDefault));
}

// The amount the deposit slot of an agency invoice receives: the invoice
// amount less the slots before the lowest empty one.
double agency_slot_amount(const InvoiceRecord& r, text::Money invoice_amount) {
  text::Money before;
  for (const DepositSlot& d : r.slots) {
    if (d.amount == 0) break;
    before += text::Money::units(d.amount);
  }
  return (invoice_amount - before).stored();
}

// The box of date, amount and remark. False when the payment is dropped
// (Esc, a refused back-dated payment, an amount of 0).
bool payment_form(DocumentRun& run, cashbooks::PaymentVars& x) {
  core::Station& st = run.st;
  const bool agency = run.AK == Addressee::Agency;
  const double invoice_amount = run.totals.X_BETRAG.stored();
  const double rest = (run.totals.X_BETRAG - text::Money::units(deposit_sum(run.rec))).stored();
  constexpr int kTop = 7, kLeft = 10, kBottom = 13, kRight = 70, kValue = 28;

  core::ScreenGuard guard(st, kTop, kLeft, kBottom, kRight);
  core::FARBE(st, core::Colour::PopupMenu);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(kTop, kLeft, kBottom, kRight, console::Line::single, attr, true);
  auto show_rest = [&](double value) {
    st.console.write(kTop + 3, 63, text::padl(text::alltrim(text::transform(value, kPaymentPicture)), 7), attr);
  };
  ui::Form f(st.console);
  f.say(kTop + 1, kLeft + 1, " Zahlungsdatum .:");
  f.say(kTop + 2, kLeft + 1, " Zahlungsart ...:");
  f.say(kTop + 3, kLeft + 1, " Betrag ........:");
  f.say(kTop + 3, 52, "Restbetrag:");
  f.say(kTop + 4, kLeft + 1, " Zahlung .......:");
  f.say(kTop + 5, kLeft + 1, " Bemerkung .....:");
  f.say(kTop + 2, kValue, text::upper(x.X_ZAHL_ART));
  f.say(kTop + 3, kValue, text::transform(invoice_amount, kPaymentPicture));
  show_rest(agency ? 0 : rest);

  x.X_ZAHL_DAT = st.today();
  x.X_EINNAHME = agency ? invoice_amount : 0;
  std::string remark = text::padr(run.rec.BEMERKUNG, 40);
  // An empty date would make a row no date order finds.
  f.get(kTop + 1, kValue, x.X_ZAHL_DAT).valid([&] { return !x.X_ZAHL_DAT.empty(); });
  if (agency) {
    f.say(kTop + 4, kValue, text::transform(x.X_EINNAHME, kPaymentPicture));
  } else {
    // The rest shown is what stays open after this payment.
    f.get(kTop + 4, kValue, x.X_EINNAHME, kPaymentPicture).range(0, 9999999.99).valid([&] {
      show_rest(rest - x.X_EINNAHME);
      return true;
    });
  }
  f.get(kTop + 5, kValue, remark, "@!");
  const ui::ReadResult r = f.read();
  if (r.escaped) return false;
  run.rec.BEMERKUNG = std::string(text::rtrim(remark));
  x.X_BEMERKUNG = remark;

  if (st.settings.get(kBackDatedPaymentCheck) && x.X_ZAHL_DAT < st.today() && !run.X_SVR) {
    run.X_SVR = core::SV_CODE(st);
    if (!run.X_SVR) {
      x.X_ZAHL_DAT = text::Date();
      x.X_EINNAHME = 0;
      core::WARN(st, kNotAccepted);
      return false;
    }
  }
  return x.X_EINNAHME != 0;
}

// Whether the agency's account holds a payment row of this invoice already:
// only the first payment charges the invoice amount there.
bool charged_before(db::WorkArea& account, std::string_view code, std::string_view art_tail) {
  bool found = false;
  const int order = account.order();
  account.set_order(0);
  account.for_each([&] {
    if (!account.deleted() && text::rtrim(account.get(core::kx::CODE)) == code &&
        text::rtrim(account.get(core::kx::ART)).ends_with(art_tail))
      found = true;
    return !found;
  });
  account.set_order(order);
  return found;
}

// The payment as one posting: the rows in the agency's account (operator
// editions) and the day cash book, the booking's unpaid lines marked paid
// (in operator editions only those of the invoice's agency; a line whose
// lock is refused keeps its flag) and the deposit in the invoice record,
// all or nothing. Every lock is taken before the first write. False
// (message shown) when a book cannot be opened or locked, or the invoice
// record cannot be had: nothing of the payment is written then.
bool post(DocumentRun& run, const cashbooks::PaymentVars& x, db::WorkArea& pl, double slot_amount) {
  core::Station& st = run.st;
  const BookingHead& h = run.head;
  const std::string code = text::upper(text::alltrim(st.settings.get(cashbooks::kInvoicePaymentCode)));
  const std::string tail = "BCH-NR:" + payment_number_text(h.BCH_NR);
  const bool with_account = !core::business_variant(st).is_agency();
  const bool operator_ed = with_account;
  const int day_area = cashbooks::payment_book_area(x.X_ZA_MENU);

  auto close_books = [&] {
    st.areas.close(day_area);
    if (with_account) st.areas.close(cashbooks::kBookArea);
  };
  if (with_account &&
      !cashbooks::KASSE_OP(st, cashbooks::agency_prefix(h.AGT_CODE), st.g.P_JAHR, cashbooks::kBookArea))
    return false;
  if (!cashbooks::KASSE_OP(st, cashbooks::payment_book_prefix(x.X_ZA_MENU), st.g.P_JAHR, day_area)) {
    close_books();
    return false;
  }
  db::WorkArea& day = st.areas.area(day_area);
  db::WorkArea& account = st.areas.area(cashbooks::kBookArea);
  db::WorkArea& rech = run.invoices.in(st);

  // The fields both rows share.
  cashbooks::BookRow row;
  row.X_DATUM = x.X_ZAHL_DAT;
  row.X_CODE = code;
  row.X_AGT_CODE = h.AGT_CODE;
  row.X_BCH_NR = row.X_RECH_NR = h.BCH_NR;
  row.X_BETRAG = run.totals.X_BETRAG.stored();
  row.X_EINNAHME = x.X_EINNAHME;
  row.X_ZAHL_ART = x.X_ZAHL_ART;
  row.X_BELEG_NR = x.X_BELEG_NR, row.X_SCHECK_NR = x.X_SCHECK_NR;
  row.X_KRED_KNR = x.X_KRED_KNR, row.X_KRED_KG = x.X_KRED_KG;
  row.X_BANK_KNR = x.X_BANK_KNR, row.X_BANK_KG = x.X_BANK_KG;
  row.X_BANK = x.X_BANK, row.X_BLZ = x.X_BLZ, row.X_KONTO_NR = x.X_KONTO_NR;
  row.X_BEMERKUNG = x.X_BEMERKUNG;
  row.X_WAEHRUNG = h.WAEHRUNG;

  // The lines are each tried for a moment; one being edited elsewhere
  // keeps its flag and does not stop the payment.
  std::vector<db::RecordLock> lines;
  // The invoice record: its own lock when it is stored, else the table's,
  // under which the record is looked for again (another station may have
  // made it meanwhile) and made when there is none.
  std::optional<std::uint32_t> invoice = run.rec_recno;
  enum Refusal { kNone, kAccountLocked, kDayLocked, kNoInvoice, kSlotsTaken };
  const db::WaitPolicy wait = db::WaitPolicy::retries(5);

  core::Batch b(st, "Rechnung begleichen " + tail + " " + text::Money::units(x.X_EINNAHME).plain());
  if (with_account) b.lock_file(account, {wait, kAccountLocked});
  b.lock_file(day, {wait, kDayLocked});
  b.check([&] {
    for (std::uint32_t n : booking_line_recnos(pl, h.BCH_NR)) {
      db::RecordLock lock(pl, n, db::WaitPolicy::retries(5));
      if (lock) lines.push_back(std::move(lock));
    }
    return true;
  });
  if (invoice) b.lock_record(rech, *invoice, {wait, kNoInvoice});
  else b.lock_file(rech, {wait, kNoInvoice});
  b.check([&] {
    if (!invoice) invoice = find_invoice(rech, h.BCH_NR);
    if (!invoice) return true;
    rech.go_to(*invoice);
    InvoiceRecord stored = read_invoice(rech);
    return add_deposit(stored, slot_amount, x.X_ZAHL_DAT, x.X_ZAHL_ART) != 0;
  }, kSlotsTaken);
  b.plan([&](db::Intent& in) {
    if (with_account) {
      cashbooks::BookRow a = row;
      a.X_ZAHL_DAT = x.X_ZAHL_DAT;
      a.X_BEZ = "+";
      a.X_ART = tail;
      // Later payments of the same invoice carry 0, as later settlement
      // payments do: the account's balance then falls with each payment.
      if (charged_before(account, code, tail)) a.X_BETRAG = 0;
      cashbooks::plan_row(st, in, account, a);
    }
    cashbooks::BookRow d = row;
    d.X_VER_CODE = h.VER_CODE;
    d.X_NOTIZ = x.X_NOTIZ;
    d.X_ART = with_account ? "AGT:" + h.AGT_CODE + "   " + tail : "VER:" + h.VER_CODE + "   " + tail;
    cashbooks::plan_row(st, in, day, d);

    for (const db::RecordLock& l : lines) {
      in.lock_record(pl, l.recno());
      pl.go_to(l.recno());
      if (text::alltrim(pl.get(core::pl::BEZ_KND)) != "-") continue;
      if (operator_ed && text::rtrim(pl.get(core::pl::AGT_CODE)) != text::rtrim(h.AGT_CODE)) continue;
      in.change(pl, l.recno()).set(core::pl::BEZ_KND, core::kPaid);
    }

    // The deposit, into the slots as stored now: deposits another station
    // wrote while this one waited on its screen stay.
    InvoiceRecord r;
    if (invoice) {
      rech.go_to(*invoice);
      r = read_invoice(rech);
    } else {
      r = run.rec;
      r.RECH_NR = r.BCH_NR = h.BCH_NR;
      r.BETRAG = run.totals.X_BETRAG.stored();
      r.BEARBEITER = std::string(text::rtrim(st.g.P_BENUTZER));
      r.WAEHRUNG = h.WAEHRUNG;
      r.slots = {};
    }
    add_deposit(r, slot_amount, x.X_ZAHL_DAT, x.X_ZAHL_ART);
    write_invoice(invoice ? in.change(rech, *invoice) : in.append(rech), r);
  });
  const core::BatchResult result = b.run();
  lines.clear();
  // The table another station holds, named in the refusal.
  const db::OpenResult held = core::held_elsewhere(b.refused() == kAccountLocked ? account
                                                  : b.refused() == kDayLocked   ? day
                                                                                : rech);
  close_books();
  if (result != core::BatchResult::Saved) {
    if (b.refused() == kSlotsTaken) core::WARN(st, kSlotsFull);
    else core::NF(st, held);
    return false;
  }
  if (!run.rec_recno) run.rec_recno = find_invoice(rech, h.BCH_NR);
  return true;
}

}  // namespace

PaymentResult RECH_BEZ(DocumentRun& run) {
  core::Station& st = run.st;
  core::SelectionGuard selection(st.areas);
  db::WorkArea* pl = &st.areas.area(core::area::kPassengerList);
  if (!pl->used() && !(pl = core::open_table(st, {.table = "PL_", .area = core::area::kPassengerList}))) return {};
  if (!may_pay(run, *pl)) return {};

  cashbooks::PaymentVars x;
  x.X_AGT_CODE = text::padr(run.head.AGT_CODE, 3);
  cashbooks::ZA(st, x);
  if (!payment_form(run, x)) return {};
  cashbooks::ZA_MENUX(st, x);
  const double slot_amount =
      run.AK == Addressee::Agency ? agency_slot_amount(run.rec, run.totals.X_BETRAG) : x.X_EINNAHME;
  if (!post(run, x, *pl, slot_amount)) return {};

  PaymentResult paid;
  paid.X_EINNAHME = x.X_EINNAHME;
  paid.X_ZAHL_DAT = x.X_ZAHL_DAT;
  paid.X_ZAHL_ART = x.X_ZAHL_ART;
  paid.slot_amount = slot_amount;
  return paid;
}

}  // namespace pelora::documents
