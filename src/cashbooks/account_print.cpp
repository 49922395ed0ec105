// The account books' printouts: the book as a list with its totals, the
// party's address and the account statement (BH_XD, F9), and the cash
// report with the balance of the day before, a running balance and a
// signature line (BH_KBS_D, Ctrl+F9). Both run through the dispatcher.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cashbooks/book_screen.h"
#include "cashbooks/settings.h"
#include "core/areas.h"
#include "core/business_variant.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/letterhead.h"
#include "core/output.h"
#include "core/passenger_line.h"
#include "core/report_frame.h"
#include "core/tables.h"
#include "platform/console/keys.h"
#include "platform/print/print_job.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::cashbooks {
namespace {

namespace key = console::key;

// The same amount picture as the screen's columns.
constexpr std::string_view kAmount = "9999999.99";

// A page is full once a line was printed past this row.
constexpr int kLastRow = 57;

// Agency and operator accounts: their printout carries the party's name and address and is
// followed by the statement.
bool party_book(int X_MENU) { return X_MENU == 5 || X_MENU == 6; }
// Cash, cheque and bank books share layout A: no BETRAG column, a bank column, an optional
// carry-over and a closing SALDO.
bool layout_a(int X_MENU) { return X_MENU >= 7 && X_MENU <= 9; }

// The area's position, put back afterwards (also at its end).
class KeepPosition {
 public:
  // Records the row and whether the area stood past its end.
  explicit KeepPosition(db::WorkArea& a) : a_(a), recno_(a.recno()), at_end_(a.eof()) {}
  ~KeepPosition() {
    // Nothing to restore once the area has been closed.
    if (!a_.used()) return;
    if (at_end_) {
      // Going to the bottom and skipping once puts the area past its last row again, which a
      // record number cannot express.
      a_.go_bottom();
      a_.skip();
    } else {
      a_.go_to(recno_);
    }
  }
  KeepPosition(const KeepPosition&) = delete;
  KeepPosition& operator=(const KeepPosition&) = delete;

 private:
  db::WorkArea& a_;
  std::uint32_t recno_;
  bool at_end_;
};

// ---- The book list ----------------------------------------------------------------------

// The columns of the two layouts: date, account and text, then the
// amounts, the payment type, receipt and cheque number (and the bank in
// layout A).
const core::ColumnTable kLayoutA({{.col = 0},
                                  {.col = 9, .width = 5},
                                  {.col = 15, .width = 45},
                                  {.col = 61, .picture = kAmount, .money = true},
                                  {.col = 72, .picture = kAmount, .money = true},
                                  {.col = 83, .picture = kAmount, .money = true},
                                  {.col = 94, .width = 8},
                                  // Under "BELEG-NR": from 105 its eighth character met the cheque number.
                                  {.col = 103, .width = 8},
                                  {.col = 112, .width = 9},
                                  {.col = 122, .width = 10}});
// Layout B adds a BETRAG column at 61 and shifts the receipts, payments and credits one column to
// the right.
const core::ColumnTable kLayoutB({{.col = 0},
                                  {.col = 9, .width = 5},
                                  {.col = 15, .width = 45},
                                  {.col = 61, .picture = kAmount, .money = true},
                                  {.col = 72, .picture = kAmount, .money = true},
                                  {.col = 83, .picture = kAmount, .money = true},
                                  {.col = 94, .picture = kAmount, .money = true},
                                  {.col = 105, .width = 8},
                                  // Under their headings: the receipt number at 112 covered the
                                  // payment type's eighth character, the cheque number at 122
                                  // joined the receipt number's eighth.
                                  {.col = 114, .width = 8},
                                  {.col = 123, .width = 9}});

// Running sums as Money. BETRAG is only printed in layout B and credits only in the totals of both
// layouts.
struct Totals {
  Money betrag, in, out, credit;
};

class BookList {
 public:
  BookList(BookScreen& s, print::PrintJob& job, core::OutputRequest& req, const BookListAnswers& ans)
      : s_(s), st_(s.st), job_(job), frame_(st_, job, req), ans_(ans), X_MENU_(s.book.X_MENU),
        a_(layout_a(X_MENU_)), own_(st_.settings.get(kOwnAgencyAccounting)) {}

