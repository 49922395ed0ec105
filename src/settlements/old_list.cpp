// The old-settlements list of a side (ABRA_ALT / ABRV_ALT): the rows of the
// settlement table under a number and party filter, in-place edits, the
// later payment (ABRA_BEZ2 / ABRV_BEZ2), the totals of the list and of one
// settlement, and the deletion of a settlement with everything it posted.

#include <optional>
#include <string>

#include "cashbooks/cashbooks.h"
#include "core/core.h"
#include "core/output.h"
#include "core/permissions.h"
#include "core/screens.h"
#include "passengerlist/passengerlist.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/text/amount_text.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"
#include "settlements/list_common.h"
#include "settlements/payment_dialog.h"
#include "settlements/posting.h"
#include "settlements/screen.h"

namespace pelora::settlements {
namespace {

namespace key = console::key;
using core::Right;

// The filter form's variables.
struct OldListVars {
  // Zero numbers and a blank code mean no bound. When both numbers are equal, non-zero and the
  // code is blank, ABR_ALT seeks that number instead of filtering.
  double X_VON = 0, X_BIS = 0;
  std::string X_CODE = "   ";
  // Both numbers are 6 wide with no decimals, matching the "999999" pictures of the filter form.
  void describe(core::VarList& v) {
    v("X_VON", X_VON, 6, 0);
    v("X_BIS", X_BIS, 6, 0);
    v("X_CODE", X_CODE);
  }
};

// Each entry is a heading, a field expression and an optional picture. The DI column joins three
// flag fields with "+", which edit_cell() turns down.
constexpr core::BrowseCol kAgencyCols[] = {
    {"ABR-NR", "ABR_A_NR", "999999"},         {"AGT", "AGT_CODE"},
    {"DI", "DI_VER+DI_AGT+DI_KND", "!!!"},    {"ABR-BETRAG", "BETRAG", "999999.99"},
    {"EINZAHLUNG", "EINNAHME", "999999.99"},  {"AUSZAHLUNG", "AUSGABE", "999999.99"},
    {"GUTSCHRIFT", "GUTSCHRIFT", "999999.99"}, {"ZAHL-DAT", "ZAHL_DAT"},
    {"ZAHL-ART", "ZAHL_ART"},                 {"BEMERKUNG", "BEMERKUNG", "@!S20"},
    {"NOTIZ", "NOTIZ", "@!S20"},              {"BEARBEITER", "BEARBEITER", "@!S10"},
};
// These differ from the agency columns only in the number field ABR_V_NR and the party field
// VER_CODE.
constexpr core::BrowseCol kOperatorCols[] = {
    {"ABR-NR", "ABR_V_NR", "999999"},         {"VER", "VER_CODE"},
    {"DI", "DI_VER+DI_AGT+DI_KND", "!!!"},    {"ABR-BETRAG", "BETRAG", "999999.99"},
    {"EINZAHLUNG", "EINNAHME", "999999.99"},  {"AUSZAHLUNG", "AUSGABE", "999999.99"},
    {"GUTSCHRIFT", "GUTSCHRIFT", "999999.99"}, {"ZAHL-DAT", "ZAHL_DAT"},
    {"ZAHL-ART", "ZAHL_ART"},                 {"BEMERKUNG", "BEMERKUNG", "@!S20"},
    {"NOTIZ", "NOTIZ", "@!S20"},              {"BEARBEITER", "BEARBEITER", "@!S10"},
};

// F9: the result list to the destination asked for ("D" by default,
// anything else cancels); printer and fax also ask for the letterhead. One
// copy, no fax number or address preset.
void print_result_list(core::Station& st, db::WorkArea& a, Side side) {
  const expr::Value dest = core::FRAGE(st, "(A)nzeigen / (D)rucken / (F)axen / (E)mail / (P)DF ?",
                                       expr::Value("D"), "!");
  // A reply that is not text counts as empty. When destination_of() finds no destination for the
  // trimmed letter in the station's language, nothing is output.
  const std::string letter(text::alltrim(dest.is_text() ? dest.text() : std::string_view()));
  const std::optional<print::Destination> d = core::destination_of(st.g.P_LANG, letter);
  if (!d) return;
  // ADF picks the side's report, ABRA_ALD or ABRV_ALD. The fax number and e-mail are blanks of
  // their widths, 18 and 40.
  core::OutputRequest req{.AD = letter,
                          .KD = st.g.P_KD,
                          .ADF = side == Side::Agency ? "ABRA_ALD" : "ABRV_ALD",
                          .F_FAX_NR = std::string(18, ' '),
                          .E_EML_E = std::string(40, ' ')};
  // Other destinations keep the station's P_KD as the letterhead answer without asking.
  if (*d == print::Destination::Printer || *d == print::Destination::Fax) {
    const expr::Value head = core::FRAGE(st, st.say(core::output_text::kLetterheadQuestion), st.g.P_KD, "!");
    req.KD = std::string(text::alltrim(head.is_text() ? head.text() : std::string_view()));
  }
  // The position and the end-of-file state are kept because the output run may select other areas.
  // Afterwards the settlement area is selected again, and the row is restored, or the area is put
  // past the end with go_bottom() then skip().
  const std::uint32_t kept = a.recno();
  const bool at_end = a.eof();
  core::PLR_ADF(st, req);
  settlement_area(side).select(st);
  if (at_end) {
    a.go_bottom();
    a.skip();
  } else {
    a.go_to(kept);
  }
}

// Field names by side; the sums, the edit guard, the deletion and the filter all find a
// settlement's number and party through these two.
const char* number_field(Side side) { return side == Side::Agency ? "ABR_A_NR" : "ABR_V_NR"; }
const char* old_party_field(Side side) { return side == Side::Agency ? "AGT_CODE" : "VER_CODE"; }

// Sums of the four amounts over the rows the area shows for which `take`
// holds; a row marked deleted is on its way out and not counted. The area
// keeps its record.
struct RowSums {
  Money betrag, einnahme, ausgabe, gutschrift;
  // What is still open, for example 500 - 300 - 0 - 50 = 150.
  Money rest() const { return betrag - einnahme - ausgabe - gutschrift; }
};
template <class Take>
RowSums sum_rows(db::WorkArea& a, Take take) {
  RowSums s;
  const std::uint32_t recno = a.recno();
  const bool at_end = a.eof();
  // take() is called while the area stands on each row, so it reads fields through the same area.
  for (a.go_top(); !a.eof(); a.skip()) {
    if (a.deleted() || !take()) continue;
    s.betrag += Money::units(a.num("BETRAG"));
    s.einnahme += Money::units(a.num("EINNAHME"));
    s.ausgabe += Money::units(a.num("AUSGABE"));
    s.gutschrift += Money::units(a.num("GUTSCHRIFT"));
  }
  // The position is put back the same way print_result_list() does it, so the browse's current row
  // survives the walk.
  if (at_end) a.go_bottom(), a.skip();
  else a.go_to(recno);
  return s;
}

// Del or F6 on a row of a deleted settlement (or the row that keeps the
// highest number taken).
constexpr std::string_view kDeletedAlready = "Abrechnung bereits geloescht, keine Aenderung moeglich !";

// This picture has one integer digit more than the 999999.99 columns, because a sum over rows can
// outgrow a single row.
constexpr std::string_view kSumPicture = "9999999.99";
std::string amount(Money v) { return text::amount_text(v.stored(), kSumPicture); }

// labels must hold five entries. They are shown on rows 10 to 14: the four sums, then the rest.
// The box stays up until a key is pressed, inside a ScreenGuard.
void sums_box(core::Station& st, const RowSums& s, const char* const labels[5]) {
  core::BoxLayout b{.top = 9, .left = 20, .bottom = 15, .right = 60, .role = core::Colour::Viewer};
  const Money values[5] = {s.betrag, s.einnahme, s.ausgabe, s.gutschrift, s.rest()};
  for (int i = 0; i < 5; ++i) {
    b.add(10 + i, 21, labels[i]);
    b.amount(10 + i, 47, values[i].stored(), kSumPicture);
  }
  // A sum too large for the picture widens the box rather than its frame.
  core::fit_box(b);
  core::ScreenGuard guard(st);
  core::paint_box(st, b);
  st.console.wait_key();
}

// Shared by reference with every key handler, so it must outlive the browse. It carries the table
// area, the supervisor check, and the deletion that Del leaves for ABR_ALT to run after the browse
// ends.
struct ListState {
  core::Station& st;
  Side side;
  db::WorkArea& rows;
  bool supervisor_ok = false;
  std::optional<std::pair<std::int64_t, std::string>> deletion;  // number and party

