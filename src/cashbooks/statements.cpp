// The account of an agency or operator read as one balance: the rule, the
// statement box of the account books (Ctrl+F7) and the same statement
// printed under the account-book printout.

#include <string>
#include <vector>

#include "cashbooks/book_read.h"
#include "cashbooks/book_screen.h"
#include "cashbooks/settings.h"
#include "core/screens.h"
#include "core/core.h"
#include "core/report_frame.h"
#include "platform/db/field_codec.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {
namespace {

// The code of the own agency's bookings that are not the agency's
// receipts, and of those that are not payments to an operator.
constexpr std::string_view kOwnAgencyReceipts = "2050";
constexpr std::string_view kOwnAgencyPayments = "2100";

// The labels of a statement: the box and the printout differ in their
// blanks, and the agency and operator sides in the order of receipts and
// payments.
struct StatementLines {
  const char* betrag;
  const char* second;  // what the party paid: receipts (agency) or payments (operator)
  const char* credits;
  const char* fourth;  // the other way round
};
constexpr StatementLines kBoxAgency{"    Bisherige Abrechnungsbetraege (BETRAG):", "  - Geleistete Zahlungen ......(EINNAHME) :",
                                    "  - Gutschriften ............(GUTSCHRIFT) :", "  + Auszahlungen ...............(AUSGABE) :"};
constexpr StatementLines kBoxOperator{"    Bisherige Abrechnungsbetraege (BETRAG):", "  - Geleistete Zahlungen .......(AUSGABE) :",
                                      "  - Gutschriften ............(GUTSCHRIFT) :", "  + Einzahlungen ..............(EINNAHME) :"};
constexpr StatementLines kPrintAgency{"   Bisherige Abrechnungsbetraege(BETRAG) :", " - Geleistete Zahlungen ......(EINNAHME) :",
                                      " - Gutschriften ............(GUTSCHRIFT) :", " + Auszahlungen ...............(AUSGABE) :"};
constexpr StatementLines kPrintOperator{"   Bisherige Abrechnungsbetraege (BETRAG):", " - Geleistete Zahlungen .......(AUSGABE) :",
                                        " - Gutschriften ............(GUTSCHRIFT) :", " + Einzahlungen ..............(EINNAHME) :"};

constexpr std::string_view kValuePicture = "9,999,999.99";

struct StatementValues {
  Money betrag, second, credits, fourth, balance;
};

StatementValues values_of(const BookSums& s, AccountSide side) {
  const bool agency = side == AccountSide::Agency;
  return {s.BETRAG, agency ? s.EINNAHME : s.AUSGABE, s.GUTSCHRIFT, agency ? s.AUSGABE : s.EINNAHME,
          account_balance(s, side)};
}

// The statement box; waits for a key. Returns the balance.
Money statement_box(core::Station& st, db::WorkArea& book, AccountSide side) {
  const StatementValues v = values_of(account_sums(st, book, side), side);
  const StatementLines& l = side == AccountSide::Agency ? kBoxAgency : kBoxOperator;
  constexpr int text_col = 11, value_col = 54;
  core::BoxLayout b{.top = 11, .left = 10, .bottom = 19, .right = 68};
  const std::string rule(static_cast<std::size_t>(b.right - b.left - 1), '-');
  auto line = [&](int row, std::string_view label, Money value) {
    b.add(row, text_col, std::string(label));
    b.amount(row, value_col, value.stored(), kValuePicture);
  };
  line(b.top + 1, l.betrag, v.betrag);
  b.add(b.top + 2, text_col, rule);
  line(b.top + 3, l.second, v.second);
  line(b.top + 4, l.credits, v.credits);
  line(b.top + 5, l.fourth, v.fourth);
  b.add(b.top + 6, text_col, rule);
  line(b.top + 7, "  = Saldo ............................... :", abs(v.balance));
  if (v.balance.negative()) b.add(b.top + 7, 43, "[ HABEN ]");
  else if (v.balance.positive()) b.add(b.top + 7, 44, "[ SOLL ]");
  // A sum too large for the picture widens the box rather than showing stars.
  core::fit_box(b);
  core::ScreenGuard guard(st, b.top, b.left, b.bottom, b.right);
  core::FARBE(st, core::Colour::Message);
  core::paint_box(st.console, b, st.console.colours().standard());
  st.console.wait_key();
  return v.balance;
}

// The printed statement from two rows below the job's row on.
Money statement_print(core::Station& st, db::WorkArea& book, print::PrintJob& job, AccountSide side) {
  const StatementValues v = values_of(account_sums(st, book, side), side);
  const bool agency = side == AccountSide::Agency;
  const StatementLines& l = agency ? kPrintAgency : kPrintOperator;
  constexpr int value_col = 42;
  const std::string rule(54, '-');
  const core::ColumnTable rows({{.col = 0}, {.col = value_col, .picture = kValuePicture, .money = true}});
  auto line = [&](std::string_view label, Money value) {
    rows.print(job, job.row() + 1, {std::string(label), value.stored()});
  };
  job.at(job.row() + 2, 0, rule);
  line(l.betrag, v.betrag);
  job.at(job.row() + 1, 0, rule);
  line(l.second, v.second);
  line(l.credits, v.credits);
  line(l.fourth, v.fourth);
  job.at(job.row() + 1, 0, rule);
  const char* saldo = v.balance.negative()   ? " = Saldo ......................[ HABEN ] :"
                      : v.balance.positive() ? " = Saldo .......................[ SOLL ] :"
                      : agency         ? " = Saldo ............................... :"
                                       : " = Saldo  .............................. :";
  line(saldo, abs(v.balance));
  job.at(job.row() + 1, 0, rule);
  return v.balance;
}

}  // namespace