  void run() {
    db::WorkArea& a = s_.area();
    if (!a.used()) return;
    // The passenger list is needed for the names under layout-A rows; without it nothing is
    // printed.
    if (!core::open_table(st_, {"PL_"})) return;
    st_.areas.select(s_.book.area);
    KeepPosition keep(a);
    const print::Destination dest = job_.destination();
    const bool party = party_book(X_MENU_);
    if (dest == print::Destination::Email) {
      // For e-mail the subject is the book name, plus the trimmed party name for party books.
      std::string subject = s_.K_NAME;
      if (party) subject += "  " + std::string(text::alltrim(s_.book.party.name));
      frame_.request().E_EML_SB = subject;
      core::PLR_EML(st_, job_, frame_.request());
    }
    const bool letterhead = frame_.open();
    if (party) address();
    Totals t;
    // Carry-over needs the question answered yes, layout A and a from-date. The sums before that
    // date start the totals. Example: 100 received and 40 paid before it, then one row of 10
    // received gives GESAMT 110 and 40 and SALDO 70.
    const bool carry = ans_.carry && a_ && !s_.f.X_DAT_VON.empty();
    if (carry) {
      // Taken before set_filter below, which then narrows the list to the shown rows.
      const RangeSums r = range_sums(a, s_.f.X_DAT_VON, s_.f.X_DAT_BIS);
      t.in = r.before_in;
      t.out = r.before_out;
    }
    s_.set_filter();
    frame_.pitch(17, st_.settings.get(kRowBalance) ? 11 : 3);
    std::string title = s_.K_NAME;
    if (party) title += "  " + std::string(text::alltrim(s_.book.party.name));
    job_.at(job_.row() + 6, 0, title);
    if (st_.settings.get(kCompanyLine) && !letterhead) job_.at(job_.row() + 2, 0, text::alltrim(st_.g.P_RB));
    if (!s_.f.X_DAT_VON.empty() || !s_.f.X_DAT_BIS.empty())
      job_.at(job_.row() + 2, 0,
              "von: " + text::to_dtoc(s_.f.X_DAT_VON) + "  bis: " + text::to_dtoc(s_.f.X_DAT_BIS));
    heading();
    if (carry)
      kLayoutA.print(job_, job_.row() + 1,
                     {{}, {}, "Uebertrag bis: " + text::to_dtoc(s_.f.X_DAT_VON), t.in.stored(), t.out.stored()});
    db::WorkArea& pl = st_.areas.area(core::area::kPassengerList);
    const bool names = a_ && st_.settings.get(kPassengerName);
    // Blank lines between rows only in own-agency accounting, when asked for, and only on the
    // printer.
    const bool blank = own_ && ans_.blank_lines && dest == print::Destination::Printer;
    Money commission;
    // Field references are resolved once, outside the row loop.
    const db::FieldRef f_betrag = a.field(core::kx::BETRAG), f_in = a.field(core::kx::EINNAHME),
                       f_out = a.field(core::kx::AUSGABE), f_credit = a.field(core::kx::GUTSCHRIFT),
                       f_datum = a.field(core::kx::DATUM), f_code = a.field(core::kx::CODE),
                       f_art = a.field(core::kx::ART), f_type = a.field(core::kx::ZAHL_ART),
                       f_receipt = a.field(core::kx::BELEG_NR), f_cheque = a.field(core::kx::SCHECK_NR),
                       f_bank = a.field(core::kx::BANK), f_bch = a.field(core::kx::BCH_NR),
                       f_prov = a.field(core::kx::AGT_PROV);
    for (a.go_top(); !a.eof(); a.skip()) {
      // Deleted rows are neither printed nor summed.
      if (a.deleted()) continue;
      const int row = job_.row() + 1;
      const double betrag = a.num(f_betrag), in = a.num(f_in), out = a.num(f_out), credit = a.num(f_credit);
      const auto text_of = [&a](db::FieldRef f) { return std::string(a.text(f)); };
      if (a_) {
        kLayoutA.print(job_, row,
                       {a.date(f_datum), text_of(f_code), text_of(f_art), in, out, credit, text_of(f_type),
                        text_of(f_receipt), text_of(f_cheque), text_of(f_bank)});
        const double bch = a.num(f_bch);
        // Only rows with a booking number that is found exactly in the passenger list get a name
        // line, at the text column.
        if (names && bch != 0 && pl.seek(expr::Value(bch), db::SeekMode::Exact))
          job_.at(job_.row() + 1, 15,
                  std::string(text::alltrim(pl.get(core::pl::NAME))) + ", " + std::string(text::alltrim(pl.get(core::pl::VORNAME))));
      } else {
        kLayoutB.print(job_, row,
                       {a.date(f_datum), text_of(f_code), text_of(f_art), betrag, in, out, credit, text_of(f_type),
                        text_of(f_receipt), text_of(f_cheque)});
      }
      t.betrag += Money::units(betrag);
      t.in += Money::units(in);
      t.out += Money::units(out);
      t.credit += Money::units(credit);
      // The agency commission is summed in own-agency accounting only.
      if (own_) commission += Money::units(a.num(f_prov));
      if (blank) job_.at(job_.row() + 1, 0, "");
      // When the page is full, the page ends with the running totals. The next page repeats them
      // under the carry-over label before its heading.
      if (frame_.page_full(kLastRow)) {
        total_line("GESAMT:", t);
        const int head = frame_.next_page();
        frame_.carry_over(head + 2, 59);
        amounts(head + 2, t);
        heading();
      }
    }
    total_line("GESAMT:", t);
    // Layout A ends with receipts minus payments. With 110 received and 40 paid the block prints
    // "- 40", a rule and "SALDO = 70".
    if (a_) {
      int row = job_.row() + 1;
      job_.at(row, 59, "-");
      job_.amount(row, 61, t.out.stored(), kAmount);
      job_.at(++row, 61, "----------");
      // With its sign: payments above receipts are an overdraft, not money.
      job_.at(++row, 53, "SALDO =");
      job_.amount(row, 61, (t.in - t.out).stored(), kAmount);
    }
    // The party's statement follows the list in books 5 and 6; book 5 prints it also for the own
    // agency.
    if (X_MENU_ == 5) ABRA_KXD(st_, a, job_);
    if (X_MENU_ == 6) ABRV_KXD(st_, a, job_);
    if (own_ && ans_.commission) {
      const int row = job_.row() + 4;
      job_.at(row, 0, "Agenturprovision:");
      job_.amount(row, 17, commission.stored(), "99999.99");
      if (ans_.vat) {
        job_.at(row + 1, 0, "Mehrwertsteuer  :");
        // The VAT contained in the commission at the station's rate P_MWST.
        job_.amount(row + 1, 17, contained_vat(commission, Rate::percent(st_.g.P_MWST)).stored(), "99999.99");
      }
    }
    if (s_.X_B) s_.set_filter();
    frame_.end();
    // The passenger list is closed and the book selected again, so the screen continues on its own
    // area.
    st_.areas.close(core::area::kPassengerList);
    st_.areas.select(s_.book.area);
  }

