#include "settlements/posting.h"
#include "settlements/settlements.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "core/areas.h"
#include "core/batch.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/numbering.h"
#include "core/program_log.h"
#include "core/tables.h"
#include "platform/db/durable.h"
#include "platform/db/field_codec.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"
#include "settlements/credits.h"
#include "settlements/line_reader.h"
#include "settlements/settings.h"

namespace pelora::settlements {
namespace {

using cashbooks::BookRow;
using cashbooks::PaymentVars;

// Lines and books are edited by others only briefly: about a second.
const db::WaitPolicy kLineWait = db::WaitPolicy::retries(10, 100);
const db::WaitPolicy kBookWait = db::WaitPolicy::retries(50, 100);

std::string number_text(std::int64_t n) { return std::to_string(n); }
const char* tag(Side side) { return side == Side::Agency ? "AGT" : "VER"; }
const char* number_field(Side side) { return side == Side::Agency ? "ABR_A_NR" : "ABR_V_NR"; }
const char* party_field(Side side) { return side == Side::Agency ? "AGT_CODE" : "VER_CODE"; }
const char* paid_field(Side side) { return side == Side::Agency ? "BEZ_KND" : "BEZ_VER"; }
std::string book_prefix(Side side, std::string_view party) {
  return side == Side::Agency ? cashbooks::agency_prefix(party) : cashbooks::operator_prefix(party);
}
std::string year_text(int year) { return text::padl(std::to_string(year), 4, '0'); }

bool own_agency_accounting(const core::Station& st) { return st.settings.get(kOwnAgencyAccounting); }

// The payment's own fields of a book row (date, type, amounts, receipt,
// cheque, card and bank data, remark); the caller adds the rest.
BookRow payment_row(const PaymentVars& p) {
  BookRow r;
  r.X_DATUM = p.X_ZAHL_DAT;
  r.X_ZAHL_DAT = p.X_ZAHL_DAT;
  r.X_ZAHL_ART = p.X_ZAHL_ART;
  r.X_EINNAHME = p.X_EINNAHME;
  r.X_AUSGABE = p.X_AUSGABE;
  r.X_GUTSCHRIFT = p.X_GUTSCHRIFT;
  r.X_BELEG_NR = p.X_BELEG_NR;
  r.X_SCHECK_NR = p.X_SCHECK_NR;
  r.X_KRED_KNR = p.X_KRED_KNR;
  r.X_KRED_KG = p.X_KRED_KG;
  r.X_BANK_KNR = p.X_BANK_KNR;
  r.X_BANK_KG = p.X_BANK_KG;
  r.X_BANK = p.X_BANK;
  r.X_BLZ = p.X_BLZ;
  r.X_KONTO_NR = p.X_KONTO_NR;
  r.X_BEMERKUNG = p.X_BEMERKUNG;
  return r;
}

void set_party(BookRow& r, Side side, std::string_view party, std::int64_t number) {
  if (side == Side::Agency) {
    r.X_AGT_CODE = std::string(party);
    r.X_ABR_A_NR = static_cast<double>(number);
  } else {
    r.X_VER_CODE = std::string(party);
    r.X_ABR_V_NR = static_cast<double>(number);
  }
}

// A settlement row of the table of `Table` (agency or operator
// settlements), with its number, party and direct-payment fields.
template <class Table>
void fill_row_of(core::Station& st, db::Draft& a, const core::NumField<Table>& number_f,
                 const core::TextField<Table>& party_f, const core::TextField<Table>& direct_f,
                 std::string_view party, std::int64_t number, double amount, const PaymentVars& p, bool direct,
                 bool with_note, bool with_credit) {
  using core::typed_field;
  a.set(number_f, static_cast<double>(number));
  a.set(party_f, party);
  a.set(typed_field<Table, "BETRAG">, amount);
  a.set(typed_field<Table, "EINNAHME">, p.X_EINNAHME);
  a.set(typed_field<Table, "AUSGABE">, p.X_AUSGABE);
  if (with_credit) a.set(typed_field<Table, "GUTSCHRIFT">, p.X_GUTSCHRIFT);
  a.set(typed_field<Table, "DATUM">, p.X_ZAHL_DAT);
  a.set(typed_field<Table, "ZAHL_DAT">, p.X_ZAHL_DAT);
  a.set(typed_field<Table, "ZAHL_ART">, p.X_ZAHL_ART);
  a.set(typed_field<Table, "BELEG_NR">, p.X_BELEG_NR);
  a.set(typed_field<Table, "SCHECK_NR">, p.X_SCHECK_NR);
  a.set(typed_field<Table, "KREDIT_KNR">, cashbooks::mask_card_number(p.X_KRED_KNR));
  a.set(typed_field<Table, "KREDIT_KG">, p.X_KRED_KG);
  a.set(typed_field<Table, "BANK_KNR">, cashbooks::mask_card_number(p.X_BANK_KNR));
  a.set(typed_field<Table, "BANK_KG">, p.X_BANK_KG);
  a.set(typed_field<Table, "BANK">, p.X_BANK);
  a.set(typed_field<Table, "BLZ">, p.X_BLZ);
  a.set(typed_field<Table, "KONTO_NR">, p.X_KONTO_NR);
  a.set(typed_field<Table, "BEMERKUNG">, p.X_BEMERKUNG);
  if (with_note) a.set(typed_field<Table, "NOTIZ">, p.X_NOTIZ);
  a.set(typed_field<Table, "BEARBEITER">, st.g.P_BENUTZER);
  if (direct) a.set(direct_f, "J");
}

// The settlement row, as an append of the posting. REQUIRES: the batch
// holds the table's file lock.
void plan_settlement_row(core::Station& st, db::Intent& in, db::WorkArea& a, Side side, std::string_view party,
                         std::int64_t number, double amount, const PaymentVars& p, bool direct, bool with_note,
                         bool with_credit) {
  db::Draft& row = in.append(a);
  if (side == Side::Agency)
    fill_row_of(st, row, core::abra::ABR_A_NR, core::abra::AGT_CODE, core::abra::DI_AGT, party, number, amount, p,
                direct, with_note, with_credit);
  else
    fill_row_of(st, row, core::abrv::ABR_V_NR, core::abrv::VER_CODE, core::abrv::DI_VER, party, number, amount, p,
                direct, with_note, with_credit);
}

int tag_of(PostStatus status) { return static_cast<int>(status); }

// What a refused posting found held, tried again once: the booking of the
// first of `lines` another station holds; empty when all are free by now.
std::string held_line_of(db::WorkArea& pl, const std::vector<std::uint32_t>& lines) {
  for (std::uint32_t r : lines) {
    const db::RecordLock probe(pl, r, db::WaitPolicy::once());
    if (!probe) return core::booking_named(pl, r);
  }
  return {};
}

// The first of the tables open in `areas` whose file lock another station
// holds, by its file; empty when none is held by now.
std::string held_file_of(core::Station& st, std::initializer_list<int> areas) {
  for (int n : areas) {
    db::WorkArea& a = st.areas.area(n);
    if (!a.used()) continue;
    const db::FileLock probe(a, db::WaitPolicy::once());
    if (!probe) return text::upper(a.table_name());
  }
  return {};
}

// What the refusal `status` of a posting over `lines`, the books in
// `books` and the settlement table `rows` names.
std::string held_for(core::Station& st, PostStatus status, db::WorkArea& pl, const std::vector<std::uint32_t>& lines,
                     std::initializer_list<int> books, db::WorkArea& rows) {
  switch (status) {
    case PostStatus::LineLocked: return held_line_of(pl, lines);
    case PostStatus::BookLocked: return held_file_of(st, books);
    case PostStatus::NumberRefused: return text::upper(rows.table_name());
    default: return {};
  }
}

// Whether what held_for() found held is held by a posting still to be
// finished (its probe refused as still being booked), not by another
// station: the table, as the refusal then names it.
std::optional<db::OpenResult> still_being_booked(core::Station& st, PostStatus status, std::string_view held,
                                                 db::WorkArea& pl, std::initializer_list<int> books,
                                                 db::WorkArea& rows) {
  if (held.empty()) return std::nullopt;
  const db::WorkArea* at = nullptr;
  switch (status) {
    case PostStatus::LineLocked: at = &pl; break;
    case PostStatus::NumberRefused: at = &rows; break;
    case PostStatus::BookLocked:
      for (int n : books)
        if (st.areas.area(n).used() && text::upper(st.areas.area(n).table_name()) == held) at = &st.areas.area(n);
      break;
    default: break;
  }
  if (at == nullptr || !at->used() || at->lock_pending().empty()) return std::nullopt;
  return core::held_elsewhere(*at);
}

constexpr std::string_view kNothingPosted = "Nichts gebucht !";

// The book, opened with KASSE_OP at its turn among the posting's locks and
// then held under its file lock.
void hold_book(core::Batch& b, core::Station& st, std::string_view prefix, std::string_view year, int area) {
  b.check([&st, book = std::string(prefix), in_year = std::string(year), area] {
    return cashbooks::KASSE_OP(st, book, in_year, area);
  }, tag_of(PostStatus::BookNotOpened));
  b.lock_file(st.areas.area(area), {kBookWait, tag_of(PostStatus::BookLocked)});
}

// The record numbers the area shows under its filter, in its order.
std::vector<std::uint32_t> shown_records(db::WorkArea& a) {
  std::vector<std::uint32_t> r;
  for (a.go_top(); !a.eof(); a.skip()) r.push_back(a.recno());
  return r;
}

// The invoice records of `bookings`, each locked once for noting the
// settlement; one locked elsewhere keeps its remark (and must not stop the
// posting).
void hold_invoices(db::WorkArea& rech, std::vector<double> bookings, std::vector<db::RecordLock>& held) {
  std::sort(bookings.begin(), bookings.end());
  bookings.erase(std::unique(bookings.begin(), bookings.end()), bookings.end());
  for (double b : bookings) {
    if (!rech.seek(expr::Value(b), db::SeekMode::Exact)) continue;
    db::RecordLock lock(rech, rech.recno(), db::WaitPolicy::once());
    if (lock) held.push_back(std::move(lock));
  }
}

// The invoices held note settlement `number`.
void plan_invoice_notes(core::Station& st, db::Intent& in, db::WorkArea& rech, const std::vector<db::RecordLock>& held,
                        std::int64_t number, PostResult& result) {
  for (const db::RecordLock& l : held) {
    in.lock_record(rech, l.recno());
    db::Draft& r = in.change(rech, l.recno());
    r.set(core::rech::BEMERKUNG, invoice_remark(r.get(core::rech::BEMERKUNG), number));
    r.set(core::rech::BEARBEITER, st.g.P_BENUTZER);
    r.set(core::rech::ABR_A_NR, static_cast<double>(number));
    ++result.invoices_noted;
  }
}

// The lines the posting stamps: those of the screen, on the agency side
// only the agency's unpaid ones.
std::vector<std::uint32_t> lines_to_stamp(db::WorkArea& pl, const std::vector<std::uint32_t>& lines, Side side,
                                          std::string_view party_in) {
  const std::string party(text::rtrim(party_in));
  std::vector<std::uint32_t> out;
  for (std::uint32_t r : lines) {
    pl.go_to(r);
    if (side == Side::Agency &&
        (text::rtrim(pl.get(core::pl::AGT_CODE)) != party || text::alltrim(pl.get(core::pl::BEZ_KND)) != "-"))
      continue;
    out.push_back(r);
  }
  return out;
}

}  // namespace

// ---- Texts and codes ------------------------------------------------------------------

std::string posting_code(Side side, bool own) {
  if (!own) return "ABR";
  return side == Side::Agency ? "0050" : "0100";
}

std::string settlement_text(Side side, std::string_view party, std::int64_t number, bool direct) {
  const std::string t = tag(side);
  return t + ":" + std::string(party) + (direct ? " DI-" : "    ") + t + "-ABR-NR:" + number_text(number);
}

std::string later_account_text(Side side, std::int64_t number) {
  return std::string(tag(side)) + "-ABR-NR:" + number_text(number);
}

std::string later_cash_text(Side side, std::string_view party, std::int64_t number) {
  return std::string(tag(side)) + ":" + std::string(party) + "   " + later_account_text(side, number);
}

bool posting_of(Side side, std::string_view art, std::int64_t number) {
  return text::rtrim(art).ends_with(later_account_text(side, number));
}

std::string invoice_remark(std::string_view remark, std::int64_t number) {
  std::string r(text::rtrim(remark));
  if (r.find("ABR") == std::string::npos) r += "AGT-ABR-NR:";
  return r + number_text(number) + ",";
}

void tell_refusal(core::Station& st, const PostResult& r) {
  if (r.still_being_booked) core::NF(st, *r.still_being_booked, kNothingPosted);
  else if (r.status != PostStatus::BookNotOpened) core::WARN(st, core::refusal_text(refusal_text(r.status), r.held));
}

std::string_view refusal_text(PostStatus status) {
  switch (status) {
    case PostStatus::LineLocked:
      return "Passagierzeile in Bearbeitung ! Nichts gebucht !  Bitte eine Taste druecken !";
    case PostStatus::LinesChanged:
      return "Passagierzeilen wurden geaendert ! Nichts gebucht !  Bitte eine Taste druecken !";
    case PostStatus::BookLocked:
      return "Kasse gesperrt ! Nichts gebucht !  Bitte eine Taste druecken !";
    case PostStatus::NumberRefused:
      return "Abrechnungsdatei gesperrt ! Nichts gebucht !  Bitte eine Taste druecken !";
    case PostStatus::BookNotOpened:
    case PostStatus::Posted:
      break;
  }
  return {};
}

// ---- Paying a new settlement ----------------------------------------------------------------

PostResult post_settlement(core::Station& st, const NewSettlement& s, const PostingTables& t) {
  PostResult result;
  const PaymentVars& p = s.entry.pay;
  const bool agency = s.side == Side::Agency;
  db::WorkArea& pl = t.lines.in(st);
  const std::uint32_t back_to = pl.recno();

  const std::vector<std::uint32_t> lines = shown_records(pl);
  // A screen whose lines another station settled meanwhile shows none: no
  // settlement over nothing.
  if (lines.empty()) {
    result.status = PostStatus::LinesChanged;
    return result;
  }
  const bool cash_row = p.X_EINNAHME + p.X_AUSGABE + p.X_GUTSCHRIFT > 0;
  const bool account_row = !agency || !s.direct || text::alltrim(p.X_ZAHL_ART) == "BAR";
  const int cash_area = cashbooks::payment_book_area(p.X_ZA_MENU);
  db::WorkArea& rows = t.rows(s.side).in(st);
  std::optional<core::NumberDraw> n;
  std::int64_t number = 0;
  std::string art;  // ART of the account and cash rows
  const double amount = s.amount.stored();

  core::Batch b(st);
  // 1. Every line of the screen, locked; then still the same lines with the
  //    same amount: another station may have settled or edited them between
  //    the totals box and now.
  for (std::uint32_t r : lines) b.lock_record(pl, r, {kLineWait, tag_of(PostStatus::LineLocked)});
  b.check([&] {
    CalcOptions o;
    o.round_whole = st.g.P_RND;
    o.hide_transfer = transfer_total_hidden(st);
    const Totals now = total_area(pl, s.side, o);
    if (shown_records(pl) == lines && settlement_base(now, s.side, s.direct) == s.base) return true;
    pl.go_to(back_to);
    return false;
  }, tag_of(PostStatus::LinesChanged));

  // 2. The books, each under its file lock.
  if (account_row) hold_book(b, st, book_prefix(s.side, s.party), st.g.P_JAHR, t.account);
  if (cash_row)
    hold_book(b, st, cashbooks::payment_book_prefix(p.X_ZA_MENU), year_text(s.entry.cash_year), cash_area);

  // 3. The number, under the settlement table's file lock: the draw holds
  //    it until the settlement row is appended, so a station waiting for the
  //    next number waits for that row only, not for the whole posting.
  b.check([&] {
    n.emplace(core::draw_next(rows, {number_field(s.side), 1, 0}));
    if (!n->ok()) return false;
    number = result.number = n->number();
    art = settlement_text(s.side, s.party, number, s.direct);
    b.set_what((agency ? "Agentur-Abrechnung " : "Veranstalter-Abrechnung ") + std::string(text::rtrim(s.party)) +
               " Nr. " + std::to_string(number) + " " + Money::units(amount).plain());
    return true;
  }, tag_of(PostStatus::NumberRefused));

  // 4. What the posting marks besides the lines: the collected credits and
  //    price differences of the party (each line tried for a second; one
  //    being edited elsewhere keeps its slot open and is reported), and the
  //    invoices of the bookings settled (each tried once; one locked
  //    elsewhere keeps its remark).
  std::vector<db::RecordLock> held_lines, held_invoices;
  std::vector<std::uint32_t> to_stamp;
  b.check([&] {
    for (const Collection* c : {s.credits, s.diffs})
      if (c != nullptr) hold_slot_lines(pl, *c, 10, held_lines);
    to_stamp = lines_to_stamp(pl, lines, s.side, s.party);
    if (agency) {
      std::vector<double> bookings;  // with an invoice
      for (std::uint32_t r : to_stamp) {
        pl.go_to(r);
        if (pl.get(core::pl::RECH_NR) > 0) bookings.push_back(pl.get(core::pl::BCH_NR));
      }
      if (!bookings.empty()) hold_invoices(t.invoices.in(st), std::move(bookings), held_invoices);
    }
    return true;
  });

  b.plan([&](db::Intent& in) {
    in.lock_file(rows);
    for (const db::RecordLock& l : held_lines) in.lock_record(pl, l.recno());
    // The settlement row.
    plan_settlement_row(st, in, rows, s.side, s.party, number, amount, p, s.direct, true, true);

    // The account row.
    const std::string code = posting_code(s.side, own_agency_accounting(st));
    if (account_row) {
      BookRow r = payment_row(p);
      set_party(r, s.side, s.party, number);
      r.X_BETRAG = amount;
      r.X_BEZ = "+";
      r.X_ART = art;
      r.X_CODE = code;
      if (agency) {
        r.X_MWST_S = st.g.P_MWST;
        r.X_AGT_PROV = (s.sums.AGT_PROV_GES + s.sums.AGT_PR_DI_GES).stored();
        r.X_AGT_MWST = (s.sums.AGT_MWST_GES + s.sums.AGT_MW_DI_GES).stored();
        if (s.direct) r.X_DI_AGT = "J";
      } else if (s.direct) {
        r.X_DI_VER = "J";
      }
      cashbooks::plan_row(st, in, t.account.in(st), r);
      result.account_written = true;
    }

    // The cash row.
    if (cash_row) {
      BookRow r = payment_row(p);
      r.X_ZAHL_DAT = {};
      set_party(r, s.side, s.party, number);
      r.X_NOTIZ = p.X_NOTIZ;
      r.X_BETRAG = amount;
      r.X_ART = art;
      r.X_CODE = code;
      const bool cash_direct = p.X_ZA_MENU == cashbooks::kCashPayment && s.direct;
      if (agency) {
        r.X_ABR_A_DAT = p.X_ZAHL_DAT;
        if (cash_direct) r.X_AUSGABE = r.X_GUTSCHRIFT;
        if (s.direct) r.X_DI_AGT = "J";
      } else {
        r.X_MWST_S = st.g.P_MWST;
        r.X_VER_PROV = (s.sums.VER_PROV_GES + s.sums.VER_PR_DI_GES).stored();
        r.X_VER_MWST = (s.sums.VER_MWST_GES + s.sums.VER_MW_DI_GES).stored();
        if (cash_direct && r.X_EINNAHME == 0 && r.X_GUTSCHRIFT > 0) r.X_EINNAHME = r.X_GUTSCHRIFT;
        if (s.direct) r.X_DI_VER = "J";
      }
      cashbooks::plan_row(st, in, st.areas.area(cash_area), r);
    }

    // The lines totalled, under the locks taken in step 1.
    for (std::uint32_t r : to_stamp) {
      db::Draft& line = in.change(pl, r);
      line.set_num(number_field(s.side), static_cast<double>(number));
      line.set_text(paid_field(s.side), "+");
      if (!agency && s.mark_customers_paid) line.set(core::pl::BEZ_KND, "+");
      ++result.lines_stamped;
    }
    // The credits and price differences the amount took.
    for (const Collection* c : {s.credits, s.diffs}) {
      if (c == nullptr) continue;
      StampResult sr = plan_stamps(in, pl, *c, number);
      result.not_stamped.insert(result.not_stamped.end(), sr.not_stamped.begin(), sr.not_stamped.end());
    }
    // The invoices of the bookings settled.
    if (agency) plan_invoice_notes(st, in, t.invoices.in(st), held_invoices, number, result);
  });

  const core::BatchResult posted = b.run();
  held_invoices.clear();
  held_lines.clear();
  if (n) n->release();
  if (posted != core::BatchResult::Saved) {
    result.status = static_cast<PostStatus>(b.refused());
    result.held = held_for(st, result.status, pl, lines, {t.account.number(), cash_area}, rows);
    result.still_being_booked =
        still_being_booked(st, result.status, result.held, pl, {t.account.number(), cash_area}, rows);
    result.account_written = false;
    result.lines_stamped = result.invoices_noted = 0;
    result.not_stamped.clear();
    return result;
  }
  if (account_row) t.account.close(st);
  if (cash_row) st.areas.close(cash_area);
  t.lines.select(st);
  pl.go_to(back_to);
  return result;
}

// ---- Later payments --------------------------------------------------------------------------

PostStatus post_later_payment(core::Station& st, const LaterPayment& lp, const PostingTables& t, std::string* held) {
  const PaymentVars& p = lp.entry.pay;
  const bool agency = lp.side == Side::Agency;
  const int caller = st.areas.selected();
  const bool cash_row = (agency ? p.X_EINNAHME : p.X_AUSGABE) > 0;
  const int cash_area = cashbooks::payment_book_area(p.X_ZA_MENU);
  db::WorkArea& rows = t.rows(lp.side).in(st);
  const std::string code = posting_code(lp.side, own_agency_accounting(st));

  core::Batch b(st, (agency ? "Agentur-Abrechnung " : "Veranstalter-Abrechnung ") +
                        std::string(text::rtrim(lp.party)) + " Nr. " + std::to_string(lp.number) +
                        " Nachzahlung " + Money::units(agency ? p.X_EINNAHME : p.X_AUSGABE).plain());
  hold_book(b, st, book_prefix(lp.side, lp.party), st.g.P_JAHR, t.account);
  if (cash_row)
    hold_book(b, st, cashbooks::payment_book_prefix(p.X_ZA_MENU), year_text(lp.entry.cash_year), cash_area);
  b.lock_file(rows, {kBookWait, tag_of(PostStatus::NumberRefused)});
  b.plan([&](db::Intent& in) {
    plan_settlement_row(st, in, rows, lp.side, lp.party, lp.number, 0, p, false, !agency, !agency);
    BookRow r = payment_row(p);
    set_party(r, lp.side, lp.party, lp.number);
    r.X_GUTSCHRIFT = 0;
    r.X_BEZ = "+";
    r.X_ART = later_account_text(lp.side, lp.number);
    r.X_CODE = code;
    if (agency) r.X_MWST_S = st.g.P_MWST;
    cashbooks::plan_row(st, in, t.account.in(st), r);
    if (cash_row) {
      BookRow c = payment_row(p);
      c.X_ZAHL_DAT = {};
      set_party(c, lp.side, lp.party, lp.number);
      c.X_NOTIZ = p.X_NOTIZ;
      c.X_GUTSCHRIFT = 0;
      c.X_ART = later_cash_text(lp.side, lp.party, lp.number);
      c.X_CODE = code;
      if (agency) c.X_ABR_A_DAT = p.X_ZAHL_DAT;
      else c.X_MWST_S = st.g.P_MWST;
      cashbooks::plan_row(st, in, st.areas.area(cash_area), c);
    }
  });
  const bool posted = b.run() == core::BatchResult::Saved;
  if (posted) {
    t.account.close(st);
    if (cash_row) st.areas.close(cash_area);
  } else if (held) {
    *held = held_for(st, static_cast<PostStatus>(b.refused()), t.lines.in(st), {}, {t.account.number(), cash_area},
                     rows);
  }
  st.areas.select(caller);
  return posted ? PostStatus::Posted : static_cast<PostStatus>(b.refused());
}

// ---- Deletion ------------------------------------------------------------------------------------

namespace {

const char* table_of(Side side) { return side == Side::Agency ? "ABRA" : "ABRV"; }

// The rows of the book in `a` that the settlement posted, marked deleted
// by the posting.
void plan_marks(db::Intent& in, db::WorkArea& a, Side side, std::int64_t number, const std::set<std::string>& codes) {
  in.lock_file(a);
  a.set_order(0);
  const db::FieldRef art = a.field(core::kx::ART), code = a.field(core::kx::CODE);
  std::vector<std::uint32_t> marked;
  for (a.go_top(); !a.eof(); a.skip())
    if (!a.deleted() && codes.contains(std::string(text::rtrim(a.text(code)))) &&
        posting_of(side, a.text(art), number))
      marked.push_back(a.recno());
  for (std::uint32_t r : marked) in.change(a, r).delete_record();
}

// A row of the deleted settlement as the posting leaves it: marked deleted,
// with nothing but its number (which stays taken) and its party (which
// tells the packs that follow whose account book they pack; the own agency
// for a row without one). It shows no amount in the list and counts
// nowhere, whenever the packs come.
void plan_deleted_row(db::Draft& row, Side side, std::string_view party) {
  const std::vector<db::FieldDesc>& fields = row.area().fields();
  row.set_text(party_field(side), party);
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    const db::FieldDesc& f = fields[static_cast<std::size_t>(i)];
    if (f.name == number_field(side) || f.name == party_field(side)) continue;
    switch (f.type) {
      case db::FieldType::Numeric: row.set_num(i, 0); break;
      case db::FieldType::Date: row.set_date(i, {}); break;
      case db::FieldType::Character: row.set_text(i, ""); break;
      default: break;
    }
  }
  row.delete_record();
}

// The parties of deleted settlements whose rows the packs have not taken
// away yet: the rows marked deleted that still name their party. The
// year's first row, and the row a pack keeps for the highest number, name
// none.
std::set<std::string> parties_left(db::WorkArea& a, Side side) {
  std::set<std::string> parties;
  const db::FieldRef party = a.field(party_field(side));
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip())
    if (a.deleted() && !text::is_blank(a.text(party))) parties.insert(std::string(text::rtrim(a.text(party))));
  return parties;
}

