// The account books: the agency and operator accounts, the cash book, the
// cheque/transfer book, the bank book and the due-items book (BH_X with its
// key handler DB_BHX), their columns (BH_X_DEC), the balance line of the
// cash and bank books (BHSUM), the remarks viewer and the entry forms.

#include <optional>
#include <string>
#include <vector>

#include "cashbooks/book_screen.h"
#include "cashbooks/settings.h"
#include "cashbooks/texts.h"
#include "cashbooks/transfers.h"
#include "core/batch.h"
#include "core/business_variant.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/permissions.h"
#include "core/screens.h"
#include "platform/console/keys.h"
#include "platform/db/durable.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/work_area_source.h"

namespace pelora::cashbooks {
namespace {

namespace key = console::key;
using ui::Browse;

// Seven integer digits and two decimals; used for every amount column of the grid and for each
// amount input of the entry form.
constexpr std::string_view kAmountPicture = "9999999.99";
// Screen row of the balance line in the cash and bank books. Their grid ends at row 20 so this row
// stays free, and the rule on row 22 carries the negative-balance warning.
constexpr int kBalanceRow = 21;

constexpr core::Text3 kDatesNeeded{"Datum (von:?\?.?\?.?\? bis:?\?.?\?.?\?) notwendig !"};
constexpr core::Text3 kNegative{"WARNUNG ! SALDO im SOLL !"};
constexpr core::Text3 kCashYear{"Kasse :"};

// Books 7 and 9 are the ones with a balance line, a shorter grid and the Alt+F7 range sums.
bool cash_or_bank(int book) { return book == 7 || book == 9; }

// The own agency's account: the short key line, and no statement.
bool own_agency(const core::Station& st, const OpenBook& b) {
  // Both codes are trimmed, so padding on either side does not stop a match. Only book 5 can be
  // the own agency's account.
  return b.X_MENU == 5 && text::alltrim(b.party_code) == text::alltrim(st.g.P_AGT);
}

// For book 5 the own agency gets the short line. Any other agency falls through to the operator
// line with the Ctrl+F7 report. Book 10 and any unlisted book number get the default line.
std::string key_line(const core::Station& st, const OpenBook& b) {
  switch (b.X_MENU) {
    case 5:
      if (own_agency(st, b)) return "[F5]:Bem. Suchen [F6]:Eingeben [F9]:Drucken [Esc]:Ende";
      [[fallthrough]];
    case 6: return "[F5]:Bem. Suchen [F6]:Eingeben [Strg+F7]:Report [F9]:Drucken [Esc]:Ende";
    case 7: return "[F6]:Eingeben [Alt+F6]:Uebertrag [Alt+F7]:Berech. [F9]:Druck. [F10]:Abschl.";
    case 8: return "[F6]:Eingeben [Alt+F6]:Uebertrag [F7]:Berechnen [F9]:Drucken [Esc]:Ende";
    case 9: return "[F6]:Eingeben [F7]/[Alt+F7]:Berechnen [F9]:Drucken [Esc]:Ende";
    default: return "[F6]:Eingeben [Alt+F6]:Uebertrag [F7]:Berechnen [F9]:Drucken [Esc]:Ende";
  }
}

}  // namespace

// Date, account and text come first in every book; the switch then adds the book's own columns.
// The CellEditor tags set here are what the key handler looks for: VatRate opens the rate to
// Enter, and VatAmount makes any key on that column recompute the VAT. The text column is 47 wide
// when own-agency accounting or wide text is set, otherwise 30.
std::vector<ui::BrowseColumn> BH_X_DEC(core::Station& st, int X_MENU, db::WorkArea& a) {
  const bool wide = st.settings.get(kOwnAgencyAccounting) || st.settings.get(kWideText);
  const bool ledger = st.settings.get(kLedgerCodes);
  const std::string amount(kAmountPicture);
  std::vector<ui::BrowseColumn> c;
  // Each column is bound to the given work area. The area is captured by reference, so it must
  // outlive the returned columns.
  auto col = [&](std::string heading, std::string_view field, std::string picture = {}) {
    c.push_back(ui::area_column(a, std::move(heading), field, std::move(picture)));
  };
  // Card numbers show masked, also where a row holds one in full.
  auto card = [&](std::string heading, std::string_view field) {
    // The field is resolved once and captured by value. Each draw only reads the text through the
    // reference and masks it.
    const db::FieldRef f = a.field(field);
    ui::BrowseColumn bc = ui::BrowseColumn::of(
        std::move(heading), [&a, f](expr::Value& v) { v = expr::Value(mask_card_number(a.text(f))); });
    // The expression keeps the raw field name, while the shown value is the masked one.
    bc.expression = std::string(field);
    bc.editor = static_cast<int>(CellEditor::CardNumber);
    c.push_back(std::move(bc));
  };
  // Tagged VatRate, so supervisors can edit it with Enter and the VAT amount follows.
  auto rate = [&] {
    col("MWST-SATZ", "MWST_S", "99.99%");
    c.back().editor = static_cast<int>(CellEditor::VatRate);
  };
  // The shared end of a row. The DI column joins three fields into one expression, so it has no
  // single field behind it. Books 5, 6, 8 and 9 show it; book 7 and the default do not.
  auto tail = [&](bool di) {
    col("WAE.", "WAEHRUNG");
    col("BEMERKUNG", "BEMERKUNG", "@S40");
    if (di) col("DI", "DI_VER+DI_AGT+DI_KND");
    col("BEARBEITER", "BEARBEITER", "@S10");
  };
  // Book 10 holds due items, so its date heading reads as a due date.
  col(X_MENU == 10 ? "F-DATUM" : "DATUM", "DATUM");
  c.back().width = 8;
  col("KONTO", "CODE", "@S6");
  col("BUCHUNGSTEXT", "ART", wide ? "@S47" : "@S30");
  switch (X_MENU) {
    case 5:
    case 6:
      col("BETRAG", "BETRAG", amount);
      col("EINZAHLUNG", "EINNAHME", amount);
      col("AUSZAHLUNG", "AUSGABE", amount);
      col("GUTSCHRIFT", "GUTSCHRIFT", amount);
      col("ZAHL-ART", "ZAHL_ART", "@S12");
      col("BELEG-NR", "BELEG_NR", "@S10");
      col("SCHECK-NR", "SCHECK_NR", "@S10");
      rate();
      col("?", "BEZ");
      tail(true);
      break;
    case 7:
      // The ledger setting only renames the headings. HABEN still shows EINNAHME and SOLL shows
      // AUSGABE.
      col(ledger ? "HABEN" : "EINNAHME", "EINNAHME", amount);
      col(ledger ? "SOLL" : "AUSGABE", "AUSGABE", amount);
      col("BELEG-NR", "BELEG_NR", "@S10");
      rate();
      // Tagged VatAmount: standing on this column makes the key handler recompute the stored
      // amount from the rate.
      col("MWST", "MWST_1", "9999.99");
      c.back().editor = static_cast<int>(CellEditor::VatAmount);
      col("?", "BEZ");
      tail(false);
      break;
    case 8:
    case 9:
      // Books 8 and 9 share every column after the amounts. Only book 8 has a credit column.
      if (X_MENU == 8) {
        col("EINNAHME", "EINNAHME", amount);
        col("AUSGABE", "AUSGABE", amount);
        col("GUTSCHRIFT", "GUTSCHRIFT", amount);
      } else {
        col(ledger ? "HABEN" : "EINGANG", "EINNAHME", amount);
        col(ledger ? "SOLL" : "AUSGANG", "AUSGABE", amount);
      }
      col("ZAHL-ART", "ZAHL_ART", "@S12");
      col("BELEG-NR", "BELEG_NR", "@S10");
      col("BANK", "BANK", "@S14");
      col("SCHECK-NR", "SCHECK_NR", "@S10");
      col("KONTO-NR", "KONTO_NR", "@S10");
      col("BLZ", "BLZ", "@S10");
      card("BANKKARTE (NR)", "BANK_KNR");
      col("Gueltig bis", "BANK_KG");
      card("KREDITKARTE (NR)", "KREDIT_KNR");
      col("Gueltig bis", "KREDIT_KG");
      rate();
      col("?", "BEZ");
      tail(true);
      break;
    // Book 10 and any other book number: one amount column, no payment details.
    default:
      col("BETRAG", "BETRAG", amount);
      rate();
      col("BEZ", "BEZ");
      tail(false);
      break;
  }
  return c;
}

// Uses the same balance_line/balance_text pair as draw_balance, with today as the reference date.
std::string BHSUM(core::Station& st, db::WorkArea& book) { return balance_text(balance_line(book, st.today())); }

namespace {

// Configures a BookScreen for one book and binds its keys. The bound lambdas capture this, so the
// object stays in place while s_ runs.
class AccountBook {
 public:
  AccountBook(core::Station& st, const OpenBook& b) : s_(st, b), X_MENU_(b.X_MENU) {
    s_.name_col = 52;
    // One row shorter for the cash and bank books, so the grid leaves kBalanceRow free.
    s_.grid_bottom = cash_or_bank(X_MENU_) ? 20 : 21;
    s_.key_line = key_line(st, b);
    // The columns are built on demand for whatever area the screen passes in, using this book's
    // number.
    s_.columns = [this](db::WorkArea& a) { return BH_X_DEC(s_.st, X_MENU_, a); };
    set_keys();
    // Redraws the balance after every grid draw. draw_balance itself returns at once for books
    // other than 7 and 9.
    s_.after_draw = [this] { draw_balance(); };
  }
  void run() {
    // The rule under the balance line carries the warning of a negative
    // balance; it is whole again when the book closes.
    const core::ScreenGuard rule(s_.st, kBalanceRow + 1, 0, kBalanceRow + 1, console::kCols - 1);
    s_.run();
  }