 private:
  void address() {
    const PartyAddress& p = s_.book.party;
    if (frame_.paper()) {
      frame_.pitch(10, 6);
      // On paper, P_ADR_Z counts rows from 1. It is turned into a 0-based row, never below 0.
      job_.set_position(std::max(0, static_cast<int>(st_.g.P_ADR_Z) - 1), 0);
    } else {
      job_.at(job_.row() + 1, 0, "");
    }
    auto line = [&](std::string_view t) {
      // Blank parts are left out, so a missing street leaves no empty line.
      if (!text::is_blank(t)) job_.at(job_.row() + 1, 0, text::alltrim(t));
    };
    line(p.name);
    std::string contact(text::alltrim(p.contact));
    // The first name follows the contact person, with one space only when both are present.
    if (!text::is_blank(p.first_name)) contact += (contact.empty() ? "" : " ") + std::string(text::alltrim(p.first_name));
    line(contact);
    line(p.street);
    // The town stands after one empty line.
    if (!text::is_blank(p.town)) job_.at(job_.row() + 2, 0, text::alltrim(p.town));
  }

  void heading() {
    // Padded to 61, so the amount headings start where the amount columns of both tables begin.
    std::string h = text::padr("DATUM    KONTO BUCHUNGSTEXT", 61);
    h += a_ ? "EINZAHLUNG AUSZAHLUNG GUTSCHRIFT ZAHL-ART BELEG-NR SCHECK-NR BANK"
            : "    BETRAG EINZAHLUNG AUSZAHLUNG GUTSCHRIFT ZAHL-ART BELEG-NR SCHECK-NR";
    const int row = job_.row() + 3;
    job_.at(row, 0, h);
    frame_.rule(row + 1, 132);
  }

