#pragma once
// The frame the cash-book screens share: the bar "Listen/Aendern/Eingeben"
// and "Reindex", the filter form and its filter, the rule for empty books,
// the browse loop (left and built anew after the book was reopened by a
// purge or a new row) and the steps several keys share (deletion, in-place
// edit, the supervisor code once per screen, the date-range totals). Each
// screen, the simple books (BH_K) and the account books (BH_X), describes
// itself by its differences: name column, grid size, key line, columns and
// its key handler. Private to the cash books.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cashbooks/cashbooks.h"
#include "core/form_vars.h"
#include "core/screens.h"
#include "core/station.h"
#include "core/texts.h"
#include "platform/db/work_area.h"
#include "platform/print/print_job.h"
#include "platform/text/date.h"
#include "platform/ui/browse.h"

namespace pelora::cashbooks {

// The agency or operator of an account book as its printout addresses it.
struct PartyAddress {
  std::string name, contact, first_name, street, zip, town;
};

// The book the accounting menu has just opened (shared, in `area`).
struct OpenBook {
  int X_MENU = 0;  // the menu entry: 1-4 simple books, 5-10 account books
  std::string KASSE, X_JAHR;
  int area = kBookArea;
  std::string party_code;  // books 5 and 6: the agency or operator code
  PartyAddress party = {};
};

// Runs the screen of a simple book (menu entries 1-4) and of an account
// book (5-10).
void BH_K(core::Station& st, const OpenBook& book);
void BH_X(core::Station& st, const OpenBook& book);

// The filter form's variables, named by the filter text.
struct FilterVars {
  text::Date X_DAT_VON, X_DAT_BIS;
  std::string X_CODE = std::string(6, ' ');
  std::string X_ART = std::string(60, ' ');  // a fragment of the posting text
  std::string X_BEZ = " ";
  void describe(core::VarList& v) {
    v("X_DAT_VON", X_DAT_VON)("X_DAT_BIS", X_DAT_BIS)("X_CODE", X_CODE)("X_ART", X_ART)("X_BEZ", X_BEZ);
  }
};

// The filter text over the filled inputs: it names the variables, never
// their values, so whatever was typed stays a value.
std::string book_filter(FilterVars& f);
// X_B: both dates filled and nothing else.
bool dates_only(const FilterVars& f);

// ---- Rules -------------------------------------------------------------------------

// The VAT contained in a row, from its field values to the value of its
// VAT field: from the receipt when it and the rate are above zero, else
// from the payment likewise, else 0; amount x rate / (100 + rate) rounded
// once to the cent (100.47 at 20 % holds 16.75).
double contained_vat(double receipt, double payment, double rate);

// Receipts and payments of a period and of the rows before it.
struct RangeSums {
  Money before_in, before_out, in, out;
};
// Over every row of the book (no filter), marked rows left out.
RangeSums range_sums(db::WorkArea& book, text::Date from, text::Date to);

// The balance line of the cash and bank books.
struct BalanceLine {
  Money total, month, day;
  bool negative() const { return total.negative() || month.negative() || day.negative(); }
};
// Over the rows the area shows, marked rows left out; the position is kept.
BalanceLine balance_line(db::WorkArea& book, text::Date today);
std::string balance_text(const BalanceLine& b);

// ---- The frame ------------------------------------------------------------------------

namespace book_screen_text {
using core::Text3;
inline constexpr Text3 kListItem{"Listen/Aendern/Eingeben"};
inline constexpr Text3 kReindexItem{"Reindex"};
inline constexpr Text3 kFilterTitle{" Filter:"};
inline constexpr Text3 kFilterLine{
    " DATUM von:         bis:          KONTO:       BCH-TXT:           BEZ.:   "};
inline constexpr Text3 kNoEntry{"Kein Eintrag ! Bitte eine Taste druecken !"};
inline constexpr Text3 kDeleteQuestion{"Eintrag loeschen (J/N) ?"};
}  // namespace book_screen_text

// What a column of a book edits in place, by its editor id
// (ui::BrowseColumn::editor).
enum class CellEditor : int {
  Plain = 0,   // the field as it is
  VatRate,     // MWST_S: Enter edits it and the VAT amount follows
  VatAmount,   // MWST_1: recomputed from the rate whenever the cursor stands on it
  CardNumber,  // stored masked, whichever way it is typed
};

class BookScreen {
 public:
  BookScreen(core::Station& st, const OpenBook& book);
  BookScreen(const BookScreen&) = delete;
  BookScreen& operator=(const BookScreen&) = delete;

  // ---- The description, filled by the screen --------------------------------------
  int name_col = 58;     // "[" + display name + "]" on row 3
  int grid_bottom = 21;  // last row of the browse box
  std::string key_line;  // row 23
  std::function<std::vector<ui::BrowseColumn>(db::WorkArea&)> columns;
  // What the keys do (the book's area is selected again after each).
  core::BrowseKeys keys;
  // Called once the browse is drawn and after every reopen (the balance line).
  std::function<void()> after_draw;

  // Runs the bar until Esc; the tables are closed by the menu afterwards.
  void run();

  // ---- For the handlers ---------------------------------------------------------------
  core::Station& st;
  OpenBook book;
  std::string K_NAME;
  FilterVars f;
  bool X_B = false;
  std::string X_FILTER;
  bool X_SVR = false;  // the supervisor code was given on this screen