 private:
  // The key handler DB_BHX. The balance line is drawn at every call; while
  // the cursor stands on the VAT amount, every key but Ctrl+F10 and Esc only
  // recomputes it (so does Alt+M anywhere).
  void set_keys() {
    core::Station& st = s_.st;
    core::BrowseKeys& keys = s_.keys;
    // Runs before the per-key bindings below. A returned value ends the key's handling; nullopt
    // passes it on.
    keys.first = [this, &st](Browse& grid, int mode, int column) -> std::optional<int> {
      draw_balance();
      // The key is only read in exception mode. In the other modes k stays 0, so Alt+M cannot
      // match there.
      const int k = mode == Browse::kException ? st.console.last_key() : 0;
      if (k == key::kCtrlF10 || k == key::kEsc) return std::nullopt;
      // At either end of the grid, or in an empty book, there is no row whose VAT could be
      // recomputed.
      if (mode == Browse::kHitTop || mode == Browse::kHitBottom || mode == Browse::kEmpty) return std::nullopt;
      if (k == key::kAltM || BookScreen::editor_at(grid, column) == CellEditor::VatAmount) {
        recompute_vat();
        return Browse::kContinue;
      }
      return std::nullopt;
    };
    // Ctrl+F10 is let through by the handler above, so the raw editor also works on the VAT amount
    // column.
    keys.on(key::kCtrlF10, [this](Browse& grid, int) {
      s_.raw_edit(grid);
      return Browse::kRefresh;
    });
    keys.on(key::kCtrlF8, [this, &st](Browse&, int) {
      db::WorkArea& a = s_.area();
      // Books 7 and 8 only, and only on a row posted with the configured invoice-payment account.
      // Both codes are compared trimmed, and K_INFO gets the row's BCH_NR.
      if ((X_MENU_ == 7 || X_MENU_ == 8) && !a.eof() &&
          text::alltrim(a.get(core::kx::CODE)) == text::alltrim(st.settings.get(kInvoicePaymentCode)))
        K_INFO(st, a.get(core::kx::BCH_NR));
      return Browse::kRefresh;
    });
    keys.on(key::kAltF8, [this, &st](Browse&, int) {
      db::WorkArea& a = s_.area();
      // Not offered in the agency business variant. Passes the record number, not a field.
      if (!core::business_variant(st).is_agency() && !a.eof()) A_INFO(st, a.recno());
      return Browse::kRefresh;
    });
    // Del and Ctrl+Backspace share one action.
    const core::KeyAction remove = [this, &st](Browse&, int) {
      return s_.delete_row(true, st.say(book_text::kDeleted));
    };
    keys.on(key::kDel, remove).on(key::kCtrlBackSpace, remove);
    keys.on(key::kF5, [this](Browse&, int) {
      remarks();
      return Browse::kRefresh;
    });
    keys.on(key::kF7, [this, &st](Browse&, int) {
      // kContinue rather than kRefresh: the grid is not redrawn after the sums.
      BH_SUMX(st, X_MENU_);
      return Browse::kContinue;
    });
    keys.on(key::kAltF7, [this, &st](Browse&, int) {
      // Cash and bank books only. The range sums need X_B set; without it the user is told that
      // dates are needed.
      if (!cash_or_bank(X_MENU_)) return Browse::kContinue;
      if (s_.X_B) s_.BH_SUM_X();
      else core::WARN(st, st.say(kDatesNeeded));
      return Browse::kRefresh;
    });
    keys.on(key::kCtrlF7, [this, &st](Browse&, int) {
      db::WorkArea& a = s_.area();
      // Agency accounts other than the own agency, and operator accounts; other books only get a
      // refresh.
      if (X_MENU_ == 5 && !own_agency(st, s_.book)) ABRA_KX(st, a);
      else if (X_MENU_ == 6) ABRV_KX(st, a);
      return Browse::kRefresh;
    });
    keys.on(key::kCtrlEnter, [this, &st](Browse& grid, int column) {
      // Short-circuit order matters: supervisor_once is only reached for a supervisor on a column
      // other than the VAT rate, which has its own Enter binding below.
      if (!core::may(st, core::Right::SupervisorRights) || BookScreen::editor_at(grid, column) == CellEditor::VatRate ||
          !s_.supervisor_once())
        return Browse::kContinue;
      s_.edit_cell(grid, column);  // the "DI" column is no field: nothing to edit
      return Browse::kRefresh;
    });
    keys.on(key::kEnter, [this, &st](Browse& grid, int column) {
      // Enter edits the VAT rate only, and only for supervisors. A saved rate recomputes the VAT
      // amount at once, so the two fields agree.
      if (!core::may(st, core::Right::SupervisorRights) || BookScreen::editor_at(grid, column) != CellEditor::VatRate)
        return Browse::kContinue;
      if (s_.edit_cell(grid, column)) recompute_vat();
      return Browse::kRefresh;
    });
    keys.on(key::kF6, [this](Browse&, int) { return new_row(); });
    keys.on(key::kAltF6, [this](Browse&, int) {
      // The transfer depends on the book: cash to bank from 7, cheques to bank from 8, payment of
      // a due item from 10. Other books ignore the key.
      if (X_MENU_ == 7) return cash_to_bank(s_);
      if (X_MENU_ == 8) return cheques_to_bank(s_);
      if (X_MENU_ == 10) return pay_due_item(s_);
      return Browse::kContinue;
    });
    keys.on(key::kCtrlF6, [this](Browse&, int) { return move_to_year(s_); });
    keys.on(key::kF10, [this](Browse&, int) { return close_year(s_); });
    keys.on(key::kF9, [this](Browse&, int) {
      print_book(s_);
      return Browse::kRefresh;
    });
    keys.on(key::kCtrlF9, [this](Browse&, int) {
      print_cash_report(s_);
      return Browse::kRefresh;
    });
  }