  // The first three cells are empty, so only the amount columns are filled.
  void amounts(int row, const Totals& t) {
    if (a_)
      kLayoutA.print(job_, row, {{}, {}, {}, t.in.stored(), t.out.stored(), t.credit.stored()});
    else
      kLayoutB.print(job_, row, {{}, {}, {}, t.betrag.stored(), t.in.stored(), t.out.stored(), t.credit.stored()});
  }

  // A rule, then the label ending at column 59, then the totals on the same row.
  void total_line(std::string_view label, const Totals& t) {
    frame_.rule(job_.row() + 1, 132);
    const int row = job_.row() + 1;
    frame_.label(row, label, 59);
    amounts(row, t);
  }

  BookScreen& s_;
  core::Station& st_;
  print::PrintJob& job_;
  core::ReportFrame frame_;
  // Held by value, so the answers outlive the caller's copy.
  const BookListAnswers ans_;
  const int X_MENU_;
  const bool a_, own_;
};

// ---- The cash report --------------------------------------------------------------------

// Date, receipt number, text, receipts, payments and the running balance.
const core::ColumnTable kCashColumns({{.col = 0},
                                      {.col = 10, .width = 10},
                                      {.col = 21, .width = 50},
                                      {.col = 72, .picture = kAmount, .money = true},
                                      {.col = 83, .picture = kAmount, .money = true},
                                      {.col = 94, .picture = kAmount, .money = true}});

class CashReport {
 public:
  CashReport(BookScreen& s, print::PrintJob& job, core::OutputRequest& req)
      : s_(s), st_(s.st), job_(job), frame_(st_, job, req) {}

  void run() {
    db::WorkArea& a = s_.area();
    if (!a.used()) return;
    KeepPosition keep(a);
    frame_.open();
    frame_.pitch(10, 6);
    // The balance of every row before the from-date, whatever the filter.
    Money opening;
    if (!s_.f.X_DAT_VON.empty()) {
      const RangeSums r = range_sums(a, s_.f.X_DAT_VON, s_.f.X_DAT_BIS);
      // Receipts minus payments before the from-date. Without a from-date the opening stays zero.
      opening = r.before_in - r.before_out;
    }
    frame_.pitch(17, 11);
    job_.at(job_.row() + 6, 75, " ");
    const int title_row = job_.row() + 3;
    if (s_.book.X_MENU == 7) job_.at(title_row, 0, "KASSENBERICHT (BARKASSE)");
    if (s_.book.X_MENU == 9) job_.at(title_row, 0, "KASSENBERICHT (BANK)");
    // The date is shown in the title only when the report covers one day.
    if (!s_.f.X_DAT_VON.empty() && s_.f.X_DAT_VON == s_.f.X_DAT_BIS) job_.at(title_row, 33, s_.f.X_DAT_VON);
    frame_.rule(title_row + 1, 41);
    heading();
    job_.at(job_.row() + 1, 21, "Kassenbestand des Vortages");
    job_.amount(job_.row(), 94, opening.stored(), kAmount);
    s_.set_filter();
    // Receipts start at the opening, so the running balance begins with the day before. Example:
    // opening 50, then a row with 20 received and 5 paid shows 65.
    Money in = opening, out;
    for (a.go_top(); !a.eof(); a.skip()) {
      if (a.deleted()) continue;
      const int row = job_.row() + 1;
      in += Money::units(a.get(core::kx::EINNAHME));
      out += Money::units(a.get(core::kx::AUSGABE));
      kCashColumns.print(
          job_, row,
          {a.get(core::kx::DATUM), std::string(a.get(core::kx::BELEG_NR)), std::string(a.get(core::kx::ART)),
           a.get(core::kx::EINNAHME), a.get(core::kx::AUSGABE), (in - out).stored()});
      if (frame_.page_full(kLastRow)) {
        frame_.rule(job_.row() + 1, 102);
        three(job_.row() + 1, "GESAMT:", in, out);
        // The page number is placed after a label ending at column 70.
        const int head = frame_.next_page({.label_end = 70, .number_col = 71});
        three(head + 2, core::kCarryOverLabel, in, out);
        heading();
      }
    }
    frame_.rule(job_.row() + 1, 104);
    // SUMME's receipts include the opening balance, so the stock below is opening plus receipts
    // minus payments.
    three(job_.row() + 1, "SUMME:", in, out);
    int row = job_.row() + 1;
    frame_.label(row, "- AUSGABEN:", 70);
    job_.amount(row, 72, out.stored(), kAmount);
    job_.at(++row, 72, "----------");
    // With its sign: a shortfall is no stock of cash.
    frame_.label(++row, "= KASSENBESTAND:", 70);
    job_.amount(row, 72, (in - out).stored(), kAmount);
    job_.at(row + 8, 63, "Unterschrift ____________________________");
    frame_.end();
  }

