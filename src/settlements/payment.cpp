// The settlement run after Alt+F7 on a new settlement: the payment dialog of
// a side (ABRA_BEZ / ABRV_BEZ) and the posting, which stamps the credits and
// price differences the screen collected.

#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/areas.h"
#include "core/core.h"
#include "core/screens.h"
#include "platform/text/number.h"
#include "documents/documents.h"
#include "masterdata/masterdata.h"
#include "platform/console/keys.h"
#include "platform/text/amount_text.h"
#include "platform/text/strings.h"
#include "settlements/payment_dialog.h"
#include "settlements/posting.h"
#include "settlements/screen.h"
#include "settlements/settings.h"

namespace pelora::settlements {

// ---- Pieces of every payment dialog ---------------------------------------------------------

void party_bank(core::Station& st, Side side, std::string_view party, cashbooks::PaymentVars& x) {
  const bool agency = side == Side::Agency;
  const int caller = st.areas.selected();
  const int area = agency ? masterdata::kAgencyArea : masterdata::kOperatorArea;
  st.areas.close(area);
  db::WorkArea* a = core::open_table(st, {.table = agency ? "AGT" : "VER", .area = area}, false);
  if (a) {
    a->set_order(1);
    if (a->seek(text::rtrim(party), db::SeekMode::Exact)) {
      x.X_BANK = std::string(a->text("BANK"));
      x.X_BLZ = std::string(a->text("BLZ"));
      x.X_KONTO_NR = std::string(a->text("KONTO_NR"));
    }
    st.areas.close(area);
  }
  st.areas.select(caller);
}

int ask_cash_year(core::Station& st, text::Date date) {
  const double proposed = date.empty() ? st.today().year() : date.year();
  const expr::Value v = core::FRAGE(st, "Kasse :", expr::Value(proposed), "9999");
  return v.is_number() && v.number() >= 1 ? static_cast<int>(v.number()) : static_cast<int>(proposed);
}

namespace {

namespace key = console::key;

constexpr std::string_view kNotAccepted = "Zahlung nicht akzeptiert ! Bitte eine Taste druecken !";
constexpr std::string_view kAmountPicture = "9999999.99";

// A panel's label and value column.
void label(ui::Form& f, int row, int col, std::string_view text) { f.say(row, col, text); }

// The back-dated payment check: a date before today needs the supervisor
// code once per screen. False when the payment is refused.
bool back_dated_ok(SettlementScreen& s, text::Date date) {
  core::Station& st = s.st;
  if (!st.settings.get(documents::kBackDatedPaymentCheck) || date.empty() || !(date < st.today())) return true;
  if (s.supervisor_ok) return true;
  if (core::SV_CODE(st)) {
    s.supervisor_ok = true;
    return true;
  }
  return false;
}

// The agency payment panel (rows 6 to 14). False when the payment ends.
bool agency_panel(SettlementScreen& s, cashbooks::PaymentVars& x, Money amount, bool direct) {
  core::Station& st = s.st;
  constexpr int kCol = 10, kValue = 28;
  core::FARBE(st, core::Colour::Viewer);
  st.console.box(6, kCol, 14, 70, console::Line::single, st.console.colours().standard(), true);
  ui::Form head(st.console);
  const char* labels[] = {"Zahlungsdatum .:", "Zahlungsart ...:", "Betrag ........:", "Einzahlung ....:",
                          "Auszahlung ....:", "Gutschrift ....:", "Bemerkung .....:"};
  for (int i = 0; i < 7; ++i) label(head, 7 + i, kCol + 2, labels[i]);
  head.say(8, kValue, x.X_ZAHL_ART);
  head.say(9, kValue, text::amount_text(amount.stored(), "9999999.99"));
  head.get(7, kValue, x.X_ZAHL_DAT, "@D");
  head.read();
  if (!back_dated_ok(s, x.X_ZAHL_DAT)) {
    x.X_ZAHL_DAT = {};
    x.X_BELEG_NR.clear();
    st.console.clear(7, kValue, 7, 69);
    core::WARN(st, kNotAccepted);
    return false;
  }
  // A direct collection takes no receipt: the whole amount is the credit.
  static constexpr core::FormItem kItems[] = {{10, kValue, "X_EINNAHME", kAmountPicture},
                                              {12, kValue, "X_GUTSCHRIFT", kAmountPicture},
                                              {13, kValue, "X_BEMERKUNG", "@!"}};
  if (direct) x.X_GUTSCHRIFT = amount.stored();
  x.X_BEMERKUNG = text::padr(x.X_BEMERKUNG, 40);
  ui::Form f(st.console);
  core::add_fields(f, core::vars_of(x), std::span(kItems).subspan(direct ? 1 : 0));
  f.read();
  return true;
}

// The operator payment panel (rows 4 to 12): one form.
void operator_panel(SettlementScreen& s, cashbooks::PaymentVars& x, double& amount, bool direct) {
  core::Station& st = s.st;
  constexpr int kCol = 10, kValue = 28;
  core::FARBE(st, core::Colour::Viewer);
  st.console.box(4, kCol, 12, 70, console::Line::single, st.console.colours().standard(), true);
  ui::Form f(st.console);
  const char* labels[] = {"Zahlungsart ...:", "Zahlungsdatum .:", "Betrag ........:", "Einzahlung ....:",
                          "Auszahlung ....:", "Gutschrift ....:", "Bemerkung .....:"};
  for (int i = 0; i < 7; ++i) label(f, 5 + i, kCol + 2, labels[i]);
  f.say(5, kValue, x.X_ZAHL_ART);
  // A direct collection pays nothing out: the amount is the credit.
  static constexpr core::FormItem kItems[] = {
      {6, kValue, "X_ZAHL_DAT", "@D"},  {7, kValue, "AMOUNT", kAmountPicture},
      {9, kValue, "X_AUSGABE", kAmountPicture}, {10, kValue, "X_GUTSCHRIFT", kAmountPicture},
      {11, kValue, "X_BEMERKUNG", "@!"}};
  std::vector<core::FormItem> items(std::begin(kItems), std::end(kItems));
  if (direct) {
    x.X_GUTSCHRIFT = amount;
    std::erase_if(items, [](const core::FormItem& i) { return i.name == "X_AUSGABE"; });
  }
  x.X_BEMERKUNG = text::padr(x.X_BEMERKUNG, 40);
  core::VarList vars = core::vars_of(x);
  vars("AMOUNT", amount, 10, 2);
  core::add_fields(f, vars, items);
  f.read();
}

// ABRA_BEZ / ABRV_BEZ: the payment of the screen's settlement. Returns the
// posting's result; nullopt when no payment was made (a question answered
// otherwise, Esc in the detail panel, a refused back-dated payment).
std::optional<PostResult> pay(SettlementScreen& s) {
  core::Station& st = s.st;
  const bool agency = s.side == Side::Agency;
  const bool direct = text::alltrim(s.direct_answer()) == "J";
  calculate_area(st, s.side, s.totals, !agency);
  NewSettlement n;
  n.side = s.side;
  n.party = std::string(text::rtrim(s.party()));
  n.direct = direct;
  n.sums = s.totals.sums;
  n.base = settlement_base(s.totals.sums, s.side, direct);
  n.amount = final_amount(n.base, s.totals.PDF_GES, s.totals.RCK_GES, st.g.P_RND);

  if (!core::ask_yes_no(st, agency ? "Wird die Agentur-Abrechnung bezahlt (J/N) ?"
                                   : "Wird die Veranstalter-Abrechnung bezahlt (J/N) ?"))
    return std::nullopt;
  cashbooks::PaymentVars& x = n.entry.pay;
  party_bank(st, s.side, n.party, x);
  // The payment-type menu takes the agency's bank data for cheques,
  // transfers and direct debits: the screen's agency on both sides.
  x.X_AGT_CODE = s.x.X_AGT_CODE;
  cashbooks::ZA(st, x);
  x.X_ZAHL_DAT = st.today();
  {
    core::ScreenGuard guard(st);
    if (agency) {
      if (!agency_panel(s, x, n.amount, direct)) return std::nullopt;
    } else {
      double amount = n.amount.stored();
      operator_panel(s, x, amount, direct);
      n.amount = Money::units(amount);
    }
  }
  {
    core::ScreenGuard guard(st);
    cashbooks::ZA_MENUX(st, x);
    if (st.console.last_key() == key::kEsc) return std::nullopt;
  }
  if (x.X_EINNAHME + x.X_AUSGABE + x.X_GUTSCHRIFT > 0) n.entry.cash_year = ask_cash_year(st, x.X_ZAHL_DAT);
  if (s.take_credits) n.credits = &s.credits;
  if (s.take_diffs) n.diffs = &s.diffs;
  n.mark_customers_paid = !agency && direct && st.settings.get(kOperatorMarksOwnCustomersPaid) &&
                          !text::is_blank(st.g.P_AGT) &&
                          text::alltrim(s.x.X_AGT_CODE) == text::alltrim(st.g.P_AGT);
  const PostResult r = post_settlement(st, n, {.lines = s.pl});
  if (r.status != PostStatus::Posted) {
    tell_refusal(st, r);
    return std::nullopt;
  }
  if (r.account_written) s.paid = PaidSettlement{n.amount, x};
  return r;
}

}  // namespace

bool settlement_run(SettlementScreen& s) {
  core::Station& st = s.st;
  const bool agency = s.side == Side::Agency;
  db::WorkArea& pl = s.pl.in(st);
  const std::uint32_t recno = pl.recno();
  // A run that ends unpaid leaves the screen as the collectors left it: the
  // next run, F7 and the printout start from every collected credit and
  // price difference again, and what a later run declines is neither
  // deducted nor stamped.
  auto unpaid = [&s] {
    s.take_credits = s.take_diffs = true;
    s.totals.RCK_GES = s.credits.total;
    s.totals.PDF_GES = s.diffs.total;
    return false;
  };
  if (agency) {
    amount_box_run(s);
    pl.go_to(recno);
    if (!core::ask_yes_no(st, "Abrechnung jetzt bezahlen (J/N) ?", true)) return unpaid();
  } else {
    unpaid();
  }
  const std::optional<PostResult> r = pay(s);
  s.pl.select(st);
  if (!r) {
    pl.go_to(recno);
    return unpaid();
  }
  s.number() = static_cast<double>(r->number);
  s.posted = r->account_written;
  const std::vector<CollectedSlot>& missed = r->not_stamped;
  // The browse shows the new settlement's lines.
  if (s.filter) {
    s.filter->set(old_settlement_filter(s.side, true));
    s.x.X_FILTER = s.filter->text();
  }
  pl.go_top();
  const std::string nr = std::to_string(r->number);
  core::WARN(st, (agency ? "Agentur-Abrechnungsnummer: " : "Veranstalter-Abrechnungsnummer: ") + nr);
  if (!missed.empty())
    core::WARN(st, "Guthaben/Prs-Dif. nicht alle markiert (" + std::to_string(missed.size()) +
                       ") ! Bitte eine Taste druecken !");
  core::FARBE(st, core::Colour::StatusLine);
  st.console.write(10, 1, (agency ? "AGT-Abrechnungsnr.:" : "VER-Abrechnungsnr.:") + nr);
  return true;
}

}  // namespace pelora::settlements