  // Skips books without a balance line and an area that is not open. Columns 1 to 78 of the row
  // are cleared first, so a shorter text leaves nothing of the old one behind.
  void draw_balance() {
    if (!cash_or_bank(X_MENU_)) return;
    core::Station& st = s_.st;
    db::WorkArea& a = s_.area();
    if (!a.used()) return;
    const BalanceLine b = balance_line(a, st.today());
    st.console.clear(kBalanceRow, 1, kBalanceRow, 78);
    st.console.write(kBalanceRow, 2, balance_text(b));
    // Shown in the main frame's rule below the line rather than in a box:
    // the line is drawn after every move, and a box would stop the browse
    // at each one. The rule is drawn whole again while the balance is not
    // negative.
    const console::Colours colours = st.console.colours();
    core::FARBE(st, core::Colour::MainFrame);
    st.console.hline(kBalanceRow + 1, 1, 78, console::Line::doubled, st.console.colours().standard());
    // The warning is written over the freshly drawn rule, and only when the negative-warning
    // setting is on.
    if (b.negative() && st.settings.get(kNegativeWarning)) {
      core::FARBE(st, core::Colour::Message);
      st.console.write(kBalanceRow + 1, 2, " " + std::string(st.say(kNegative)) + " ");
    }
    st.console.set_colours(colours);
  }

