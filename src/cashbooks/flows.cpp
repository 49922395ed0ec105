// The flows of the book keys that move money: cash paid into the bank,
// cheques and transfers reaching the bank, a due item paid, a row moved to
// another year, and the year and month closes with their carry-forward
// rows.

#include <cmath>
#include <string>

#include "cashbooks/book_screen.h"
#include "cashbooks/settings.h"
#include "cashbooks/transfers.h"
#include "core/areas.h"
#include "core/batch.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/screens.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"

namespace pelora::cashbooks {
namespace {

using ui::Browse;

constexpr core::Text3 kToBank{"Uebertrag an die Kasse 'BANK' (J/N) ?"};
constexpr core::Text3 kToBankAndOperator{"Uebertrag an die Kasse 'BANK' & 'VER-Kasse' (J/N) ?"};
constexpr core::Text3 kToBankAndAgency{"Uebertrag an die Kasse 'BANK' & 'AGT-Kasse' (J/N) ?"};
constexpr core::Text3 kPaidIntoBank{"An die Kasse 'BANK' uebertragen ! Bitte eine Taste druecken !"};
constexpr core::Text3 kMovedToBank{"An die Kasse 'BANK' uebertragen und hier entfernt !"};
constexpr core::Text3 kMovedToBankAndOperator{"An die Kasse 'BANK' & 'VER-Kasse' uebertragen und hier entfernt !"};
constexpr core::Text3 kMovedToBankAndAgency{"An die Kasse 'BANK' & 'AGT-Kasse' uebertragen und hier entfernt !"};
constexpr core::Text3 kMovedToCash{"An die Kasse 'BAR' uebertragen und hier entfernt !"};
constexpr core::Text3 kMovedToCheques{"An die Kasse 'SCHECK/UEBERW.' uebertragen und hier entfernt !"};
constexpr core::Text3 kMoveQuestion{"Uebertrag (J/N) ?"};
constexpr core::Text3 kMoved{"Uebertragen und hier entfernt !"};
constexpr core::Text3 kYearCloseQuestion{"Kasse abschliessen und uebertragen auf naechstes Jahr (J/N) ?"};
constexpr core::Text3 kMonthCloseQuestion{"Monatskasse abschliessen und uebertragen auf naechsten Monat (J/N) ?"};
constexpr core::Text3 kWorkDate{"Bearbeitungsdatum :"};
constexpr core::Text3 kCashYear{"Kasse :"};
// A target row that could not be written: nothing was moved.
constexpr core::Text3 kNotMoved{"Uebertrag nicht moeglich, nichts gebucht ! Bitte eine Taste druecken !"};

constexpr std::string_view kCarryText = "UEBERTRAG VON ";
// The work area of the book a close writes into, beside the closed one.
constexpr std::string_view kClosingText = "KASSENABSCHLUSS";

std::string padded(std::string_view s, std::size_t width) { return text::padr(s, static_cast<int>(width)); }

// A question's answer as a year, `proposed` after Esc or nonsense.
int ask_year(core::Station& st, int proposed) {
  const expr::Value v = core::FRAGE(st, st.say(kCashYear), expr::Value(static_cast<double>(proposed)), "9999");
  return v.is_number() && v.number() >= 1000 ? static_cast<int>(v.number()) : proposed;
}

text::Date ask_date(core::Station& st) {
  const expr::Value v = core::FRAGE(st, st.say(kWorkDate), expr::Value(st.today()), "");
  return v.is_date() && !v.date().empty() ? v.date() : st.today();
}

std::string number_text(double n) { return std::to_string(static_cast<long long>(std::llround(n))); }

// The result of a transfer told to the user; the book is then purged of
// the moved row (when it can be had alone) and the browse built again.
int finish_move(BookScreen& s, TransferResult r, std::string_view done, std::uint32_t recno) {
  core::Station& st = s.st;
  if (r == TransferResult::Refused) core::WARN(st, st.say(kNotMoved));
  if (r != TransferResult::Done) return Browse::kRefresh;
  // When the purge cannot get the book, the row stays marked: it counts
  // nowhere next to its copy until a later purge takes it.
  ENTF(st, s.book.KASSE, s.book.X_JAHR, s.book.area);
  core::WARN(st, done);
  return s.reopen_at(recno);
}

TransferPlan move_plan(BookScreen& s) {
  TransferPlan p;
  p.book_area = s.book.area;
  p.book = {s.book.KASSE, s.book.X_JAHR};
  p.source_recno = s.area().recno();
  return p;
}

// The copy of the current row (UEBERNAHME) dated `date`.
BookRow copy_of_current(BookScreen& s) {
  BookRow x;
  s.st.areas.select(s.book.area);
  UEBERNAHME(s.st, x);
  return x;
}

}  // namespace

std::string cash_to_bank_code(core::Station& st, bool bank_side) {
  if (st.settings.get(kOwnAgencyAccounting)) return bank_side ? "0850" : "0800";
  if (st.settings.get(kLedgerCodes)) return "1360";
  return bank_side ? "VON BANK" : "AN BANK";
}

std::string transfer_suffixes(const BookRow& x) {
  std::string s;
  if (x.X_RECH_NR != 0) s += " /RECH-NR:" + number_text(x.X_RECH_NR);
  if (x.X_ABR_A_NR != 0) s += " /AGT-ABR-NR:" + number_text(x.X_ABR_A_NR);
  return s;
}

int cash_to_bank(BookScreen& s) {
  core::Station& st = s.st;
  if (!core::ask_yes_no(st, st.say(kToBank))) return Browse::kRefresh;
  db::WorkArea& a = s.area();
  BookRow x;
  if (!a.eof()) {
    x.X_AGT_CODE = std::string(a.get(core::kx::AGT_CODE));
    x.X_ABR_A_NR = a.get(core::kx::ABR_A_NR);
    x.X_ABR_A_DAT = a.get(core::kx::ABR_A_DAT);
    x.X_VER_CODE = std::string(a.get(core::kx::VER_CODE));
    x.X_ABR_V_NR = a.get(core::kx::ABR_V_NR);
    x.X_ABR_V_DAT = a.get(core::kx::ABR_V_DAT);
    x.X_BCH_NR = a.get(core::kx::BCH_NR);
    x.X_RECH_NR = a.get(core::kx::RECH_NR);
  }
  double amount = 0;
  std::string currency = padded("", x.X_WAEHRUNG.size());
  std::string receipt = std::string(12, ' ');
  text::Date date = st.today();
  {
    core::ScreenGuard guard(st, 14, 4, 19, 40);
    core::FARBE(st, core::Colour::ListBox);
    const console::Attr attr = st.console.colours().standard();
    st.console.box(14, 4, 19, 40, console::Line::single, attr, true);
    static constexpr core::FormLabel kLabels[] = {{15, 5, " Einzahlung .......:"},
                                                  {16, 5, " Waehrung..........:"},
                                                  {17, 5, " Bearbeitungsdatum :"},
                                                  {18, 5, " Belegnummer ......:"}};
    // The width of the amount fields: seven integer digits.
    static constexpr core::FormItem kItems[] = {{15, 26, "AMOUNT", "9999999.99"}, {16, 26, "CURRENCY", "@!"},
                                                {17, 26, "DATE"}, {18, 26, "RECEIPT", "@!"}};
    ui::Form f(st.console);
    core::say_labels(f, kLabels);
    core::add_fields(f, core::VarList()("AMOUNT", amount)("CURRENCY", currency)("DATE", date)("RECEIPT", receipt),
                     kItems);
    if (f.read().escaped) return Browse::kRefresh;
  }
  if (amount == 0 || date.empty()) return Browse::kRefresh;
  x.X_DATUM = date;
  x.X_WAEHRUNG = currency;
  x.X_BELEG_NR = padded(receipt, x.X_BELEG_NR.size());
  const std::string suffixes = transfer_suffixes(x);
  BookRow bank = x, cash = x;
  bank.X_CODE = cash_to_bank_code(st, true);
  bank.X_ART = "EINZAHLUNG AUS BAR-KASSE" + suffixes;
  bank.X_EINNAHME = amount;
  cash.X_CODE = cash_to_bank_code(st, false);
  cash.X_ART = "AUSZAHLUNG AN BANK" + suffixes;
  cash.X_AUSGABE = amount;
  // Both rows land in the same year unless the user says otherwise twice.
  const int bank_year = ask_year(st, date.year());
  const int cash_year = ask_year(st, bank_year);
  TransferPlan p;
  // The open cash book may be a target: it is written through its area.
  p.book_area = s.book.area;
  p.book = {s.book.KASSE, s.book.X_JAHR};
  p.targets.push_back({{std::string(kBankPrefix), std::to_string(bank_year)}, bank});
  p.targets.push_back({{std::string(kCashPrefix), std::to_string(cash_year)}, cash});
  const std::uint32_t recno = a.recno();
  const TransferResult r = post_transfer(st, p);
  if (r == TransferResult::Refused) core::WARN(st, st.say(kNotMoved));
  if (r != TransferResult::Done) return Browse::kRefresh;
  core::WARN(st, st.say(kPaidIntoBank));
  s.X_FILTER.clear();
  return s.reopen_at(recno);
}

int cheques_to_bank(BookScreen& s) {
  core::Station& st = s.st;
  db::WorkArea& a = s.area();
  if (a.eof()) return Browse::kContinue;
  const bool di_ver = text::alltrim(a.get(core::kx::DI_VER)) == "J";
  const bool di_agt = !di_ver && text::alltrim(a.get(core::kx::DI_AGT)) == "J";
  if (!core::ask_yes_no(st, st.say(di_ver ? kToBankAndOperator : di_agt ? kToBankAndAgency : kToBank)))
    return Browse::kRefresh;
  TransferPlan p = move_plan(s);
  BookRow x = copy_of_current(s);
  x.X_DATUM = ask_date(st);
  const std::string year = std::to_string(ask_year(st, x.X_DATUM.year()));
  const BookId bank{std::string(kBankPrefix), year};
  std::string_view done = st.say(kMovedToBank);
  if (di_ver) {
    BookRow b = x, party = x;
    b.X_EINNAHME = x.X_GUTSCHRIFT;
    party.X_EINNAHME = 0;
    p.targets.push_back({bank, b});
    p.targets.push_back({{operator_prefix(text::alltrim(x.X_VER_CODE)), year}, party});
    done = st.say(kMovedToBankAndOperator);
  } else if (di_agt) {
    // Kept as the books have always had it: the credit stays on the bank
    // row beside its payment.
    BookRow b = x, party = x;
    b.X_AUSGABE = x.X_GUTSCHRIFT;
    party.X_AUSGABE = 0;
    p.targets.push_back({bank, b});
    p.targets.push_back({{agency_prefix(text::alltrim(x.X_AGT_CODE)), year}, party});
    done = st.say(kMovedToBankAndAgency);
  } else {
    p.targets.push_back({bank, x});
  }
  return finish_move(s, post_transfer(st, p), done, p.source_recno);
}

int pay_due_item(BookScreen& s) {
  core::Station& st = s.st;
  db::WorkArea& a = s.area();
  if (a.eof()) return Browse::kContinue;
  const int target = UB(st);
  if (target == 0) return Browse::kRefresh;
  TransferPlan p = move_plan(s);
  BookRow x = copy_of_current(s);
  x.X_DATUM = ask_date(st);
  x.X_AUSGABE = x.X_BETRAG;
  static constexpr std::string_view kTypes[] = {"BAR", "SCHECK", "UEBERWEISUNG"};
  x.X_ZAHL_ART = padded(kTypes[target - 1], x.X_ZAHL_ART.size());
  const std::string_view prefix = target == 1 ? kCashPrefix : kChequePrefix;
  p.targets.push_back({{std::string(prefix), s.book.X_JAHR}, x});
  return finish_move(s, post_transfer(st, p), st.say(target == 1 ? kMovedToCash : kMovedToCheques),
                     p.source_recno);
}

int move_to_year(BookScreen& s) {
  core::Station& st = s.st;
  db::WorkArea& a = s.area();
  if (a.eof()) return Browse::kContinue;
  if (!core::ask_yes_no(st, st.say(kMoveQuestion))) return Browse::kRefresh;
  TransferPlan p = move_plan(s);
  BookRow x = copy_of_current(s);
  x.X_DATUM = ask_date(st);
  const std::string year = std::to_string(ask_year(st, x.X_DATUM.year()));
  // The working year's own book: the row moves within it to its new date.
  p.targets.push_back({{s.book.KASSE, year}, x});
  return finish_move(s, post_transfer(st, p), st.say(kMoved), p.source_recno);
}

// ---- Closes ---------------------------------------------------------------------------

bool write_carry_forward(core::Station& st, const BookId& target, int area, std::string_view text,
                         const BookSums& amounts) {
  const int selected = st.areas.selected();
  if (!KASSE_OP(st, target.prefix, target.year, area)) {
    st.areas.select(selected);
    return false;
  }
  db::WorkArea& b = st.areas.area(area);
  // Under the book's lock the row is found or appended: two stations
  // closing at once end with one row, the later amounts in it. The close
  // writes this one record and nothing else, which its commit writes whole:
  // it needs no posting journal.
  core::Batch batch(st);
  batch.lock_file(b).write([&] {
    const std::uint32_t found = carry_forward_row(b);
    if (found != 0) {
      b.go_to(found);
    } else if (!b.append_blank()) {
      throw db::DbError("append refused under this station's file lock: " + b.alias());
    }
    b.set(core::kx::DATUM, text::Date());
    b.set(core::kx::ART, text);
    b.set(core::kx::BETRAG, amounts.BETRAG.stored());
    b.set(core::kx::EINNAHME, amounts.EINNAHME.stored());
    b.set(core::kx::AUSGABE, amounts.AUSGABE.stored());
    b.set(core::kx::GUTSCHRIFT, amounts.GUTSCHRIFT.stored());
    b.set(core::kx::BEARBEITER, st.g.P_BENUTZER);
    b.commit();
  });
  const bool saved = batch.run(db::WaitPolicy::retries(50, 100)) == core::BatchResult::Saved;
  st.areas.close(area);
  st.areas.select(selected);
  return saved;
}

std::uint32_t carry_forward_row(db::WorkArea& b) {
  // Only a row a close wrote: empty date, its text beginning so. A row a
  // user typed with "UEBERTRAG" in its text is never taken for it.
  const db::FieldRef datum = b.field(core::kx::DATUM), art = b.field(core::kx::ART);
  const bool by_date = b.order() != 0;
  for (b.go_top(); !b.eof(); b.skip()) {
    // The index on DATUM puts the undated rows first.
    if (!b.date(datum).empty()) {
      if (by_date) break;
      continue;
    }
    if (!b.deleted() && b.text(art).starts_with(kCarryText)) return b.recno();
  }
  return 0;
}

std::string year_close_text(const OpenBook& book) {
  std::string t(kCarryText);
  const std::string code(text::alltrim(book.party_code));
  switch (book.X_MENU) {
    case 5: t += "AGT-KASSE (" + code + ") "; break;
    case 6: t += "VER-KASSE (" + code + ") "; break;
    case 7: t += "BARKASSE "; break;
    case 8: t += "SCHECK/UEBERWEISUNG "; break;
    case 9: t += "BANK "; break;
    default: t += "FPOS "; break;
  }
  return t + book.X_JAHR;
}

bool year_close(core::Station& st, const OpenBook& book, int target_area) {
  db::WorkArea& a = st.areas.area(book.area);
  a.clear_filter();
  const BookSums s = book_sums(a);
  BookSums carry;
  if (book.X_MENU == 5 || book.X_MENU == 6) carry = s;
  else carry.EINNAHME = s.EINNAHME - s.AUSGABE;
  const int year = std::stoi(book.X_JAHR);
  return write_carry_forward(st, {book.KASSE, std::to_string(year + 1)}, target_area, year_close_text(book), carry);
}

BookId next_month_book(const OpenBook& book) {
  const std::string prefix(text::alltrim(book.KASSE));
  const int month = std::stoi(prefix.substr(1, prefix.size() - 2));
  const int year = std::stoi(book.X_JAHR);
  return month == 12 ? BookId{month_prefix(1), std::to_string(year + 1)}
                     : BookId{month_prefix(month + 1), std::to_string(year)};
}

bool month_close(core::Station& st, const OpenBook& book, int target_area) {
  db::WorkArea& a = st.areas.area(book.area);
  a.clear_filter();
  Money in, out;
  const db::FieldRef art = a.field(core::kx::ART), ein = a.field(core::kx::EINNAHME), aus = a.field(core::kx::AUSGABE);
  a.for_each([&] {
    if (!a.deleted() && a.text(art).find(kClosingText) == std::string_view::npos) {
      in += Money::units(a.num(ein));
      out += Money::units(a.num(aus));
    }
    return true;
  });
  const std::string prefix(text::alltrim(book.KASSE));
  const int month = std::stoi(prefix.substr(1, prefix.size() - 2));
  BookSums carry;
  carry.EINNAHME = in - out;
  const std::string t = std::string(kCarryText) + std::string(core::MONAT(month)) + " " + book.X_JAHR;
  return write_carry_forward(st, next_month_book(book), target_area, t, carry);
}

int close_year(BookScreen& s) {
  core::Station& st = s.st;
  const int month = st.today().month();
  if (month != 1 && month != 12) return Browse::kContinue;
  if (!core::ask_yes_no(st, st.say(kYearCloseQuestion))) return Browse::kRefresh;
  const std::uint32_t recno = s.area().recno();
  s.X_FILTER.clear();
  // The next year's book opens beside the closed one.
  if (!year_close(st, s.book, core::area::kClosingBook)) core::WARN(st, st.say(kNotMoved));
  return s.reopen_at(recno);
}

int close_month(BookScreen& s) {
  core::Station& st = s.st;
  if (!core::ask_yes_no(st, st.say(kMonthCloseQuestion))) return Browse::kRefresh;
  const std::uint32_t recno = s.area().recno();
  s.X_FILTER.clear();
  if (!month_close(st, s.book, core::area::kClosingBook)) core::WARN(st, st.say(kNotMoved));
  return s.reopen_at(recno);
}

}  // namespace pelora::cashbooks