// The row the pack keeps of the highest number when every row of that
// number is marked deleted, so that the next settlement never gets it
// again; 0 when a row of it is live. The last of them in the table.
std::uint32_t kept_for_number(db::WorkArea& a, Side side) {
  const db::FieldRef nf = a.field(number_field(side));
  double highest = 0;
  std::uint32_t seed = 0;
  bool live = false;
  a.set_order(0);
  for (a.go_top(); !a.eof(); a.skip()) {
    const double n = a.num(nf);
    if (n > highest) highest = n, seed = 0, live = false;
    if (n != highest) continue;
    if (a.deleted()) seed = a.recno();
    else live = true;
  }
  return highest > 0 && !live ? seed : 0;
}

// Packs the settlement table in one step (a stop leaves the table as it was
// or packed): the live rows stay, and of the deleted ones only the row of
// the highest number, which keeps its number alone, like the year's first
// row. REQUIRES: the table is open exclusively.
void pack_settlement_rows(db::WorkArea& a, Side side) {
  const std::uint32_t seed = kept_for_number(a, side);
  const db::FieldDesc& nf = a.field_desc(a.field(number_field(side)));
  const std::vector<char>& blank = a.file()->blank_record();
  a.rewrite([&](char* rec, std::uint32_t recno) {
    if (rec[0] != db::kDeletedMark) return true;
    if (recno != seed) return false;
    std::string number(rec + nf.offset, static_cast<std::size_t>(nf.width));
    std::copy(blank.begin() + 1, blank.end(), rec + 1);
    std::copy(number.begin(), number.end(), rec + nf.offset);
    return true;
  });
}