  // The VAT amount of the current row from its rate; written (under the
  // record lock) only when it differs from the one stored, so walking over
  // the column changes nothing and locks nothing.
  void recompute_vat() {
    // Nothing to do past the last row.
    db::WorkArea& a = s_.area();
    if (a.eof()) return;
    // The VAT contained in the row's receipts or payments at its stored rate.
    const double vat = contained_vat(a.get(core::kx::EINNAHME), a.get(core::kx::AUSGABE), a.get(core::kx::MWST_S));
    // Compared as Money units rather than as doubles, so values that round to the same amount
    // count as equal and cause no write.
    if (Money::units(a.get(core::kx::MWST_1)) == Money::units(vat)) return;
    {
      // One try without waiting. If another station holds the row nothing is written, and the next
      // visit to the column tries again.
      db::RecordLock lock(a, a.recno(), db::WaitPolicy::once());
      if (!lock) return;
      lock.go();
      // Computed anew under the lock rather than reusing the value above, since the row may have
      // changed between that read and the lock.
      a.set(core::kx::MWST_1,
            contained_vat(a.get(core::kx::EINNAHME), a.get(core::kx::AUSGABE), a.get(core::kx::MWST_S)));
    }
    // Committed after the lock's scope has closed.
    db::durable_commit(s_.st.areas);
  }

