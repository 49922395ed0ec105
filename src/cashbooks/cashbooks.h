#pragma once
// Cash books and accounting: what other subsystems call: opening and
// maintaining a cash book, the payment protocol (payment-type menu, detail
// panel, row copy and append), the invoice information of a booking and the
// travel-date window predicate.
//
// The payment protocol, used by the invoice payment, the settlement
// payments and the account books: ZA, then the caller's own amount form,
// then ZA_MENUX, then the caller opens BAR_<year> for cash or S_U_<year>
// for every other type with KASSE_OP and appends its own row there.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/areas.h"
#include "core/form_vars.h"
#include "core/output_request.h"
#include "core/screens.h"
#include "core/station.h"
#include "platform/db/journal.h"
#include "platform/db/work_area.h"
#include "platform/print/print_job.h"
#include "platform/text/date.h"
#include "platform/text/money.h"

namespace pelora::cashbooks {

using text::Money;
using text::Rate;

// ---- Books -------------------------------------------------------------------------
// A book is a table of the structure of the template KX named prefix + year
// in the data directory, with one index of the same name on DATUM; its
// alias is that name. The year is four digits, empty only for free books.

// Work areas of the books, the chart of accounts and the template.
inline constexpr core::Area kBookArea = core::area::kBooks;    // boxes, month, free, booking, agency and operator books
inline constexpr core::Area kCashArea = core::area::kCash;    // BAR_
inline constexpr core::Area kChequeArea = core::area::kCheques;  // S_U_
inline constexpr core::Area kBankArea = core::area::kBank;    // BANK
inline constexpr core::Area kDueArea = core::area::kDue;     // FPOS
inline constexpr core::Area kAccountsArea = core::area::kAccounts;
inline constexpr core::Area kTemplateArea = core::area::kBookTemplate;

inline constexpr std::string_view kCashPrefix = "BAR_";
inline constexpr std::string_view kChequePrefix = "S_U_";
inline constexpr std::string_view kBankPrefix = "BANK";
inline constexpr std::string_view kDuePrefix = "FPOS";
inline constexpr std::string_view kBookingPrefix = "BH_";

// Prefixes of the numbered and party books: "K3_", "M7_", "A005", "V012".
std::string box_prefix(int box);                     // REQUIRES: 1 <= box <= 5
std::string month_prefix(int month);                 // REQUIRES: 1 <= month <= 12
std::string agency_prefix(std::string_view code);    // "A" + code
std::string operator_prefix(std::string_view code);  // "V" + code

// The display name K_NAME of the book prefix + year ("BAR-KASSE 2026",
// "KASSE-3 2026", "MONATSKASSE 7/2026", "AGT-KASSE (005) 2026", a free
// book's own name); "" when prefix + year is not a book's name: an unknown
// prefix, a year that is not four digits, or a free name that
// free_book_name_ok() refuses.
std::string K_NAME(std::string_view prefix, std::string_view year);

// Whether a name typed for a free book ("Diverse Kassen", no year) may be
// one: 1-8 upper-case letters, digits or "_", and not the name of a table
// or index of the installation (system tables, work tables, the protected
// books with a year such as BAR_2026, A0052026, V0122026). Such names would
// open, reindex or pack another table as a cash book.
bool free_book_name_ok(std::string_view name);

// Opens the book prefix + year ("BAR_", "2026") shared in `area` under its
// own name as alias with its DATUM index current, creating it from the
// template KX when missing (never over a book another station created a
// moment earlier) and building a missing index. False, with the area empty
// and a message shown (the open-error message, or that the name or table
// is not a cash book), when it cannot be opened: callers stop before
// writing anything then.
bool KASSE_OP(core::Station& st, std::string_view prefix, std::string_view year, int area);
// Opens the existing book prefix + year shared in `area`, bare (no index:
// for a report that reads it in record order), without creating it and
// without a message: false when prefix + year is no book's name, the file
// does not exist, cannot be opened or is no cash book.
bool open_book_if_present(core::Station& st, std::string_view prefix, std::string_view year, int area);
// Removes the rows marked deleted: the book opened exclusively, a missing
// index built (and every ART upper-cased), packed under the file lock; then
// reopened shared as KASSE_OP does. True when it was packed; while another
// station has the book open the open-error message is shown and the marked
// rows stay. Afterwards the area holds the book when KASSE_OP could open it.
bool ENTF(core::Station& st, std::string_view prefix, std::string_view year, int area);
// Opens the book prefix + year exclusively in `area` with its index, for a
// step that removes rows (marks, then the pack under the same open).
// Missing: the book does not exist and `create_missing` is false; nothing
// opened, nothing shown. Refused: the open-error message was shown (another
// station has the book open) and the area is empty.
enum class ExclusiveOpen { Opened, Missing, Refused };
ExclusiveOpen open_book_exclusive(core::Station& st, std::string_view prefix, std::string_view year,
                                  int area, bool create_missing);
// Rebuilds the book's DATUM index and upper-cases every ART, both under the
// file lock; the book stays open shared in the area. False (message shown)
// when the book cannot be opened or the lock cannot be had.
bool KASSE_NTX(core::Station& st, std::string_view prefix, std::string_view year, int area);
// Selects work area 20 to 27 when given one of them; any other number
// leaves the current area selected.
void KASSE_SEL(core::Station& st, int area);

// Sums of a book's amount fields over the rows the area shows (its filter
// applies), never counting a row marked deleted: such a row is on its way
// out (a transfer's source waiting for the pack) and counted elsewhere.
struct BookSums {
  Money BETRAG, EINNAHME, AUSGABE, GUTSCHRIFT;
};
// The position of the area is kept.
BookSums book_sums(db::WorkArea& book);
// Account balance of an agency: BETRAG - EINNAHME - GUTSCHRIFT + AUSGABE;
// of an operator: BETRAG - AUSGABE - GUTSCHRIFT + EINNAHME. Positive is
// shown "[ SOLL ]", negative "[ HABEN ]".
Money agency_balance(const BookSums& s);
Money operator_balance(const BookSums& s);

// The account balance rule of an agency or operator account (the
// statement of the account books, the credit check, the settlements' account
// balance and the open items per party all read an account this way).
enum class AccountSide { Agency, Operator };
struct AccountRow {
  std::string_view CODE;
  double BETRAG = 0, EINNAHME = 0, AUSGABE = 0, GUTSCHRIFT = 0;  // as the fields hold them
};
// Adds one row to the sums of an account. With own-agency accounting the
// own agency's bookings on account "2050" are no receipts of an agency and
// those on "2100" no payments to an operator, so they leave those sums.
void add_account_row(BookSums& s, const AccountRow& r, AccountSide side, bool own_agency_accounting);
// Agency: BETRAG - EINNAHME - GUTSCHRIFT + AUSGABE; operator: BETRAG -
// AUSGABE - GUTSCHRIFT + EINNAHME.
Money account_balance(const BookSums& s, AccountSide side);
// "[ SOLL ]" when the party owes (positive), "[ HABEN ]" when it is owed
// (negative), "" for a zero balance.
std::string_view balance_label(Money balance);
// The sums of the account over the rows the area shows (its filter
// applies), marked rows left out, with the company's own-agency setting;
// the position of the area is kept.
BookSums account_sums(core::Station& st, db::WorkArea& book, AccountSide side);
// The sums account_sums() gives for the book prefix + year, read from its
// file as it lies (no index, nothing created). nullopt when prefix + year
// is no book's name, or the book does not exist, is in exclusive use
// elsewhere, cannot be read or is no cash book: the caller then opens it
// the usual way, which says why or creates it. Neither a work area, nor the
// index, nor a mapping: for runs over the books of every party.
std::optional<BookSums> read_account_sums(core::Station& st, std::string_view prefix, std::string_view year,
                                          AccountSide side);

// ---- Per-party reports ---------------------------------------------------------------
// The cost report of the accounting menu and the open items per agency and
// per operator of the settlement menu have one shape: a work table of the
// structure of the template KX with one row per party with a code, its
// amounts summed in memory and every row written once; a browse of it in a
// box at rows 8-21 with F7 for the column sums and F9 for the printout;
// and a printout of one line per party, with the sums so far at the foot
// and the head of every printer page and the sums at the end.

// One party of such a report: as its table holds it, and the report's
// amount columns.
struct PartyRow {
  std::string code, name, vat_flag;  // AGT_CODE / VER_CODE, AGENTUR / VERANST, AGT_MW / VER_MW
  Money limit;                       // AGT_LIM / VER_LIM
  Money amounts[4] = {};
};
// The parties with a code of the agency or operator table open in `party`,
// in the order it is set to.
std::vector<PartyRow> report_parties(db::WorkArea& party, AccountSide side);

// The work table of a report: `table` is its catalogue name ("TMPA_",
// "TMPB_"), `file` the station's file name of it (P_TMPA, P_TMPB).
struct PartyTable {
  std::string_view table;
  const std::string& file;
  int area = 0;
};
// Makes the work table afresh from the template KX, opens it exclusively
// in its area and writes one row per party: code, name, VAT flag, limit,
// and amounts[i] into the field amount_fields[i] (an empty name: not
// written). The table is left on its first row. nullptr after the
// open-error message when the template or the table cannot be opened.
db::WorkArea* write_party_table(core::Station& st, const PartyTable& t, AccountSide side,
                                std::span<const std::string_view> amount_fields,
                                const std::vector<PartyRow>& rows);

// The browse of a report's work table in the box at rows 8-21: the key
// help `keys` on row 23, F7 runs `totals`, F9 runs `print` and redraws.
struct PartyBrowse {
  std::string_view keys;
  std::span<const core::BrowseCol> columns;
  std::function<void()> totals, print;
};
void browse_party_table(core::Station& st, int area, const PartyBrowse& b);

// F7 of a report: one line per entry in a box at rows 13-18, columns
// 9-39, the label followed by the amount ("99,999,999.99"); an entry
// without a label is a rule. Until a key is pressed.
struct TotalsLine {
  std::string_view label;
  Money amount;
};
void party_totals_box(core::Station& st, std::span<const TotalsLine> lines);

// F9 of a report: destination (default the printer), letterhead (default
// the user's setting) and copies in a box, Esc cancelling; then the
// printout `name` runs through the dispatcher with `report`, and the work
// table in `area` is selected again on its row.
void print_party_report(core::Station& st, std::string_view name, int area,
                        std::function<void(print::PrintJob&, core::OutputRequest&)> report);

// The printout of a report's work table.
struct PartyPrintout {
  std::string_view mail_subject;
  std::string title;        // four rows down, today's date at column 59, a rule of its length below
  std::string lead;         // right below the rule, when not empty
  std::string range;        // two rows down after the company name, when not empty
  std::string heading;      // three rows down
  std::string heading_rule;  // below it (empty: dashes of the heading's length)
  int cells = 4;            // amounts per party line, at columns 29, 40, 51 and 62 ("9999999.99")
  int first_summed = 0;     // the cells from this one on are summed
  int rule = 72;            // dashes above the subtotals and the sums
  int label_width = 27;     // "ZWISCHENSUMME:" and "SUMME:" right-aligned in this many columns
  std::vector<int> sum_columns;  // one per summed cell
  std::string_view sum_picture;
};
// One party line: code, name and the cells, as read from the work table.
struct PartyPrintLine {
  std::string code, name;
  double cells[4] = {};
};
// Prints the rows of the work table in `area` in their order, each turned
// into a line by `line_of`. Letterhead when asked (KD of `req`) or when the output
// is not the printer; pitch 10 and margin 4 on paper; a printer page is
// full after a line past row 57; the closing page is ejected only past
// row 52; the mail step with `mail_subject` first, the fax step last.
void print_party_lines(core::Station& st, print::PrintJob& job, core::OutputRequest& req, int area,
                       const PartyPrintout& p,
                       const std::function<void(db::WorkArea&, PartyPrintLine&)>& line_of);

// ---- Chart of accounts and information boxes -------------------------------------------

// The account chooser of the cash-row entry forms, right after the account
// input: a code that is not in the chart becomes the next greater account
// (code and text); a code above the last account is kept as typed and the
// user is told so. Then a small list of the accounts: Enter takes the
// highlighted one (X_ART gets the text followed by 25 blanks), Esc keeps
// the form values. Expects BH_CODES open in area::kAccounts; the caller's work area
// is selected again afterwards. Returns false (callers ignore it).
bool CA_KONT(core::Station& st, std::string& X_CODE, std::string& X_ART);

// Settlement information of the row `recno` of the selected book, in a box
// until a key is pressed.
void A_INFO(core::Station& st, std::uint32_t recno);
// Invoice information of a booking: the passenger's name from the passenger
// list (area::kPassengerList) and the invoice of the working year (area::kInvoices), with the
// payment type of the caller's current row; "Keine Info gefunden !" when
// either is missing. The caller's work area is selected again; the
// passenger list and the invoice table stay open.
void K_INFO(core::Station& st, double bch_nr);

// The accounting menu (main-menu entry BH) and the chart-of-accounts screen.
void BH(core::Station& st);
void BH_CX(core::Station& st);

// ---- Payment types and cash-book rows ----------------------------------------------

// Payment types 1-8 in menu order: Bar, Scheck, Ueberweisung, Abbuchung,
// Bankkarte, Kreditkarte, PayPal, Gutschrift.
inline constexpr int kPaymentTypes = 8;
inline constexpr int kCashPayment = 1;
// The stored text of payment type n ("BAR" .. "GUTSCHRIFT"); "" outside 1-8.
std::string_view payment_type_text(int n);
// The day cash book a payment of type n is posted to: BAR_ (area::kCash) for
// cash, S_U_ (area::kCheques) for every other type.
std::string_view payment_book_prefix(int n);
int payment_book_area(int n);

// A bank-card or credit-card number as it may be stored: every digit but
// the last four replaced by "*", everything else (blanks, dashes) kept. A
// number already masked comes back unchanged.
std::string mask_card_number(std::string_view number);

// One cash-book row as form variables: "X_" + the field name of the row,
// except X_KRED_K, X_KRED_KNR, X_KRED_KG for KREDIT_K, KREDIT_KNR,
// KREDIT_KG. A new row is blank: texts padded to their field's width (so a
// form edits the whole field), numbers 0, dates empty.
struct BookRow {
  BookRow() { clear(); }
  // Blank again.
  void clear();
  // Every text padded (or cut) to its field's width, for a form.
  void pad();
  void describe(core::VarList& v);