 private:
  void heading() {
    const int row = job_.row() + 3;
    job_.at(row, 0, "DATUM     BELEG-NR.  VORGANG/BUCHUNGSTEXT");
    job_.at(row, 73, "EINNAHMEN   AUSGABEN      SALDO");
    frame_.rule(row + 1, 104);
  }

  // One line with a label, the receipts, payments and their difference, used for page totals,
  // carry-over and the final sum.
  void three(int row, std::string_view label, Money in, Money out) {
    frame_.label(row, label, 70);
    kCashColumns.print(job_, row, {{}, {}, {}, in.stored(), out.stored(), (in - out).stored()});
  }

  BookScreen& s_;
  core::Station& st_;
  print::PrintJob& job_;
  core::ReportFrame frame_;
};

}  // namespace

// One character, forced to capitals by the picture, and accepted only from allowed. The input sits
// one column after the question. Returns false when left with Esc.
bool ask_print_answer(core::Station& st, int row, std::string_view text, std::string& answer,
                      std::string_view allowed) {
  ui::Form f(st.console);
  f.say(row, 4, text);
  f.get(row, 4 + static_cast<int>(text.size()) + 1, answer, "!").valid([&] {
    return answer.size() == 1 && allowed.find(answer[0]) != std::string_view::npos;
  });
  return !f.read().escaped;
}

core::OutputRequest print_request(const core::Station& st, const std::string& letter, const std::string& head) {
  const auto d = core::destination_of(st.g.P_LANG, letter);
  // The header answer counts only for the printer; every other destination gets "J".
  const bool printer = d && *d == print::Destination::Printer;
  // The fax number and e-mail address start as 18 and 40 blanks, the widths of their inputs.
  return {.AD = letter, .KD = printer ? head : "J", .F_FAX_NR = std::string(18, ' '), .E_EML_E = std::string(40, ' ')};
}

// The report is registered under its name only for the call of PLR_ADF. The guard's destructor
// removes it also when that call throws.
void run_report(core::Station& st, std::string_view name, core::OutputRequest& req, BookReport fn) {
  struct Registered {
    core::Station& st;
    std::string name;
    ~Registered() { st.reports.remove(name); }
  } registered{st, std::string(name)};
  st.reports.add(name, [fn = std::move(fn)](core::Station&, print::PrintJob& job, core::OutputRequest& r) { fn(job, r); });
  // ADF names the registered report the dispatcher is to run.
  req.ADF = std::string(name);
  core::PLR_ADF(st, req);
}

void BH_XD(BookScreen& s, print::PrintJob& job, core::OutputRequest& req, const BookListAnswers& answers) {
  BookList(s, job, req, answers).run();
}
void BH_KBS_D(BookScreen& s, print::PrintJob& job, core::OutputRequest& req) { CashReport(s, job, req).run(); }