  // F5: the remarks of the rows, one at a time.
  void remarks() {
    core::Station& st = s_.st;
    db::WorkArea& a = s_.area();
    // The filter and the stepping below move the record pointer; this puts it back afterwards.
    const std::uint32_t recno = a.recno();
    // Only rows with a remark are visited, starting from the last one. If no row has a remark the
    // area is at its end and nothing is shown.
    a.set_filter("!empty(BEMERKUNG)");
    a.go_bottom();
    if (!a.eof()) {
      core::ScreenGuard guard(st, 14, 4, 16, 64);
      const console::Attr attr = st.console.colours().standard();
      st.console.box(14, 4, 16, 64, console::Line::single, attr, true);
      for (;;) {
        st.console.write(15, 5, " BEM.: " + text::padr(a.get(core::kx::BEMERKUNG), 50), attr);
        const int k = st.console.wait_key();
        if (k == key::kEsc) break;
        // Every key but Esc steps the record through step_record, and the remark is written again.
        core::step_record(a, k);
      }
    }
    // The book's own filter replaces the remarks filter before returning to the remembered row.
    s_.set_filter();
    a.go_to(recno);
  }

  int new_row();

  BookScreen s_;
  int X_MENU_;
};

// ---- The entry form ---------------------------------------------------------------------

constexpr int kFormTop = 8, kFormLeft = 10, kFormRight = 70;
constexpr int kBookLabelCol = 11, kInputCol = 28;

// The payment flag takes "+", "-" or one blank.
bool flag_ok(const std::string& bez) { return bez == "+" || bez == "-" || bez == " "; }

// The form of a book kind: the labels, date and account in the first part,
// everything else in the second. Returns false when the second part was
// left with Esc.
class EntryForm {
 public:
  // The form writes straight into the caller's PaymentVars through the stored reference.
  EntryForm(core::Station& st, int book, int kind, PaymentVars& x) : st_(st), book_(book), kind_(kind), x_(x) {}

  // Date and account; false after Esc.
  bool first() {
    core::FARBE(st_, core::Colour::ListBox);
    const console::Attr attr = st_.console.colours().standard();
    st_.console.box(kFormTop, kFormLeft, bottom(), kFormRight, console::Line::single, attr, true);
    // Date on row 9 and account on row 10, the rows of the first two labels. The account input is
    // forced to capitals.
    static constexpr core::FormItem kItems[] = {{kFormTop + 1, kInputCol, "X_DATUM"},
                                                {kFormTop + 2, kInputCol, "CODE", "@!"}};
    ui::Form f(st_.console);
    labels(f);
    core::VarList vars = core::vars_of(x_);
    vars("CODE", code_);
    core::add_fields(f, vars, kItems);
    return !f.read().escaped;
  }
  std::string& code() { return code_; }