// Whether a stopped station's posting that writes a row of settlement
// `number` (its payment, a later payment) still waits to be finished: it
// would bring the settlement back, with its lines stamped, after a
// deletion. REQUIRES: the settlement table is open in `rows`.
bool posting_of_settlement_waits(core::Station& st, db::WorkArea& rows, Side side, std::int64_t number) {
  const db::FieldDesc& nf = rows.field_desc(rows.field(number_field(side)));
  const auto offset = static_cast<std::size_t>(nf.offset), width = static_cast<std::size_t>(nf.width);
  return st.areas.journal().waits_on(rows.table_path(), [&](std::string_view record) {
    return record.size() >= offset + width &&
           db::parse_number(record.substr(offset, width)) == static_cast<double>(number);
  });
}

void close_books(core::Station& st) {
  for (int a : {int{cashbooks::kCashArea}, int{cashbooks::kChequeArea}, core::area::kBooks.number()}) st.areas.close(a);
}

// Whether the table holds a row marked deleted.
bool holds_deleted(db::WorkArea& a) {
  bool found = false;
  a.scan([&](const char* rec, std::uint32_t) {
    found = rec[0] == db::kDeletedMark;
    return !found;
  });
  return found;
}

// The book `name` opened exclusively in `area` with its index, for its pack,
// without a message: false when another station has it open (or the file
// is missing: nothing to pack).
bool open_book_for_pack(core::Station& st, const std::string& name, int area) {
  st.areas.close(area);
  if (!st.areas.resolve(name, ".DBF")) return false;
  if (!st.use(area, name, db::OpenMode::Exclusive, name)) return false;
  db::WorkArea& a = st.areas.area(area);
  if (const auto ntx = st.areas.resolve(name, ".NTX"); ntx && !a.add_index(*ntx)) {
    st.areas.close(area);
    return false;
  }
  return true;
}