void print_book(BookScreen& s) {
  core::Station& st = s.st;
  core::Globals& g = st.g;
  const int X_MENU = s.book.X_MENU;
  const bool own = st.settings.get(kOwnAgencyAccounting);
  BookListAnswers ans;
  std::string letter, head;
  {
    // The questions' box is restored when this block ends, before the report runs.
    core::ScreenGuard guard(st, 9, 3, 16, 60);
    core::FARBE(st, core::Colour::ListBox);
    st.console.box(9, 3, 16, 60, console::Line::single, st.console.colours().standard(), true);
    int row = 10;
    letter = std::string(core::destination_letter(g.P_LANG, print::Destination::Printer));
    std::string allowed;
    for (print::Destination d : {print::Destination::Screen, print::Destination::Printer, print::Destination::Fax,
                                 print::Destination::Email, print::Destination::Pdf})
      allowed += core::destination_letter(g.P_LANG, d);
    // Esc on any question ends without printing.
    if (!ask_print_answer(st, row++, st.say(core::output_text::kDestinationQuestion), letter, allowed)) return;
    head = text::padr(text::alltrim(g.P_KD), 1);
    if (!ask_print_answer(st, row++, "Kopf drucken (J/N) ? ................................:", head, "JN")) return;
    auto yes_no = [&](std::string_view q, bool yes, bool& out) {
      std::string a = yes ? "J" : "N";
      if (!ask_print_answer(st, row++, q, a, "JN")) return false;
      out = a == "J";
      return true;
    };
    // Blank lines are offered in own-agency accounting only.
    if (own && !yes_no("Leer Zeile einfuegen (J/N) ? ........................:", false, ans.blank_lines)) return;
    // Carry-over is asked only for layout A with a from-date set, the same conditions BookList
    // checks.
    if (layout_a(X_MENU) && !s.f.X_DAT_VON.empty() &&
        !yes_no("Uebertrag beruecksichtigen (J/N) ? ..................:", false, ans.carry))
      return;
    // Commission and VAT lines only for agency accounts in own-agency accounting outside the
    // agency variant. The VAT answer defaults to yes.
    if (X_MENU == 5 && own && !core::BusinessVariant(g.P_VERSION).is_agency()) {
      if (!yes_no("AGT-Provision einfuegen (J/N) ? .....................:", false, ans.commission)) return;
      if (!yes_no("MwSt einfuegen (J/N) ? ..............................:", true, ans.vat)) return;
    }
  }
  core::OutputRequest req = print_request(st, letter, head);
  // The answers are copied into the callback; the screen is captured by reference.
  run_report(st, "BH_XD", req, [&s, ans](print::PrintJob& job, core::OutputRequest& r) { BH_XD(s, job, r, ans); });
  // The book's area is selected again after the dispatcher returns.
  st.areas.select(s.book.area);
}

void print_cash_report(BookScreen& s) {
  core::Station& st = s.st;
  core::Globals& g = st.g;
  std::string letter, head = "J";
  {
    core::ScreenGuard guard(st, 9, 3, 12, 50);
    core::FARBE(st, core::Colour::ListBox);
    st.console.box(9, 3, 12, 50, console::Line::single, st.console.colours().standard(), true);
    letter = std::string(core::destination_letter(g.P_LANG, print::Destination::Printer));
    std::string allowed;
    // E-mail is not offered for the cash report.
    for (print::Destination d : {print::Destination::Screen, print::Destination::Printer, print::Destination::Fax,
                                 print::Destination::Pdf})
      allowed += core::destination_letter(g.P_LANG, d);
    // The question follows the station language: Dutch for NL, German otherwise.
    const std::string question = g.P_LANG == "NL" ? "(O)p sherm / (A)fdrukken / (F)axen / (P)DF ? :"
                                                  : "(A)nzeigen / (D)rucken / (F)axen / (P)DF ? :";
    if (!ask_print_answer(st, 10, question, letter, allowed)) return;
    if (!ask_print_answer(st, 11, "Kopf drucken (J/N) ? ......................:", head, "JN")) return;
  }
  core::OutputRequest req = print_request(st, letter, head);
  // The cash report is run through the same dispatcher, under its own name.
  run_report(st, "BH_KBS_D", req, [&s](print::PrintJob& job, core::OutputRequest& r) { BH_KBS_D(s, job, r); });
  st.areas.select(s.book.area);
}

}  // namespace pelora::cashbooks