  db::WorkArea& area() { return st.areas.area(book.area); }
  // The browse filter X_FILTER again on the book (none when empty).
  void set_filter();
  // Leaves the grid; the book is opened anew and the grid built again on
  // record `recno` (returns kAbort for the handler to pass on).
  int reopen_at(std::uint32_t recno);
  // The supervisor code, asked only until it was once given.
  bool supervisor_once();
  // Del: the row's record lock and P_B20 (and with `ask_code` the
  // supervisor code), the question, the mark, the purge, `deleted_text`,
  // and the book reopened on the same record number.
  int delete_row(bool ask_code, std::string_view deleted_text);
  // The current cell edited in place under the record lock (a column that
  // is a field of the book). Card numbers are stored masked. False when
  // the row could not be locked or the column is no field.
  bool edit_cell(ui::Browse& grid, int column);
  // The raw edit of the current cell by the raw-edit user.
  void raw_edit(ui::Browse& grid);
  // The date-range totals box over the whole book.
  void BH_SUM_X();
  // The editor id of the grid's column `column` (CellEditor::Plain when
  // there is no such column).
  static CellEditor editor_at(const ui::Browse& grid, int column);

 private:
  bool list();
  bool reindex();
  bool read_filter();
  void browse();

  bool reopen_ = false;
  std::uint32_t reopen_recno_ = 0;
};

// A row of a simple book: only these fields are written (no VAT amount,
// no clerk, no payment type).
struct SimpleRow {
  text::Date DATUM;
  std::string CODE, ART, BEZ = " ";
  double EINNAHME = 0, AUSGABE = 0, MWST_S = 0;
};
// Appends the row with its content in one step under the book's file lock;
// false, and nothing appended, when the lock is refused.
bool append_simple_row(core::Station& st, db::WorkArea& book, const SimpleRow& r);

// The printout of a simple book (BH_D) as `req` asks, through the
// dispatcher; `carry` adds the carry-forward of the rows before the
// from-date.
void run_book_report(BookScreen& s, core::OutputRequest& req, bool carry);
void BH_D(BookScreen& s, print::PrintJob& job, core::OutputRequest& req, bool carry);

// The account books' printouts: F9 asks its questions and prints the book
// as a list (BH_XD), Ctrl+F9 the cash report (BH_KBS_D), both through the
// dispatcher over the rows the browse filter shows.
struct BookListAnswers {
  bool blank_lines = false;  // ZE: a blank line after each row (own-agency accounting, printer)
  bool carry = false;        // UB: carry-forward of the rows before the from-date
  bool commission = false;   // AP: the agency commission below
  bool vat = false;          // MS: and its VAT
};
void print_book(BookScreen& s);
void print_cash_report(BookScreen& s);
void BH_XD(BookScreen& s, print::PrintJob& job, core::OutputRequest& req, const BookListAnswers& answers);
void BH_KBS_D(BookScreen& s, print::PrintJob& job, core::OutputRequest& req);

// Shared by the print boxes of the books and the cost report.
// One question of a print box: `text` at (row, 4), its answer beside it,
// upper case, one of `allowed`. False after Esc.
bool ask_print_answer(core::Station& st, int row, std::string_view text, std::string& answer,
                      std::string_view allowed);
// The request for a printout: destination letter in AD, letterhead in KD
// (always "J" but for the printer), one copy, fax number and mail address
// blank.
core::OutputRequest print_request(const core::Station& st, const std::string& letter, const std::string& head);
// A report of a print box, knowing its caller.
using BookReport = std::function<void(print::PrintJob&, core::OutputRequest&)>;
// Runs `fn` as report `name` through the dispatcher with `req`; the report
// knows its caller only for this one run.
void run_report(core::Station& st, std::string_view name, core::OutputRequest& req, BookReport fn);

// The browse columns of account book `X_MENU` (5-10) over `a`.
std::vector<ui::BrowseColumn> BH_X_DEC(core::Station& st, int X_MENU, db::WorkArea& a);
// The balance line of the cash and bank books over the rows `book` shows.
std::string BHSUM(core::Station& st, db::WorkArea& book);

// ---- Statements ------------------------------------------------------------------------

// The statement of the agency (ABRA_) or operator (ABRV_) account open in
// `book` over the rows its filter shows: in a box until a key (Ctrl+F7),
// or printed from two rows below the job's row on (under the book's
// printout). Each returns the balance.
Money ABRA_KX(core::Station& st, db::WorkArea& book);
Money ABRV_KX(core::Station& st, db::WorkArea& book);
Money ABRA_KXD(core::Station& st, db::WorkArea& book, print::PrintJob& job);
Money ABRV_KXD(core::Station& st, db::WorkArea& book, print::PrintJob& job);

// The VAT amount of a row about to be appended: from the receipt, else from
// the payment; with neither it keeps its value.
void row_vat(BookRow& x);

// Writes a hand entry of an account book: into the book (open in
// book.area), and with `copy_year` (books 5 and 6) also into the cash book
// of that year that its payment type goes to, as one posting.
// NotOpened: a book could not be opened (its open said so); Refused: a
// lock was refused and nothing was written.
enum class Posted { Saved, NotOpened, Refused };
// `held`, when given, is set for Refused to the book another station holds
// (for NF).
Posted post_account_row(core::Station& st, const OpenBook& book, PaymentVars& x, int copy_year,
                        db::OpenResult* held = nullptr);

}  // namespace pelora::cashbooks