void add_account_row(BookSums& s, const AccountRow& r, AccountSide side, bool own_agency_accounting) {
  const std::string_view code = text::alltrim(r.CODE);
  s.BETRAG += Money::units(r.BETRAG);
  s.GUTSCHRIFT += Money::units(r.GUTSCHRIFT);
  const bool agency = side == AccountSide::Agency;
  if (!(own_agency_accounting && agency && code == kOwnAgencyReceipts)) s.EINNAHME += Money::units(r.EINNAHME);
  if (!(own_agency_accounting && !agency && code == kOwnAgencyPayments)) s.AUSGABE += Money::units(r.AUSGABE);
}

Money account_balance(const BookSums& s, AccountSide side) {
  return side == AccountSide::Agency ? agency_balance(s) : operator_balance(s);
}

std::string_view balance_label(Money balance) {
  const Money b = balance.rounded_cents();
  return b.positive() ? "[ SOLL ]" : b.negative() ? "[ HABEN ]" : "";
}

namespace {

// The sums over the rows of a book of these fields that `each` hands over,
// read straight from the record bytes: the open items per party read a
// thousand books in one run, and positioning on every row costs more than
// the sums.
template <class Each>
BookSums sums_over(core::Station& st, const std::vector<db::FieldDesc>& fields, std::string_view table,
                   AccountSide side, Each&& each) {
  BookSums s;
  const bool own = st.settings.get(kOwnAgencyAccounting);
  auto field = [&](std::string_view name) {
    for (const db::FieldDesc& d : fields)
      if (d.name == name) return std::pair{d.offset, static_cast<std::size_t>(d.width)};
    throw db::DbError(std::string(table) + ": no field " + std::string(name));
  };
  const auto code = field("CODE"), betrag = field("BETRAG"), einnahme = field("EINNAHME"), ausgabe = field("AUSGABE"),
             gutschrift = field("GUTSCHRIFT");
  auto num = [](const char* r, std::pair<int, std::size_t> f) {
    return db::parse_number(std::string_view(r + f.first, f.second));
  };
  each([&](const char* r) {
    if (r[0] != '*')
      add_account_row(s, {std::string_view(r + code.first, code.second), num(r, betrag), num(r, einnahme),
                          num(r, ausgabe), num(r, gutschrift)},
                      side, own);
  });
  return s;
}

}  // namespace

BookSums account_sums(core::Station& st, db::WorkArea& book, AccountSide side) {
  return sums_over(st, book.fields(), book.alias(), side, [&](const auto& add) {
    book.scan([&](const char* r, std::uint32_t) {
      add(r);
      return true;
    });
  });
}

BookSums account_sums(core::Station& st, const db::TableRead& book, std::string_view name, AccountSide side) {
  return sums_over(st, book.fields(), name, side, [&](const auto& add) {
    for (std::uint32_t i = 1; i <= book.count(); ++i) add(book.record(i));
  });
}

Money ABRA_KX(core::Station& st, db::WorkArea& book) { return statement_box(st, book, AccountSide::Agency); }
Money ABRV_KX(core::Station& st, db::WorkArea& book) { return statement_box(st, book, AccountSide::Operator); }
Money ABRA_KXD(core::Station& st, db::WorkArea& book, print::PrintJob& job) {
  return statement_print(st, book, job, AccountSide::Agency);
}
Money ABRV_KXD(core::Station& st, db::WorkArea& book, print::PrintJob& job) {
  return statement_print(st, book, job, AccountSide::Operator);
}

}  // namespace pelora::cashbooks