  // The row counter walks the label rows in order. Example for book 8, kind 2: text 11, payment
  // 13, payment type 14, receipt 15, bank 16, account/BLZ 17, VAT rate 18, flag and currency 19,
  // remark 20, which are the rows of the labels listed for that book.
  bool rest() {
    ui::Form f(st_.console);
    labels(f);
    f.say(kFormTop + 2, kInputCol, code_);
    int row = kFormTop + 3;
    f.get(row, kInputCol, x_.X_ART, "@!S40").valid([this] { return !text::is_blank(x_.X_ART); });
    // Only the amount of the chosen kind gets an input, and it rejects zero.
    auto amount = [&](double& v) { f.get(row, kInputCol, v, kAmountPicture).valid([&v] { return v != 0; }); };
    // Each input on its label's row: the first amount under the text.
    ++row;
    // Due items: amount, rate, currency and remark on rows 12 to 15, with no payment details.
    if (book_ == 10) {
      amount(x_.X_BETRAG);
      f.get(++row, kInputCol, x_.X_MWST_S, "99.99");
      f.get(++row, kInputCol, x_.X_WAEHRUNG, "@!");
      f.get(++row, kInputCol, x_.X_BEMERKUNG, "@S40");
      return !f.read().escaped;
    }
    if (kind_ == 1) amount(x_.X_EINNAHME);
    ++row;
    if (kind_ == 2) amount(x_.X_AUSGABE);
    if (book_ == 5 || book_ == 6) {
      ++row;
      if (kind_ == 3) amount(x_.X_GUTSCHRIFT);
      if (kind_ == 4) amount(x_.X_BETRAG);
    }
    f.say(++row, kInputCol, x_.X_ZAHL_ART);
    ++row;
    // The payment type chosen by ZA earlier in new_row.
    const int type = x_.X_ZA_MENU;
    if (book_ == 7) {
      f.get(row, kInputCol, x_.X_BELEG_NR, "@!");
    } else {
      // Types 2 to 4 get a cheque number and bank details. Card types 5 and 7 put the card number
      // into BANK_KNR and type 6 into KRED_KNR, each with an expiry at column 63.
      const bool bank_details = type >= 2 && type <= 4;
      if (type == 5 || type == 7) {
        f.get(row, kInputCol, x_.X_BANK_KNR, "9999999999999999");
        f.get(row, 63, x_.X_BANK_KG, "99/99");
      } else if (type == 6) {
        f.get(row, kInputCol, x_.X_KRED_KNR, "9999999999999999");
        f.get(row, 63, x_.X_KRED_KG, "99/99");
      } else {
        f.get(row, kInputCol, x_.X_BELEG_NR, "@!");
        if (bank_details) f.get(row, 56, x_.X_SCHECK_NR, "@!");
      }
      ++row;
      // Books 8 and 9 always ask for the bank, whatever the payment type.
      if (bank_details || book_ == 8 || book_ == 9) f.get(row, kInputCol, x_.X_BANK, "@!");
      ++row;
      if (bank_details || book_ == 8 || book_ == 9) {
        f.get(row, kInputCol, x_.X_KONTO_NR, "@!S10");
        f.get(row, 43, x_.X_BLZ, "@!S10");
      }
    }
    f.get(++row, kInputCol, x_.X_MWST_S, "99.99");
    f.get(++row, kInputCol, x_.X_BEZ).valid([this] { return flag_ok(x_.X_BEZ); });
    // Placed just after the "WAEHRUNG:" label. The label is 9 characters wide at column 33 or 32,
    // so the input lands at 43 or 42.
    f.get(row, book_ == 7 ? 43 : 42, x_.X_WAEHRUNG, "@!");
    f.get(++row, kInputCol, x_.X_BEMERKUNG, "@S40");
    return !f.read().escaped;
  }

  // The row of the box's lower edge, one below the last label. Book 8 has 12 labels on rows 9 to
  // 20, so its edge is at 21.
  int bottom() const {
    switch (book_) {
      case 5: case 6: return kFormTop + 14;
      case 7: return kFormTop + 11;
      case 10: return kFormTop + 8;
      default: return kFormTop + 13;
    }
  }