  text::Date X_DATUM;
  std::string X_CODE, X_ART;
  double X_ABR_A_NR = 0;
  text::Date X_ABR_A_DAT;
  double X_ABR_V_NR = 0;
  text::Date X_ABR_V_DAT;
  std::string X_ZAHL_ART;
  text::Date X_ZAHL_DAT;
  double X_BETRAG = 0, X_EINNAHME = 0, X_AUSGABE = 0, X_GUTSCHRIFT = 0;
  std::string X_NOTIZ, X_BELEG_NR, X_SCHECK_NR, X_BANK, X_BLZ, X_KONTO_NR;
  std::string X_KRED_K, X_KRED_KNR, X_KRED_KG, X_BANK_K, X_BANK_KNR, X_BANK_KG;
  double X_MWST_S = 0, X_MWST_1 = 0;
  std::string X_BEZ, X_BEMERKUNG, X_BEARBEITER, X_AGT_CODE;
  double X_AGT_PROV = 0, X_AGT_MWST = 0;
  std::string X_VER_CODE;
  double X_VER_PROV = 0, X_VER_MWST = 0, X_BCH_NR = 0, X_RECH_NR = 0;
  std::string X_WAEHRUNG, X_DI_VER, X_DI_AGT, X_DI_KND;
};

// The variables of a payment: the row and the chosen payment type.
struct PaymentVars : BookRow {
  int X_ZA_MENU = 0;  // 1-8
};

// Payment-type menu: always starts on "Bar" and cannot be left with Esc.
// Sets X_ZA_MENU and X_ZAHL_ART; for cheques, transfers and direct debits
// (2, 3, 4) of an agency (X_AGT_CODE filled, variant other than "A") the
// agency's bank, account number and sort code.
void ZA(core::Station& st, PaymentVars& x);
// Payment detail panel for the type in X_ZA_MENU: edits receipt, cheque,
// card, bank and note fields in place; Esc ends it, what was typed stays.
void ZA_MENUX(core::Station& st, PaymentVars& x);

// Kind of entry of a book row: 1 receipt (EINNAHME), 2 payment (AUSGABE),
// 3 credit (GUTSCHRIFT), 4 debit item (BETRAG); 0 after Esc. `X_MENU` is
// the accounting menu entry that opened the book: below 5 the simple books
// (receipt and payment only), 5 and 6 the party accounts (all four),
// others the first three.
int ZV(core::Station& st, int X_MENU);
// Transfer target of a due item: 1 cash, 2 cheque, 3 transfer book; 0
// after Esc.
int UB(core::Station& st);

// Copies the current row of the selected book into `x` (X_BEARBEITER: the
// logged-in user).
void UEBERNAHME(core::Station& st, BookRow& x);
// Appends `x` as a row to the book in the selected work area, under the
// book's file lock, with BEARBEITER the logged-in user and the card numbers
// masked. X_MWST_1 is first computed from the receipt, else from the
// payment; with neither it keeps its value (rows of one flow carry the VAT
// amount computed last). Nothing when X_DATUM or X_CODE is empty. False
// when nothing was written: no date or account, or the book could not be
// locked (another station packing or closing it); nothing half written
// then. The caller clears its browse filter so the new row shows.
bool KASSE_REP(core::Station& st, BookRow& x);
// Appends `x` as it is (card numbers masked, BEARBEITER the logged-in
// user) to `book`: the write step of a posting that locks its books first.
// REQUIRES: this station holds the book's file lock.
void append_row(core::Station& st, db::WorkArea& book, const BookRow& x);
// The same row as a posting's append to `book` (journal.h), for postings
// over several tables. REQUIRES: the batch holds the book's file lock.
db::Draft& plan_row(core::Station& st, db::Intent& in, db::WorkArea& book, const BookRow& x);

// F7 totals of the selected book over the rows its filter shows:
// receipts, payments and their balance, or for the due-items book
// (X_MENU 10) the total of BETRAG; until a key is pressed.
void BH_SUMX(core::Station& st, int X_MENU);

// Travel-date window of the settlement and open-item lists and the cost
// report: true when either window date is empty; otherwise the line's travel
// date is the outbound date, or the return date when the outbound is later
// or empty; a line without either date is outside; else true when from <=
// travel date <= to.
bool GEFX(text::Date outbound, text::Date return_date, text::Date from, text::Date to);

// The window X_DAT_VON..X_DAT_BIS with the flag GEF, for callers that ask
// per line and read the answer afterwards.
struct TravelWindow {
  text::Date X_DAT_VON, X_DAT_BIS;
  bool GEF = false;
  // Sets GEF for the line with these dates and returns it.
  bool GEFX(text::Date outbound, text::Date return_date) {
    GEF = cashbooks::GEFX(outbound, return_date, X_DAT_VON, X_DAT_BIS);
    return GEF;
  }
};

// Company setting: the account code of the invoice payment's cash-book
// rows; the invoice payment writes them, the invoice deletion and the
// account books find them by it.
inline constexpr core::TextSetting kInvoicePaymentCode{"invoice payment account code", "RECH"};

// "Bch.-Kasse" of the reorganisation, also the accounting menu's
// "Buchungskasse" with "J": the "K" and "V" rows of the booking cash book
// BH_<year> rebuilt from the passenger list, one pair per booking,
// replacing the old ones in one step. False when a table could not be
// opened or the list not locked.
bool BCH_K_REORG(core::Station& st);

}  // namespace pelora::cashbooks