// The packs a deleted settlement leaves to follow its posting: the working
// year's BAR_ and S_U_, the account books of the parties in `parties` and
// last the settlement table, whose rows marked with a party are what tells
// a later look that the books still wait. Each table packed is whole or as
// it was after a stop, and a book packed twice loses nothing. False, with
// the settlement table left as it was, when another station has one of
// them open or a posting still to be finished names one (its record
// numbers must stay). REQUIRES: the settlement table is open exclusively in its area; the
// areas of the books are free.
bool pack_books_and_rows(core::Station& st, Side side, const std::set<std::string>& parties) {
  db::WorkArea& rows = settlement_area(side).in(st);
  const std::string year = st.g.P_JAHR;
  std::vector<db::WorkArea*> books;
  auto book = [&](const std::string& name, int area) {
    if (!st.areas.resolve(name, ".DBF")) return true;
    if (!open_book_for_pack(st, name, area)) return false;
    books.push_back(&st.areas.area(area));
    return true;
  };
  const bool had = book(std::string(cashbooks::kCashPrefix) + year, cashbooks::kCashArea) &&
                   book(std::string(cashbooks::kChequePrefix) + year, cashbooks::kChequeArea);
  auto waits = [&st](db::WorkArea& a) { return st.areas.journal().waits_on(a.table_path()); };
  if (!had || waits(rows) || std::any_of(books.begin(), books.end(), [&](db::WorkArea* a) { return waits(*a); }))
    return false;
  auto pack = [](db::WorkArea& a) {
    if (!holds_deleted(a)) return;
    db::FileLock lock(a);
    a.pack();
  };
  for (db::WorkArea* a : books) pack(*a);
  // The account books one after another in one area.
  for (const std::string& p : parties) {
    const std::string name = book_prefix(side, p) + year;
    if (!st.areas.resolve(name, ".DBF")) continue;
    if (!open_book_for_pack(st, name, core::area::kBooks)) return false;
    db::WorkArea& account = st.areas.area(core::area::kBooks);
    if (waits(account)) return false;
    pack(account);
    st.areas.close(core::area::kBooks);
  }
  // The books on disk before the rows that name them go.
  db::durable_commit(st.areas);
  {
    db::FileLock lock(rows);
    pack_settlement_rows(rows, side);
  }
  db::durable_commit(st.areas);
  return true;
}