 private:
  void labels(ui::Form& f) {
    std::vector<std::string> l;
    const int type = x_.X_ZA_MENU;
    const bool card = type == 5 || type == 6 || type == 7;
    if (book_ == 10) {
      l = {" FAELLIG.-DATUM:", " KONTO ........:", " BUCHUNGSTEXT .:", " BETRAG .......:",
           " MWST-SATZ ....:", " WAEHRUNG .....:", " BEMERKUNG ....:"};
    } else if (book_ == 7) {
      l = {" DATUM", " KONTO", " BUCHUNGSTEXT", " EINZAHLUNG", " AUSZAHLUNG", " ZAHLUNGSART",
           " BELEG-NR. ....:", " MWST-SATZ", " BEZAHLUNG(+/-):", " BEMERKUNG"};
    } else {
      l = {" DATUM ........:", " KONTO ........:", " BUCHUNGSTEXT .:", " EINZAHLUNG ...:", " AUSZAHLUNG ...:"};
      if (book_ == 5 || book_ == 6) l.push_back(kind_ == 4 ? " BETRAG .......:" : " GUTSCHRIFT ...:");
      l.push_back(" ZAHLUNGSART ..:");
      l.push_back(card && book_ != 7 ? " KARTEN-NR. ...:" : " BELEG-NR. ....:");
      l.push_back(" BANK .........:");
      l.push_back(" KONTO-NR./BLZ :");
      l.push_back(" MWST-SATZ ....:");
      l.push_back(" BEZAHLUNG(+/-):");
      l.push_back(" BEMERKUNG ....:");
    }
    for (std::size_t i = 0; i < l.size(); ++i) f.say(kFormTop + 1 + static_cast<int>(i), kBookLabelCol, l[i]);
    // The receipt row, where card expiry or cheque number labels go: row 16 in books 5 and 6, row
    // 15 otherwise.
    const int detail = kFormTop + ((book_ == 5 || book_ == 6) ? 8 : 7);
    if (book_ != 7 && book_ != 10) {
      if (card) f.say(detail, 51, "Gueltig bis:");
      else if (type >= 2 && type <= 4) f.say(detail, 44, "SCHECK-NR. :");
    }
    if (book_ != 10) {
      // The flag row is the second-to-last label, which is also the row rest() gives to the flag
      // and currency inputs.
      const int flag_row = kFormTop + static_cast<int>(l.size()) - 1;
      f.say(flag_row, book_ == 7 ? 33 : 32, "WAEHRUNG:");
    }
  }