  bool agency() const { return side == Side::Agency; }
  // SV_CODE is asked until one answer succeeds. A refusal is not kept, so the next key asks again.
  bool supervisor() {
    if (supervisor_ok) return true;
    supervisor_ok = core::SV_CODE(st);
    return supervisor_ok;
  }
};

// F6: a later payment of the current row's settlement.
void later_payment(ListState& l) {
  core::Station& st = l.st;
  db::WorkArea& a = l.rows;
  const bool agency = l.agency();
  if (!core::ask_yes_no(st, "Wird die Abrechnung bearbeitet (J/N) ?")) return;
  LaterPayment lp;
  lp.side = l.side;
  // The number and party come from the current row. sum_rows() then totals every row with that
  // number and restores the position.
  lp.number = static_cast<std::int64_t>(a.num(number_field(l.side)));
  lp.party = std::string(text::rtrim(a.text(old_party_field(l.side))));
  cashbooks::PaymentVars& x = lp.entry.pay;
  // The payment date starts as today, and on the agency side the agency code is preset from the
  // row before ZA sees the variables.
  x.X_ZAHL_DAT = st.today();
  const double n = static_cast<double>(lp.number);
  const RowSums s = sum_rows(a, [&] { return a.num(number_field(l.side)) == n; });
  if (agency) x.X_AGT_CODE = lp.party;
  cashbooks::ZA(st, x);
  {
    core::ScreenGuard guard(st);
    constexpr int kLabel = 11, kValue = 28, kRight = 42, kRightValue = 56;
    core::FARBE(st, core::Colour::Viewer);
    st.console.box(6, 10, 13, 70, console::Line::single, st.console.colours().standard(), true);
    ui::Form f(st.console);
    f.say(7, kLabel, " Betrag ........:");
    f.say(7, kValue, amount(s.betrag));
    f.say(7, kRight, "Gutschriften :");
    f.say(7, kRightValue, amount(s.gutschrift));
    f.say(8, kLabel, agency ? " Einzahlungen ..:" : " Auszahlungen ..:");
    f.say(8, kValue, amount(agency ? s.einnahme : s.ausgabe));
    f.say(8, kRight, "Restbetrag ..:");
    f.say(8, kRightValue, amount(s.rest()));
    if (!agency) f.say(9, kLabel, std::string(58, '-'));
    f.say(10, kLabel, " Zahlungsart ...:");
    f.say(10, kValue, x.X_ZAHL_ART);
    f.say(10, kRight, "Zahlungsdatum:");
    f.say(11, kLabel, agency ? " Neue Einzahlung:" : " Neue Auszahlung:");
    f.say(12, kLabel, " Bemerkung .....:");
    // Padded to 40 so the "@!" input has its full width to edit.
    x.X_BEMERKUNG = text::padr(x.X_BEMERKUNG, 40);
    const core::FormItem items[] = {
        {10, kRightValue, "X_ZAHL_DAT", "@D"},
        {11, kValue, agency ? "X_EINNAHME" : "X_AUSGABE", "9999999.99"},
        {12, kValue, "X_BEMERKUNG", "@!"},
    };
    // The inputs bind by name through vars_of(), so each name in items must be a variable of
    // PaymentVars.
    core::add_fields(f, core::vars_of(x), items);
    f.read();
  }
  {
    core::ScreenGuard guard(st);
    cashbooks::ZA_MENUX(st, x);
    // Esc here ends the payment before any cash year is asked or anything is posted.
    if (st.console.last_key() == key::kEsc) return;
  }
  // A cash year is asked only for a positive amount in the side's own column: EINNAHME for an
  // agency, AUSGABE for an operator.
  if ((agency ? x.X_EINNAHME : x.X_AUSGABE) > 0) lp.entry.cash_year = ask_cash_year(st, x.X_ZAHL_DAT);
  std::string held;
  const PostStatus r = post_later_payment(st, lp, {}, &held);
  // Every other status is shown as its refusal text, combined with what post_later_payment() wrote
  // into held.
  if (r != PostStatus::Posted && r != PostStatus::BookNotOpened)
    core::WARN(st, core::refusal_text(refusal_text(r), held));
}

// Ctrl+Enter: the current cell edited in place under the row's lock. The
// number and the party are not offered: the book rows, the lines and the
// deletion find a settlement by them, so a row typed over would take its
// amounts to another settlement. The joined flags are no field.
int edit_cell(ListState& l, ui::Browse& g, int col) {
  db::WorkArea& a = l.rows;
  const std::string_view e = g.column(col).expression;
  // Refused cells return kContinue with no redraw; only a lock failure or an edit returns
  // kRefresh.
  if (a.eof() || e.find('+') != std::string_view::npos) return ui::Browse::kContinue;
  if (e == number_field(l.side) || e == old_party_field(l.side)) return ui::Browse::kContinue;
  // Both the right and the supervisor code are needed; the code is asked only until it succeeds
  // once.
  if (!core::may(l.st, Right::SupervisorRights) || !l.supervisor()) return ui::Browse::kContinue;
  db::RecordLock lock(a);
  if (!lock) {
    core::NF(l.st, core::held_elsewhere(a), core::kUndoneChange);
    return ui::Browse::kRefresh;
  }
  const db::FieldRef f = a.field(e);
  const db::FieldDesc& d = a.field_desc(f);
  // Each get and set moves back to the locked record because the browse may have moved the area in
  // between. Type and width come from the field description, and decimals only for numeric fields.
  const std::uint32_t recno = lock.recno();
  ui::FieldBinding b;
  b.type = d.type == db::FieldType::Numeric ? expr::Type::Number
           : d.type == db::FieldType::Date  ? expr::Type::Date
                                            : expr::Type::Text;
  b.width = d.width;
  if (d.type == db::FieldType::Numeric) b.decimals = d.decimals;
  b.get = [&a, f, recno] {
    a.go_to(recno);
    return a.get(f);
  };
  b.set = [&a, f, recno](const expr::Value& v) {
    a.go_to(recno);
    a.put(f, v);
  };
  const ui::ReadResult r = g.edit_cell(b, g.column(col).picture);
  // The lock is let go first, and the commit runs only when the edit changed the value.
  lock.release();
  if (r.updated) db::durable_commit(l.st.areas);
  return ui::Browse::kRefresh;
}

core::BrowseKeys list_keys(ListState& l) {
  core::Station& st = l.st;
  db::WorkArea& a = l.rows;
  core::BrowseKeys keys;
  // The list's area is selected first for P_AENDX. The browse redraws only when P_AENDX reports a
  // change.
  keys.on(key::kCtrlF10, [&st, &a](ui::Browse& g, int) {
    if (!core::may(st, Right::RawCellEdit)) return ui::Browse::kContinue;
    st.areas.select(a.number());
    return passengerlist::P_AENDX(st, passengerlist::current_cell(g)) ? ui::Browse::kRefresh
                                                                     : ui::Browse::kContinue;
  });
  // Checks run in this order: a row and the payment right, not already deleted, the lock probe,
  // the supervisor code, then confirmation. Nothing changes until the cascade.
  keys.on(key::kDel, [&l, &a](ui::Browse&, int) {
    if (a.eof() || !core::may(l.st, Right::InvoicePayments)) return ui::Browse::kContinue;
    if (a.deleted()) {
      core::WARN(l.st, kDeletedAlready);
      return ui::Browse::kContinue;
    }
    {
      // The lock is tried once and released at the end of this block, only to learn whether the
      // row is free; nothing is written under it.
      db::RecordLock probe(a, db::WaitPolicy::once());
      if (!probe) {
        // Another station writes the table or this row: said as the other
        // opens say it, and nothing is asked or changed.
        core::NF(l.st, core::held_elsewhere(a), "Abrechnung nicht geloescht !");
        return ui::Browse::kContinue;
      }
    }
    if (!l.supervisor()) return ui::Browse::kContinue;
    const auto number = static_cast<std::int64_t>(a.num(number_field(l.side)));
    std::string party(text::rtrim(a.text(old_party_field(l.side))));
    // An agency settlement without a code is taken as the own agency's, P_AGT.
    if (l.agency() && party.empty()) party = std::string(text::rtrim(l.st.g.P_AGT));
    if (!core::ask_yes_no(l.st, "Wird diese Abrechnung geloescht (J/N) ?")) return ui::Browse::kContinue;
    // The row is marked with the rest of the settlement by the cascade, once
    // every table it needs is had; a cascade that cannot run changes nothing.
    l.deletion.emplace(number, party);
    core::WARN(l.st, "Loeschvorgang wird bearbeitet. Bitte eine Taste druecken und warten !");
    // kAbort ends the browse, so ABR_ALT clears the filter and runs the deletion with the browse
    // closed.
    return ui::Browse::kAbort;
  });
  keys.on(key::kCtrlEnter, [&l](ui::Browse& g, int col) { return edit_cell(l, g, col); });
  // Sums every row the list shows, whatever its number.
  keys.on(key::kF7, [&l, &a](ui::Browse&, int) {
    static constexpr const char* kLabels[5] = {" Betrag ........:", " Einzahlungen ..:", " Auszahlungen ..:",
                                               " Guschriften ...:", " Restbetrag ....:"};
    sums_box(l.st, sum_rows(a, [] { return true; }), kLabels);
    return ui::Browse::kContinue;
  });
  keys.on(key::kCtrlF7, [&l, &a](ui::Browse&, int) {
    if (a.eof()) return ui::Browse::kContinue;
    static constexpr const char* kAgency[5] = {" Betrag ...............:", " Einzahlungen von AGT. :",
                                               " Auszahlungen  an AGT. :", " Guschriften   an AGT. :",
                                               " Restbetrag ...........:"};
    static constexpr const char* kOperator[5] = {" Betrag ...............:", " Einzahlungen von VER. :",
                                                 " Auszahlungen  an VER. :", " Guschriften  von VER. :",
                                                 " Restbetrag ...........:"};
    // Only rows with the current row's settlement number count, under the side's labels.
    const double n = a.num(number_field(l.side));
    sums_box(l.st, sum_rows(a, [&] { return a.num(number_field(l.side)) == n; }), l.agency() ? kAgency : kOperator);
    return ui::Browse::kContinue;
  });
  // Redrawn afterwards because the output run may have painted over the list.
  keys.on(key::kF9, [&l, &a](ui::Browse&, int) {
    print_result_list(l.st, a, l.side);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kF6, [&l, &a](ui::Browse&, int) {
    if (a.eof() || !core::may(l.st, Right::SupervisorRights)) return ui::Browse::kContinue;
    // Refused without a message on an operator row whose DI_VER is "J".
    if (!l.agency() && text::alltrim(a.text("DI_VER")) == "J") return ui::Browse::kContinue;
    // A payment on a deleted settlement would bring it back.
    if (a.deleted()) {
      core::WARN(l.st, kDeletedAlready);
      return ui::Browse::kContinue;
    }
    if (!l.supervisor()) return ui::Browse::kContinue;
    // The row is kept and the side's area selected again, because the payment dialogs and the
    // posting may select other areas.
    const std::uint32_t recno = a.recno();
    later_payment(l);
    settlement_area(l.agency() ? Side::Agency : Side::Operator).select(l.st);
    a.go_to(recno);
    return ui::Browse::kRefresh;
  });
  return keys;
}

// The table named in the abort message. Done has no name and gives an empty view.
std::string_view step_name(DeleteStep s) {
  switch (s) {
    case DeleteStep::CashBook: return "BAR-KASSE";
    case DeleteStep::ChequeBook: return "S/U-KASSE";
    case DeleteStep::Settlements: return "ABRECHNUNGEN";
    case DeleteStep::AccountBook: return "KONTO";
    case DeleteStep::Lines: return "PASSAGIERLISTE";
    case DeleteStep::Done: break;
  }
  return {};
}

}  // namespace

void ABR_ALT(core::Station& st, Side side) {
  const bool agency = side == Side::Agency;
  // What deleted settlements left to pack goes before the list shows them.
  pack_deleted_settlements(st, side);
  db::WorkArea& rows = settlement_area(side).in(st);
  // The table is opened only when the area is unused; if that fails, the screen returns at once.
  if (!rows.used() && !core::open_table(st, {.table = agency ? "ABRA" : "ABRV", .area = settlement_area(side)})) return;
  settlement_area(side).select(st);
  // The single-number seek below looks X_VON up in this order, then checks the found row's number
  // itself.
  rows.set_order(1);
  rows.go_top();
  // An empty table ends the screen before the filter form. The two messages differ only in
  // spacing.
  if (rows.eof()) {
    core::WARN(st, agency ? "Kein Eintrag !   Bitte eine Taste druecken !" : "Kein Eintrag ! Bitte eine Taste druecken !");
    return;
  }
  ListState l{st, side, rows, false, std::nullopt};
  OldListVars v;
  const core::VarList vars = core::vars_of(v);
  {
    core::ScreenGuard guard(st, 5, 2, 7, 50);
    core::FARBE(st, core::Colour::SearchBox);
    st.console.box(5, 2, 7, 50, console::Line::single, st.console.colours().standard(), true);
    st.console.write(5, 3, " Filter:");
    constexpr std::string_view kAgencyRow = " ABRECH-NR. von:123456 bis:123456 AGT-CODE:123 ";
    constexpr std::string_view kOperatorRow = " ABRECH-NR. von:123456 bis:123456 VER-CODE:123 ";
    // Both rows place their inputs alike.
    constexpr auto col = [](std::string_view label) { return lists::after_label(kAgencyRow, label, 3); };
    static_assert(col("-CODE:") == lists::after_label(kOperatorRow, "-CODE:", 3));
    static constexpr core::FormItem kItems[] = {
        {6, col("von:"), "X_VON", "999999"}, {6, col("bis:"), "X_BIS", "999999"}, {6, col("-CODE:"), "X_CODE", "!!!"}};
    st.console.write(6, 3, agency ? kAgencyRow : kOperatorRow);
    ui::Form f(st.console);
    core::add_fields(f, vars, kItems);
    // Esc in the filter form leaves before the list is shown.
    if (f.read().escaped) return;
  }
  const std::string nr = number_field(side);
  core::FilterScope filter(rows, st.vars, vars);
  // For example, from 1234 to 1234 with a blank code seeks one number; from 1234 to 1240 filters a
  // range.
  const bool one_number = v.X_VON > 0 && v.X_VON == v.X_BIS && text::is_blank(v.X_CODE);
  if (one_number) {
    // A soft seek can land on a higher number, hence the number check. On a miss the list stays
    // unfiltered, on the last row if the seek ran past the end.
    if (!rows.seek(expr::Value(v.X_VON), db::SeekMode::Soft) || rows.num(nr) != v.X_VON) {
      core::WARN(st, "Nicht gefunden, ganze Liste wird angezeigt !  Bitte eine Taste druecken !");
      if (rows.eof()) rows.go_bottom();
    }
  } else {
    // The conditions name the variables, which FilterScope evaluates against vars. Zero bounds and
    // a blank code are left out, so all three empty gives an empty condition.
    std::string cond;
    auto add = [&cond](const std::string& c) { cond += (cond.empty() ? "" : " .and. ") + c; };
    if (v.X_VON > 0) add(nr + " >= X_VON");
    if (v.X_BIS > 0) add(nr + " <= X_BIS");
    if (!text::is_blank(v.X_CODE)) add(std::string(old_party_field(side)) + " = X_CODE");
    filter.set(cond);
    rows.go_top();
  }

  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, "[Enter]:Aendern [F6]:Bearbeiten [F7]/[Strg+F7]:Berech. [F9]:Druck. [Esc]:Ende");
  core::FARBE(st, core::Colour::ListBox);
  st.console.box(8, 2, 21, 77, console::Line::single, st.console.colours().standard(), true);
  core::BrowseSpec spec{9, 3, 20, 76, agency ? std::span<const core::BrowseCol>(kAgencyCols)
                                             : std::span<const core::BrowseCol>(kOperatorCols)};
  // Rows marked deleted are still reached in the browse, which is why Del and F6 check deleted().
  spec.options.deleted_marker_col = 1;
  core::run_browse(st, rows, spec, list_keys(l));
  // Cleared before the deletion so that delete_settlement() works on the whole table, not the
  // filtered rows.
  filter.clear();

  // Any result other than Done names the table that was not available; the message says nothing
  // was changed.
  if (l.deletion) {
    const DeleteStep r = delete_settlement(st, side, l.deletion->second, l.deletion->first);
    if (r != DeleteStep::Done)
      core::WARN(st, "Loeschen abgebrochen: " + std::string(step_name(r)) +
                         " nicht verfuegbar ! Nichts geaendert !  Bitte eine Taste druecken !");
  }
  // Every area is closed when the list ends, after a deletion or without one.
  st.areas.close_all();
}

}  // namespace pelora::settlements