// The packs as a tidy-up that follows a posting: a fault (a full disk) is
// logged and leaves them for the next look, never reported as if the
// deletion had not been made.
bool pack_quietly(core::Station& st, Side side, const std::set<std::string>& parties) {
  try {
    return pack_books_and_rows(st, side, parties);
  } catch (const db::DbError& e) {
    core::log_failure(st, std::string("Abrechnungen nicht gepackt: ") + e.what());
  } catch (const std::filesystem::filesystem_error& e) {
    core::log_failure(st, std::string("Abrechnungen nicht gepackt: ") + e.what());
  }
  return false;
}

}  // namespace

bool pack_deleted_settlements(core::Station& st, Side side) {
  const core::Area area = settlement_area(side);
  db::WorkArea& rows = area.in(st);
  // Looked at on a shared open first: most looks find nothing waiting, and
  // then hold the table from no other station, not even for a moment.
  if (!rows.used() && !core::try_open_table(st, {.table = table_of(side), .area = area})) return false;
  if (parties_left(rows, side).empty()) return true;
  // A stopped station's posting is finished first, while this station has
  // none of the tables exclusively: its own opens would keep it waiting.
  area.close(st);
  st.areas.journal().finish_left();
  if (!core::try_open_table(st, {.table = table_of(side), .area = area, .mode = db::OpenMode::Exclusive}))
    return false;
  const bool packed = pack_quietly(st, side, parties_left(rows, side));
  close_books(st);
  area.close(st);
  return packed;
}