  core::Station& st_;
  int book_, kind_;
  PaymentVars& x_;
  // Six blanks, so the account input offers six characters.
  std::string code_ = std::string(6, ' ');
};

int ask_cash_year(core::Station& st, text::Date date) {
  // A blank date proposes the current year.
  const double proposed = date.empty() ? st.today().year() : date.year();
  const expr::Value v = core::FRAGE(st, st.say(kCashYear), expr::Value(proposed), "9999");
  // A non-number or an answer below 1 falls back to the proposed year; a fraction is cut off.
  return v.is_number() && v.number() >= 1 ? static_cast<int>(v.number()) : static_cast<int>(proposed);
}

// Asks for the entry kind, prefills the payment variables, runs the two-part form, checks the
// result, then posts and reopens the book at the row it was on.
int AccountBook::new_row() {
  core::Station& st = s_.st;
  db::WorkArea& a = s_.area();
  const std::uint32_t recno = a.recno();
  int kind = 0;
  if (X_MENU_ != 10) {
    // ZV returning 0 cancels. Book 10 skips it, so its kind stays 0.
    kind = ZV(st, X_MENU_);
    if (kind == 0) return Browse::kRefresh;
  }
  PaymentVars x;
  const text::Date today = st.today();
  x.X_DATUM = x.X_ZAHL_DAT = x.X_ABR_A_DAT = x.X_ABR_V_DAT = today;
  // The party code is padded to the field's own width.
  if (X_MENU_ == 5) x.X_AGT_CODE = text::padr(s_.book.party_code, static_cast<int>(x.X_AGT_CODE.size()));
  if (X_MENU_ == 6) x.X_VER_CODE = text::padr(s_.book.party_code, static_cast<int>(x.X_VER_CODE.size()));
  if (X_MENU_ == 5 || X_MENU_ == 6 || X_MENU_ == 8 || X_MENU_ == 9) {
    ZA(st, x);
  } else if (X_MENU_ == 7) {
    x.X_ZA_MENU = kCashPayment;
    x.X_ZAHL_ART = text::padr(payment_type_text(kCashPayment), static_cast<int>(x.X_ZAHL_ART.size()));
    // A credit has no amount in the cash book: nothing to write.
    if (kind == 3) return Browse::kRefresh;
  }
  bool complete = false;
  {
    core::ScreenGuard guard(st);
    EntryForm form(st, X_MENU_, kind, x);
    if (form.first()) {
      CA_KONT(st, form.code(), x.X_ART);
      x.X_CODE = text::padr(text::rtrim(form.code()), static_cast<int>(x.X_CODE.size()));
      // Padded to six so rest() shows the account at the width it was entered with.
      form.code() = text::padr(text::rtrim(form.code()), 6);
      // Padded to 60, over which the 40-wide text input scrolls.
      x.X_ART = text::padr(x.X_ART, 60);
      complete = form.rest();
    }
  }
  // Summed as Money units. A sum of zero means nothing to post, even after a completed form.
  const Money sum = Money::units(x.X_EINNAHME) + Money::units(x.X_AUSGABE) + Money::units(x.X_GUTSCHRIFT) +
                    Money::units(x.X_BETRAG);
  if (!complete || x.X_DATUM.empty() || text::is_blank(x.X_CODE) || text::is_blank(x.X_ART) || sum.zero())
    return Browse::kRefresh;
  x.X_ART = text::upper(x.X_ART);
  // The book's extra filter text is dropped and the filter set again before posting.
  s_.X_FILTER.clear();
  s_.set_filter();
  int copy_year = 0;
  // Only party books copy their row into a cash book, for a year the user is asked for.
  if (X_MENU_ == 5 || X_MENU_ == 6) copy_year = ask_cash_year(st, x.X_DATUM);
  // A book that could not be opened was reported by its open.
  db::OpenResult held;
  if (post_account_row(st, s_.book, x, copy_year, &held) == Posted::Refused)
    core::NF(st, held, st.say(book_text::kRowNotSaved));
  // KASSE_OP opens the book again; if that fails the browse ends.
  if (!KASSE_OP(st, s_.book.KASSE, s_.book.X_JAHR, s_.book.area)) return Browse::kAbort;
  return s_.reopen_at(recno);
}

}  // namespace

Posted post_account_row(core::Station& st, const OpenBook& book, PaymentVars& x, int copy_year,
                        db::OpenResult* held) {
  // A book whose area is not open is reported as not opened without touching anything.
  db::WorkArea& a = st.areas.area(book.area);
  if (!a.used()) return Posted::NotOpened;
  st.areas.select(book.area);
  if (copy_year == 0) {
    // Without a copy a single row is written through KASSE_REP. On refusal the caller learns who
    // holds the file.
    if (KASSE_REP(st, x)) return Posted::Saved;
    if (held) *held = core::held_elsewhere(a);
    return Posted::Refused;
  }
  // The agency or operator entry and its copy in the cash book are one
  // posting: both locks first, then both rows through the posting journal,
  // both or none even when the station is killed in between.
  const int type = x.X_ZA_MENU == 0 ? kCashPayment : x.X_ZA_MENU;
  // A payment type of 0 counts as cash. The type picks the cash book's area and file prefix, and
  // the copy year is the rest of its name.
  const int cash_area = payment_book_area(type);
  const bool opened = KASSE_OP(st, payment_book_prefix(type), std::to_string(copy_year), cash_area);
  // The book's area is selected again before the open's result is checked, so both outcomes leave
  // it selected.
  st.areas.select(book.area);
  if (!opened) return Posted::NotOpened;
  db::WorkArea& cash = st.areas.area(cash_area);
  // The VAT is filled in once before planning, so both rows carry the same amount.
  row_vat(x);
  core::Batch b(st, "Buchung " + a.alias() + " mit Kopie in " + cash.alias());
  // Tags for the two file locks. b.refused() tells which file was held, so the right one is
  // reported.
  constexpr int kBookHeld = 1, kCashHeld = 2;
  b.lock_file(a, {{}, kBookHeld}).lock_file(cash, {{}, kCashHeld});
  b.plan([&](db::Intent& in) {
    plan_row(st, in, a, x);
    plan_row(st, in, cash, x);
  });
  const bool saved = b.run(db::WaitPolicy::retries(50, 100)) == core::BatchResult::Saved;
  if (!saved && held) *held = core::held_elsewhere(b.refused() == kCashHeld ? cash : a);
  // The cash book is closed after the posting, whether it succeeded or not.
  st.areas.close(cash_area);
  st.areas.select(book.area);
  return saved ? Posted::Saved : Posted::Refused;
}

// The book screen lives only for this call.
void BH_X(core::Station& st, const OpenBook& book) { AccountBook(st, book).run(); }

}  // namespace pelora::cashbooks