bool pack_after_deletions(core::Station& st, bool operators) {
  const bool packed = pack_deleted_settlements(st, operators ? Side::Operator : Side::Agency);
  st.areas.close_all();
  return packed;
}

DeleteStep delete_settlement(core::Station& st, Side side, std::string_view party_in, std::int64_t number) {
  const bool agency = side == Side::Agency;
  std::string party(text::rtrim(party_in));
  if (agency && party.empty()) party = std::string(text::rtrim(st.g.P_AGT));
  const std::string year = st.g.P_JAHR;
  // Postings made while own-agency accounting was on or off are the
  // settlement's all the same.
  const std::set<std::string> codes = {posting_code(side, false), posting_code(side, true)};

  st.areas.close_all();
  // What a stopped station left half posted is finished before this
  // station opens the tables exclusively, which would keep it waiting.
  st.areas.journal().finish_left();
  auto stop = [&](DeleteStep s) {
    st.areas.close_all();
    return s;
  };
  using cashbooks::ExclusiveOpen;
  const ExclusiveOpen bar =
      cashbooks::open_book_exclusive(st, cashbooks::kCashPrefix, year, cashbooks::kCashArea, false);
  if (bar == ExclusiveOpen::Refused) return stop(DeleteStep::CashBook);
  const ExclusiveOpen su =
      cashbooks::open_book_exclusive(st, cashbooks::kChequePrefix, year, cashbooks::kChequeArea, false);
  if (su == ExclusiveOpen::Refused) return stop(DeleteStep::ChequeBook);
  db::WorkArea* rows = core::open_table(
      st, {.table = table_of(side), .area = settlement_area(side), .mode = db::OpenMode::Exclusive});
  if (!rows || posting_of_settlement_waits(st, *rows, side, number)) return stop(DeleteStep::Settlements);
  const ExclusiveOpen acc = cashbooks::open_book_exclusive(st, book_prefix(side, party), year, core::area::kBooks, false);
  if (acc == ExclusiveOpen::Refused) return stop(DeleteStep::AccountBook);
  db::WorkArea* pl = core::open_table(st, {"PL_", core::area::kPassengerList});
  if (!pl) return stop(DeleteStep::Lines);
  pl->set_order(0);

  // Every line the settlement touched, locked before the first change.
  const std::string nr = number_field(side);
  std::vector<std::string> slot_fields;
  for (int i = 0; i < kSlots; ++i) {
    slot_fields.push_back(slot_number_field(SlotKind::Credit, side, i));
    slot_fields.push_back(slot_number_field(SlotKind::PriceDifference, side, i));
  }
  const double n = static_cast<double>(number);
  std::vector<std::uint32_t> lines;
  for (pl->go_top(); !pl->eof(); pl->skip()) {
    bool hit = pl->num(nr) == n;
    for (const std::string& f : slot_fields) hit = hit || pl->num(f) == n;
    if (hit) lines.push_back(pl->recno());
  }
  core::Batch b(st, (agency ? "Agentur-Abrechnung " : "Veranstalter-Abrechnung ") + party + " Nr. " +
                        std::to_string(number) + " geloescht");
  for (std::uint32_t r : lines) b.lock_record(*pl, r, {kLineWait, tag_of(PostStatus::LineLocked)});
  // Everything is had: the marks, the settlement's rows and the lines as
  // one posting; the packs follow it.
  b.plan([&](db::Intent& in) {
    if (bar == ExclusiveOpen::Opened) plan_marks(in, st.areas.area(cashbooks::kCashArea), side, number, codes);
    if (su == ExclusiveOpen::Opened) plan_marks(in, st.areas.area(cashbooks::kChequeArea), side, number, codes);
    in.lock_file(*rows);
    rows->set_order(0);
    std::vector<std::uint32_t> settlement_rows;
    for (rows->go_top(); !rows->eof(); rows->skip())
      if (rows->num(nr) == n && !rows->deleted()) settlement_rows.push_back(rows->recno());
    for (std::uint32_t r : settlement_rows) plan_deleted_row(in.change(*rows, r), side, party);
    if (acc == ExclusiveOpen::Opened) plan_marks(in, st.areas.area(core::area::kBooks), side, number, codes);
    for (std::uint32_t r : lines) {
      pl->go_to(r);
      db::Draft& line = in.change(*pl, r);
      if (line.num(nr) == n) {
        line.set_num(nr, 0);
        line.set_text(paid_field(side), "-");
      }
      for (const std::string& f : slot_fields)
        if (line.num(f) == n) line.set_num(f, 0);
    }
  });
  if (b.run() != core::BatchResult::Saved) {
    PostResult refused;
    refused.status = PostStatus::LineLocked;
    refused.held = held_line_of(*pl, lines);
    refused.still_being_booked = still_being_booked(st, refused.status, refused.held, *pl, {}, *rows);
    tell_refusal(st, refused);
    return stop(DeleteStep::Lines);
  }

  // The deletion is made. The packs of this one and of any before it that
  // did not get theirs, with the tables still had; what cannot be packed
  // now waits for the next look.
  st.areas.close(core::area::kPassengerList);
  close_books(st);
  pack_quietly(st, side, parties_left(*rows, side));
  st.areas.close_all();
  return DeleteStep::Done;
}

}  // namespace pelora::settlements
