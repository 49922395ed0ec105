// The account balance rule and the statement box, the transfers between
// books (also killed half way), and the year and month closes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "book_screen_fixture.h"
#include "cashbooks/settings.h"
#include "cashbooks/transfers.h"
#include "core/batch.h"
#include "core/tables.h"
#include "platform/db/scoped_lock.h"
#include "platform/sys/files.h"
#include "platform/text/hex.h"
#include "../support/kill_points.h"
#include "../support/processes.h"

namespace pelora::cashbooks {
namespace {

using testing::day;
using testing::kAll;
using testing::ScreenTest;
using Rows = std::vector<std::string>;

// ---- The balance rule ----------------------------------------------------------------

TEST(AccountBalance, AgencyAndOperatorSidesWithTheOwnAgencyExclusions) {
  struct Case {
    const char* what;
    AccountSide side;
    bool own;
    std::vector<AccountRow> rows;
    double balance;
    const char* label;
  };
  // A and V are only short names for the two sides in the table below.
  const AccountSide A = AccountSide::Agency, V = AccountSide::Operator;
  // For the agency side the balance is BETRAG - EINNAHME - GUTSCHRIFT + AUSGABE: 1000 - 600 - 100
  // = 300, and the 500 paid out gives 800. The operator side swaps receipts and payments: 1000 -
  // 600 - 100 + 500 = 800.
  const Case cases[] = {
      {"agency owes", A, false, {{"ABR", 1000}, {"RECH", 0, 600}, {"GUT", 0, 0, 0, 100}}, 300, "[ SOLL ]"},
      {"agency paid out", A, false, {{"ABR", 1000}, {"RECH", 0, 600}, {"GUT", 0, 0, 0, 100}, {"AUS", 0, 0, 500}}, 800, "[ SOLL ]"},
      {"agency overpaid", A, false, {{"ABR", 1000}, {"RECH", 0, 1500}, {"GUT", 0, 0, 0, 100}}, -600, "[ HABEN ]"},
      {"operator paid", V, false, {{"ABR", 1000}, {"ZAHL", 0, 0, 600}, {"GUT", 0, 0, 0, 100}}, 300, "[ SOLL ]"},
      {"operator refund", V, false, {{"ABR", 1000}, {"ZAHL", 0, 0, 600}, {"GUT", 0, 0, 0, 100}, {"EIN", 0, 500}}, 800, "[ SOLL ]"},
      {"operator overpaid", V, false, {{"ABR", 1000}, {"ZAHL", 0, 0, 1500}, {"GUT", 0, 0, 0, 100}}, -600, "[ HABEN ]"},
      {"settled", A, false, {{"ABR", 250}, {"RECH", 0, 250}}, 0, ""},
      // The own agency's bookings on 2050 / 2100 leave the receipts / payments.
      {"agency 2050 own", A, true, {{"ABR", 1000}, {"2050", 0, 400}, {"RECH", 0, 100}}, 900, "[ SOLL ]"},
      {"agency 2050 not own", A, false, {{"ABR", 1000}, {"2050", 0, 400}, {"RECH", 0, 100}}, 500, "[ SOLL ]"},
      {"agency 2100 counts", A, true, {{"ABR", 1000}, {"2100", 0, 0, 400}}, 1400, "[ SOLL ]"},
      {"operator 2100 own", V, true, {{"ABR", 1000}, {"2100", 0, 0, 400}, {"ZAHL", 0, 0, 100}}, 900, "[ SOLL ]"},
      {"operator 2050 counts", V, true, {{"ABR", 1000}, {"2050", 0, 400}}, 1400, "[ SOLL ]"},
  };
  for (const Case& c : cases) {
    BookSums s;
    for (const AccountRow& r : c.rows) add_account_row(s, r, c.side, c.own);
    EXPECT_EQ(account_balance(s, c.side), Money::units(c.balance)) << c.what;
    // A positive balance is labelled SOLL, a negative one HABEN, and zero has no label.
    EXPECT_EQ(balance_label(account_balance(s, c.side)), c.label) << c.what;
  }
}

class FlowTest : public ScreenTest {
 protected:
  // A row with its amounts and the fields a flow reads.
  struct Row {
    text::Date datum;
    std::string code, art;
    double betrag = 0, ein = 0, aus = 0, gut = 0;
    std::vector<std::pair<std::string, expr::Value>> more = {};
  };
  // Appends each row to the book prefix + year, opened in area 130. It commits and unlocks every
  // row, then closes all areas, so the flow under test opens the book itself.
  void put(std::string_view prefix, const std::vector<Row>& rs, std::string_view year = "2026") {
    db::WorkArea& a = open(prefix, year, 130);
    for (const Row& r : rs) {
      ASSERT_TRUE(a.append_blank());
      a.set_date("DATUM", r.datum);
      a.set_text("CODE", r.code);
      a.set_text("ART", r.art);
      a.set_num("BETRAG", r.betrag);
      a.set_num("EINNAHME", r.ein);
      a.set_num("AUSGABE", r.aus);
      a.set_num("GUTSCHRIFT", r.gut);
      // Extra fields are set by name, after the fixed ones.
      for (const auto& [f, v] : r.more) a.put(f, v);
      a.commit();
      a.unlock();
    }
    cs.st.areas.close_all();
  }
  static OpenBook book(int menu, std::string prefix, std::string code = "", std::string year = "2026") {
    // The menu number picks the area: 7 cash, 8 cheque, 9 bank, 10 due; every other number uses
    // the book area.
    const int area = menu == 7 ? kCashArea : menu == 8 ? kChequeArea : menu == 9 ? kBankArea : menu == 10 ? kDueArea : kBookArea;
    return {menu, std::move(prefix), std::move(year), area, std::move(code)};
  }
  bool file(std::string_view name) { return exists(std::string(name) + ".DBF"); }
};

// ---- Statements -------------------------------------------------------------------------

TEST_F(FlowTest, TheStatementBoxOfEachSideWithItsLabelTheFilterAndTheOwnAgencyRows) {
  // The April row is a receipt of 1500, outside the March filter.
  put("A001", {{day(2026, 3, 1), "ABR", "ABRECHNUNG", 1000}, {day(2026, 3, 2), "RECH", "ZAHLUNG", 0, 600},
               {day(2026, 3, 3), "GUT", "GUTSCHRIFT", 0, 0, 0, 100}, {day(2026, 4, 1), "RECH", "ZAHLUNG", 0, 1500}});
  put("V012", {{day(2026, 3, 1), "ABR", "ABRECHNUNG", 1000}, {day(2026, 3, 2), "ZAHL", "ZAHLUNG", 0, 0, 1000}});
  struct Case {
    OpenBook b;
    std::string filter;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      // March only: 1000 - 600 - 100 = 300 owed.
      {book(5, "A001", "001"), "{Enter}01.03.26{Enter}31.03.26{Enter}{Enter}{Enter}{Enter}",
       {"    Bisherige Abrechnungsbetraege (BETRAG):    1,000.00", "  - Geleistete Zahlungen ......(EINNAHME) :      600.00",
        "  - Gutschriften ............(GUTSCHRIFT) :      100.00", "  + Auszahlungen ...............(AUSGABE) :        0.00",
        "  = Saldo .......................[ SOLL ] :      300.00"}},
      // All rows: the April receipt turns it round.
      {book(5, "A001", "001"), kAll, {"  = Saldo ......................[ HABEN ] :    1,200.00"}},
      {book(6, "V012", "012"), kAll,
       {"  - Geleistete Zahlungen .......(AUSGABE) :    1,000.00", "  + Einzahlungen ..............(EINNAHME) :        0.00",
        "  = Saldo ............................... :        0.00"}},
  };
  for (const Case& c : cases) {
    // The filter keys come first, then Ctrl+F7 opens the statement.
    const auto s = run(c.b, c.filter + " {Ctrl+F7}");
    for (const std::string& line : c.shown) EXPECT_SCREEN_CONTAINS(s, line);
  }
  // With own-agency accounting the agency's receipts on 2050 and the
  // operator's payments on 2100 leave the statement.
  put("A001", {{day(2026, 3, 4), "2050", "EIGENE", 0, 300}});
  put("V012", {{day(2026, 3, 4), "2100", "EIGENE", 0, 0, 400}});
  // Switched on, the agency's 300 on 2050 is left out, so the balance stays 1000 - 600 - 100 -
  // 1500 = -1200. The operator's 400 on 2100 is left out too, keeping 0.
  cs.st.settings.put(kOwnAgencyAccounting, true);
  EXPECT_SCREEN_CONTAINS(run(book(5, "A001", "001"), kAll + " {Ctrl+F7}"),
                         "  = Saldo ......................[ HABEN ] :    1,200.00");
  EXPECT_SCREEN_CONTAINS(run(book(6, "V012", "012"), kAll + " {Ctrl+F7}"),
                         "  = Saldo ............................... :        0.00");
  // Switched off, both rows count: -1200 - 300 = -1500 for the agency, and 0 - 400 = -400 for the
  // operator.
  cs.st.settings.put(kOwnAgencyAccounting, false);
  EXPECT_SCREEN_CONTAINS(run(book(5, "A001", "001"), kAll + " {Ctrl+F7}"),
                         "  = Saldo ......................[ HABEN ] :    1,500.00");
  EXPECT_SCREEN_CONTAINS(run(book(6, "V012", "012"), kAll + " {Ctrl+F7}"),
                         "  = Saldo ......................[ HABEN ] :      400.00");
}

// ---- Transfers -------------------------------------------------------------------------

// Cash paid into the bank: a bank receipt and a cash payment, the
// numbers of the row it started from in both texts, the account codes by
// setting, the year asked twice (the second defaulting to the first).
TEST_F(FlowTest, CashToBankWritesBothRowsWithTheSuffixesAndCodes) {
  struct Case {
    const char* what;
    const core::Flag* setting;
    double rech, abr;
    std::string years;
    const char* bank_book;
    const char* cash_book;
    Rows bank, cash;
  };
  // The plain case books under VON BANK / AN BANK. Own-agency accounting uses 0850 and 0800 and
  // appends the invoice number. Ledger codes use 1360 on both sides and append both numbers.
  // Typing 2027 writes into the 2027 books.
  const Case cases[] = {
      {"plain", nullptr, 0, 0, "{Enter}{Enter}", "BANK2026", "BAR_2026",
       {"VON BANK|EINZAHLUNG AUS BAR-KASSE|185|0|B-7"}, {"AN BANK|AUSZAHLUNG AN BANK|0|185|B-7"}},
      {"invoice", &kOwnAgencyAccounting, 4711, 0, "{Enter}{Enter}", "BANK2026", "BAR_2026",
       {"0850|EINZAHLUNG AUS BAR-KASSE /RECH-NR:4711|185|0|B-7"}, {"0800|AUSZAHLUNG AN BANK /RECH-NR:4711|0|185|B-7"}},
      {"both, next year", &kLedgerCodes, 12, 345, "2027{Enter}{Enter}", "BANK2027", "BAR_2027",
       {"1360|EINZAHLUNG AUS BAR-KASSE /RECH-NR:12 /AGT-ABR-NR:345|185|0|B-7"},
       {"1360|AUSZAHLUNG AN BANK /RECH-NR:12 /AGT-ABR-NR:345|0|185|B-7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every target book is removed, so each case starts with no rows.
    for (const char* f : {"BANK2026", "BAR_2026", "BANK2027", "BAR_2027"}) {
      std::filesystem::remove(data() / (std::string(f) + ".DBF"));
      std::filesystem::remove(data() / (std::string(f) + ".NTX"));
    }
    // At most one of the two settings is on in a case.
    cs.st.settings.put(kOwnAgencyAccounting, c.setting == &kOwnAgencyAccounting);
    cs.st.settings.put(kLedgerCodes, c.setting == &kLedgerCodes);
    // The source row carries the invoice and agency statement numbers that the texts quote.
    put("BAR_", {{day(2026, 5, 2), "RECH", "ZAHLUNG", 0, 300, 0, 0, {{"RECH_NR", expr::Value(c.rech)}, {"ABR_A_NR", expr::Value(c.abr)}}}});
    // After Alt+F6 and J the keys give the amount 185, two Enters, the receipt number B-7, and
    // then the two year prompts.
    const auto s = run(book(7, "BAR_"), kAll + "{Alt+F6}J{Enter}185{Enter}{Enter}{Enter}B-7{Enter}" + c.years);
    EXPECT_SCREEN_CONTAINS(s, "An die Kasse 'BANK' uebertragen ! Bitte eine Taste druecken !");
    const std::vector<std::string> f{"CODE", "ART", "EINNAHME", "AUSGABE", "BELEG_NR"};
    EXPECT_EQ(rows(c.bank_book, f), c.bank);
    Rows cash = rows(c.cash_book, f);
    // The row it started from stays.
    if (std::string(c.cash_book) == "BAR_2026") cash.erase(cash.begin());
    EXPECT_EQ(cash, c.cash);
  }
}

TEST_F(FlowTest, ChequeToBankForOperatorAgencyAndNoDirectCollection) {
  struct Case {
    const char* what;
    const char* di_ver;
    const char* di_agt;
    const char* message;
    Rows bank;
    const char* party_book;
    Rows party;
  };
  // DI_VER gives the bank a receipt of 80, and DI_AGT gives it a payment of 80. In both cases the
  // party's book gets the 80 as a credit; with neither, only the bank gets it, as a credit.
  const Case cases[] = {
      {"operator", "J", " ", "An die Kasse 'BANK' & 'VER-Kasse' uebertragen und hier entfernt !",
       {"09.06.26|SCHECK 1|80|0|80"}, "V0122026", {"09.06.26|SCHECK 1|0|0|80"}},
      {"agency", " ", "J", "An die Kasse 'BANK' & 'AGT-Kasse' uebertragen und hier entfernt !",
       {"09.06.26|SCHECK 1|0|80|80"}, "A0012026", {"09.06.26|SCHECK 1|0|0|80"}},
      {"none", " ", " ", "An die Kasse 'BANK' uebertragen und hier entfernt !", {"09.06.26|SCHECK 1|0|0|80"}, nullptr, {}},
  };
  const std::vector<std::string> f{"DATUM", "ART", "EINNAHME", "AUSGABE", "GUTSCHRIFT"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"BANK2026", "V0122026", "A0012026"}) std::filesystem::remove(data() / (std::string(name) + ".DBF"));
    put("S_U_", {{day(2026, 6, 1), "SCHECK", "SCHECK 1", 0, 0, 0, 80,
                  {{"DI_VER", expr::Value(c.di_ver)}, {"DI_AGT", expr::Value(c.di_agt)},
                   {"VER_CODE", expr::Value("012")}, {"AGT_CODE", expr::Value("001")}}}});
    const auto s = run(book(8, "S_U_"), kAll + "{Alt+F6}J{Enter}09.06.26{Enter}{Enter}");
    EXPECT_SCREEN_CONTAINS(s, c.message);
    EXPECT_EQ(rows("BANK2026", f), c.bank);
    if (c.party_book) {
      EXPECT_EQ(rows(c.party_book, f), c.party);
    }
    // The cheque is removed from its own book in every case.
    EXPECT_EQ(rows("S_U_2026", f), Rows{});
  }
}

TEST_F(FlowTest, ADueItemPaidToEachTargetIsOneRowAndTheItemGoes) {
  struct Case {
    std::string keys;  // in the target menu
    const char* book;
    const char* message;
    const char* type;
  };
  // The keys choose the target in its menu: the first entry goes to the cash book, while the
  // second and third both go to S_U_ and differ only in ZAHL_ART.
  const Case cases[] = {
      {"{Enter}", "BAR_2026", "An die Kasse 'BAR' uebertragen und hier entfernt !", "BAR"},
      {"{Down}{Enter}", "S_U_2026", "An die Kasse 'SCHECK/UEBERW.' uebertragen und hier entfernt !", "SCHECK"},
      {"{Down}{Down}{Enter}", "S_U_2026", "An die Kasse 'SCHECK/UEBERW.' uebertragen und hier entfernt !", "UEBERWEISUNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    for (const char* name : {"BAR_2026", "S_U_2026"}) std::filesystem::remove(data() / (std::string(name) + ".DBF"));
    put("FPOS", {{day(2026, 6, 30), "MIETE", "MIETE JULI", 250}, {day(2026, 7, 30), "MIETE", "MIETE AUGUST", 250}});
    const auto s = run(book(10, "FPOS"), kAll + "{Alt+F6}" + c.keys + "{Enter}");
    EXPECT_SCREEN_CONTAINS(s, c.message);
    // Only the first due item moves, dated with the station's current date, and its 250 becomes a
    // payment.
    EXPECT_EQ(rows(c.book, {"DATUM", "ART", "BETRAG", "AUSGABE", "ZAHL_ART"}),
              Rows{"20.05.26|MIETE JULI|250|250|" + std::string(c.type)});
    EXPECT_EQ(rows("FPOS2026", {"ART"}), Rows{"MIETE AUGUST"});
    // The due book is removed so that the next case writes both items anew.
    std::filesystem::remove(data() / "FPOS2026.DBF");
    std::filesystem::remove(data() / "FPOS2026.NTX");
  }
}

TEST_F(FlowTest, ARowMovesToAnotherYearOrWithinItsOwn) {
  put("A001", {{day(2026, 12, 20), "RECH", "ZAHLUNG", 0, 90}, {day(2026, 12, 21), "RECH", "BLEIBT", 0, 10}});
  // A date in the next year moves the row into A0012027 and removes it from 2026.
  auto s = run(book(5, "A001", "001"), kAll + " {Ctrl+F6}J{Enter}04.01.27{Enter}{Enter}");
  EXPECT_SCREEN_CONTAINS(s, "Uebertragen und hier entfernt !");
  EXPECT_EQ(rows("A0012027", {"DATUM", "ART", "EINNAHME"}), Rows{"04.01.27|ZAHLUNG|90"});
  EXPECT_EQ(rows("A0012026", {"ART"}), Rows{"BLEIBT"});
  // The working year: the row stays in its book with the new date.
  run(book(5, "A001", "001"), kAll + " {Ctrl+F6}J{Enter}30.11.26{Enter}{Enter}");
  EXPECT_EQ(rows("A0012026", {"DATUM", "ART", "EINNAHME"}), Rows{"30.11.26|BLEIBT|10"});
}

// A target book another station holds locked: nothing is written and the
// source row stays as it was.
TEST_F(FlowTest, ARefusedTargetRowLeavesTheSourceUnmarked) {
  put("S_U_", {{day(2026, 6, 1), "SCHECK", "SCHECK 1", 0, 0, 0, 80}});
  put("BANK", {});
  // The other station holds the bank book under its file lock throughout the flow.
  core::testing::OtherStation o(data());
  ASSERT_TRUE(o.areas.use(1, "BANK2026", db::OpenMode::Shared));
  ASSERT_TRUE(o.areas.area(1).flock());
  const auto s = run(book(8, "S_U_"), kAll + "{Alt+F6}J{Enter}{Enter}{Enter}");
  EXPECT_SCREEN_CONTAINS(s, "Uebertrag nicht moeglich, nichts gebucht !");
  EXPECT_EQ(rows("S_U_2026", {"ART", "GUTSCHRIFT"}), Rows{"SCHECK 1|80"});
  o.areas.close_all();
  // The bank book stays empty once the lock is gone, so nothing was written there.
  EXPECT_EQ(rows("BANK2026", {"ART"}), Rows{});
}

// Each flow that writes more than one row, killed at each of its writes in
// turn (a station of its own, driven by its keys): after the next login
// every book holds all of the flow or none of it, with the amounts. The
// first write is the posting's journal, so a kill at any write after it
// ends with the whole flow.
TEST_F(FlowTest, EachTransferKilledAtAnyWriteLeavesAllOfItOrNothingAfterTheNextLogin) {
  struct Book {
    const char* prefix;
    const char* year;
    std::vector<Row> rows;
  };
  using State = std::vector<std::pair<std::string, Rows>>;  // live rows per book
  struct Case {
    const char* what;
    std::vector<Book> books;
    OpenBook open;     // the book whose screen the flow runs in
    // With no keys the case calls post_account_row directly instead of driving the screen.
    std::string keys;  // none: the agency entry with its copy in the cash book
    State none, whole;
  };
  // DI_VER or DI_AGT together with the party's code sends the cheque's second row to the
  // operator's or the agency's book.
  const std::vector<std::pair<std::string, expr::Value>> by_operator{
      {"DI_VER", expr::Value("J")}, {"VER_CODE", expr::Value("012")}};
  const std::vector<std::pair<std::string, expr::Value>> by_agency{
      {"DI_AGT", expr::Value("J")}, {"AGT_CODE", expr::Value("001")}};
  const Row cheque{day(2026, 6, 1), "SCHECK", "SCHECK 1", 0, 0, 0, 80};
  const Row other_cheque{day(2026, 6, 2), "SCHECK", "SCHECK 2", 0, 0, 0, 5};
  const Row bank_start{day(2026, 1, 2), "1200", "ANFANG", 0, 1000};
  const Row cash_start{day(2026, 1, 2), "1200", "ANFANG", 0, 300};
  // For each case, none is the state the put calls create and whole is the state after the full
  // flow; both list only live rows.
  const Case cases[] = {
      {"cash into the bank",
       {{"BAR_", "2026", {cash_start}}, {"BANK", "2026", {bank_start}}},
       book(7, "BAR_"), kAll + "{Alt+F6}J{Enter}250{Enter}{Enter}{Enter}B-7{Enter}{Enter}{Enter}",
       {{"BAR_2026", {"02.01.26|ANFANG|300|0|0"}}, {"BANK2026", {"02.01.26|ANFANG|1000|0|0"}}},
       {{"BAR_2026", {"02.01.26|ANFANG|300|0|0", "20.05.26|AUSZAHLUNG AN BANK|0|250|0"}},
        {"BANK2026", {"02.01.26|ANFANG|1000|0|0", "20.05.26|EINZAHLUNG AUS BAR-KASSE|250|0|0"}}}},
      {"cheque to the bank and the operator",
       {{"S_U_", "2026", {{cheque.datum, "SCHECK", "SCHECK 1", 0, 0, 0, 80, by_operator}, other_cheque}},
        {"BANK", "2026", {bank_start}}, {"V012", "2026", {}}},
       book(8, "S_U_"), kAll + "{Alt+F6}J{Enter}09.06.26{Enter}{Enter}",
       {{"S_U_2026", {"01.06.26|SCHECK 1|0|0|80", "02.06.26|SCHECK 2|0|0|5"}},
        {"BANK2026", {"02.01.26|ANFANG|1000|0|0"}}, {"V0122026", {}}},
       {{"S_U_2026", {"02.06.26|SCHECK 2|0|0|5"}},
        {"BANK2026", {"02.01.26|ANFANG|1000|0|0", "09.06.26|SCHECK 1|80|0|80"}},
        {"V0122026", {"09.06.26|SCHECK 1|0|0|80"}}}},
      {"cheque to the bank and the agency",
       {{"S_U_", "2026", {{cheque.datum, "SCHECK", "SCHECK 1", 0, 0, 0, 80, by_agency}, other_cheque}},
        {"BANK", "2026", {bank_start}}, {"A001", "2026", {}}},
       book(8, "S_U_"), kAll + "{Alt+F6}J{Enter}09.06.26{Enter}{Enter}",
       {{"S_U_2026", {"01.06.26|SCHECK 1|0|0|80", "02.06.26|SCHECK 2|0|0|5"}},
        {"BANK2026", {"02.01.26|ANFANG|1000|0|0"}}, {"A0012026", {}}},
       {{"S_U_2026", {"02.06.26|SCHECK 2|0|0|5"}},
        {"BANK2026", {"02.01.26|ANFANG|1000|0|0", "09.06.26|SCHECK 1|0|80|80"}},
        {"A0012026", {"09.06.26|SCHECK 1|0|0|80"}}}},
      {"cheque to the bank",
       {{"S_U_", "2026", {cheque, other_cheque}}, {"BANK", "2026", {bank_start}}},
       book(8, "S_U_"), kAll + "{Alt+F6}J{Enter}09.06.26{Enter}{Enter}",
       {{"S_U_2026", {"01.06.26|SCHECK 1|0|0|80", "02.06.26|SCHECK 2|0|0|5"}},
        {"BANK2026", {"02.01.26|ANFANG|1000|0|0"}}},
       {{"S_U_2026", {"02.06.26|SCHECK 2|0|0|5"}},
        {"BANK2026", {"02.01.26|ANFANG|1000|0|0", "09.06.26|SCHECK 1|0|0|80"}}}},
      {"due item paid in cash",
       {{"FPOS", "2026", {{day(2026, 6, 30), "MIETE", "MIETE JULI", 250}, {day(2026, 7, 30), "MIETE", "MIETE AUGUST", 250}}},
        {"BAR_", "2026", {cash_start}}},
       book(10, "FPOS"), kAll + "{Alt+F6}{Enter}{Enter}",
       {{"FPOS2026", {"30.06.26|MIETE JULI|0|0|0", "30.07.26|MIETE AUGUST|0|0|0"}},
        {"BAR_2026", {"02.01.26|ANFANG|300|0|0"}}},
       {{"FPOS2026", {"30.07.26|MIETE AUGUST|0|0|0"}},
        {"BAR_2026", {"02.01.26|ANFANG|300|0|0", "20.05.26|MIETE JULI|0|250|0"}}}},
      {"row moved to the next year",
       {{"A001", "2026", {{day(2026, 12, 20), "RECH", "ZAHLUNG", 0, 90}, {day(2026, 12, 21), "RECH", "BLEIBT", 0, 10}}},
        {"A001", "2027", {}}},
       book(5, "A001", "001"), kAll + " {Ctrl+F6}J{Enter}04.01.27{Enter}{Enter}",
       {{"A0012026", {"20.12.26|ZAHLUNG|90|0|0", "21.12.26|BLEIBT|10|0|0"}}, {"A0012027", {}}},
       {{"A0012026", {"21.12.26|BLEIBT|10|0|0"}}, {"A0012027", {"04.01.27|ZAHLUNG|90|0|0"}}}},
      {"row moved within its own year",
       {{"A001", "2026", {{day(2026, 12, 20), "RECH", "ZAHLUNG", 0, 90}, {day(2026, 12, 21), "RECH", "BLEIBT", 0, 10}}}},
       book(5, "A001", "001"), kAll + " {Ctrl+F6}J{Enter}30.11.26{Enter}{Enter}",
       {{"A0012026", {"20.12.26|ZAHLUNG|90|0|0", "21.12.26|BLEIBT|10|0|0"}}},
       {{"A0012026", {"21.12.26|BLEIBT|10|0|0", "30.11.26|ZAHLUNG|90|0|0"}}}},
      {"agency entry with its copy in the cash book",
       {{"A001", "2026", {}}, {"BAR_", "2026", {cash_start}}},
       book(5, "A001", "001"), "",
       {{"A0012026", {}}, {"BAR_2026", {"02.01.26|ANFANG|300|0|0"}}},
       {{"A0012026", {"03.05.26|ZAHLUNG|120|0|0"}},
        {"BAR_2026", {"02.01.26|ANFANG|300|0|0", "03.05.26|ZAHLUNG|120|0|0"}}}},
  };
  const std::vector<std::string> fields{"DATUM", "ART", "EINNAHME", "AUSGABE", "GUTSCHRIFT"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int whole = 0, none = 0;
    // The first callback rebuilds the books before each run, the second runs the flow and is
    // killed at one write, and the third checks the books afterwards.
    const int points = pelora::testing::kill_at_each_point(
        [&](int) {
          // Every book any case uses is removed, so that earlier runs leave nothing behind.
          for (const char* name : {"BAR_2026", "BANK2026", "S_U_2026", "V0122026", "FPOS2026", "A0012026", "A0012027"}) {
            std::filesystem::remove(data() / (std::string(name) + ".DBF"));
            std::filesystem::remove(data() / (std::string(name) + ".NTX"));
          }
          for (const Book& b : c.books) put(b.prefix, b.rows, b.year);
        },
        [&](pelora::testing::KillSwitch& kill) {
          core::testing::CoreStation child(cs, c.keys);
          // The fixed clock makes the flow's dates match those in the whole states.
          child.hs.clock.set_local({2026, 5, 20, 9, 0, 0});
          core::Station& st = child.st;
          log_in(st);
          if (!KASSE_OP(st, c.open.KASSE, c.open.X_JAHR, c.open.area)) return 2;
          // The switch is armed only after the book is opened, so the kill points count just the
          // flow's own writes.
          kill.arm(st.areas);
          if (c.keys.empty()) {
            PaymentVars x;
            x.X_DATUM = day(2026, 5, 3);
            x.X_CODE = "RECH";
            x.X_ART = "ZAHLUNG";
            x.X_EINNAHME = 120;
            x.X_ZA_MENU = 1;
            // A result other than Saved returns 3.
            return post_account_row(st, c.open, x, 2026) == Posted::Saved ? 0 : 3;
          }
          // The flow runs until the keys run out; that exception is the normal end here.
          try {
            BH_X(st, c.open);
          } catch (const console::ScriptExhausted&) {
          }
          return 0;
        },
        [&](int, bool killed) {
          // The next login's settling of stopped postings runs before anything is read.
          core::finish_stopped_postings(cs.st);
          cs.st.areas.close_all();
          State now;
          for (const auto& [name, expected] : c.none) {
            Rows live;
            for (const std::string& r : rows(name, fields))
              if (!r.starts_with("*")) live.push_back(r);
            now.emplace_back(name, live);
          }
          if (now == c.whole) {
            ++whole;
          } else {
            ++none;
            // Any state that is not the whole flow must equal the untouched start exactly.
            EXPECT_EQ(now, c.none);
          }
          EXPECT_TRUE(killed || now == c.whole) << "a run that was not killed posts the whole flow";
        });
    // More than one kill point must end with the whole flow, because the journal is written first.
    EXPECT_GT(whole, 1);
    // The counts are printed for each flow.
    std::printf("%s: %d kill points, %d left nothing, %d the whole of it\n", c.what, points, none, whole);
  }
}

// A journal a station of an earlier version left when it was killed in the
// middle of a transfer (a cheque to the bank and the operator) is settled
// once by the accounting menu's look: carried through when every target
// row was written, taken back when not, left while its locks are held.
TEST_F(FlowTest, ATransferJournalOfAnEarlierVersionIsSettledOnce) {
  const std::string journal_name = "TRF4711_1.JNL";
  auto hex = [](std::string_view s) { return text::to_hex(s); };
  const std::string bank_print = "20260609|SCHECK|SCHECK 1|0.00|80.00|0.00|80.00|ANNA";
  const std::string party_print = "20260609|SCHECK|SCHECK 1|0.00|0.00|0.00|80.00|ANNA";
  // The journal names row 1 of S_U_ 2026 as its source, then two targets with book, year, record
  // number and the hex of the row's print, and ends with END.
  const std::string journal = "PELORA TRANSFER 1\nSOURCE " + hex("S_U_") + " 2026 1\nTARGET " + hex("BANK") +
                              " 2026 2 " + hex(bank_print) + "\nTARGET " + hex("V012") + " 2026 1 " +
                              hex(party_print) + "\nEND\n";
  const std::vector<std::pair<std::string, expr::Value>> written{{"BEARBEITER", expr::Value("ANNA")}};
  // This bank row stands at record 2 after ANFANG, where the journal's first target points.
  const Row bank_row{day(2026, 6, 9), "SCHECK", "SCHECK 1", 0, 80, 0, 80, written};
  struct Case {
    const char* what;
    bool party_written;
    Rows source, bank, party;
  };
  // All targets written: the source row gets deleted and the bank row stays. Only the bank row
  // written: that row is deleted and the source stays.
  const Case cases[] = {
      {"every target written", true, {"*SCHECK 1"}, {"ANFANG", "SCHECK 1"}, {"SCHECK 1"}},
      {"one target written", false, {"SCHECK 1"}, {"ANFANG", "*SCHECK 1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"BANK2026", "V0122026", "S_U_2026"}) {
      std::filesystem::remove(data() / (std::string(name) + ".DBF"));
      std::filesystem::remove(data() / (std::string(name) + ".NTX"));
    }
    put("S_U_", {{day(2026, 6, 1), "SCHECK", "SCHECK 1", 0, 0, 0, 80}});
    put("BANK", {{day(2026, 1, 2), "1200", "ANFANG", 0, 1000}, bank_row});
    put("V012", c.party_written ? std::vector<Row>{{day(2026, 6, 9), "SCHECK", "SCHECK 1", 0, 0, 0, 80, written}}
                                : std::vector<Row>{});
    // A false result is taken here as a successful write.
    ASSERT_FALSE(sys::write_file_replacing(data() / journal_name, journal));
    {
      // The bank book locked by another station: the transfer may still be
      // running there, and is left alone.
      core::testing::OtherStation o(data());
      ASSERT_TRUE(o.areas.use(1, "BANK2026", db::OpenMode::Shared));
      ASSERT_TRUE(o.areas.area(1).flock());
      // While the bank book is locked the journal counts as still running: nothing is settled and
      // the source row is untouched.
      EXPECT_EQ(settle_old_transfer_journals(cs.st), 0);
      EXPECT_TRUE(exists(journal_name));
      EXPECT_EQ(rows("S_U_2026", {"ART"}), Rows{"SCHECK 1"});
    }
    // Once the lock is gone the journal is settled and removed, and a second call finds none.
    EXPECT_EQ(settle_old_transfer_journals(cs.st), 1);
    EXPECT_FALSE(exists(journal_name));
    EXPECT_EQ(settle_old_transfer_journals(cs.st), 0);
    EXPECT_EQ(rows("S_U_2026", {"ART"}), c.source);
    EXPECT_EQ(rows("BANK2026", {"ART"}), c.bank);
    EXPECT_EQ(rows("V0122026", {"ART"}), c.party);
  }
}

// ---- Closes ----------------------------------------------------------------------------

TEST_F(FlowTest, YearCloseOfEachBookTwiceKeepsOneCarryForwardRow) {
  struct Case {
    OpenBook b;
    const char* next;
    const char* text;
    const char* first;   // BETRAG|EINNAHME|AUSGABE|GUTSCHRIFT after the first close
    const char* second;  // after one more row and the second close
  };
  // Agency and operator books carry each column's total forward, 500|300|50|20. The other books
  // carry the receipts less payments, 300 - 50 = 250, without the credit. One more payment of 40
  // gives 90 and 210 respectively.
  const Case cases[] = {
      {book(5, "A001", "001"), "A0012027", "UEBERTRAG VON AGT-KASSE (001) 2026", "500|300|50|20", "500|300|90|20"},
      {book(6, "V012", "012"), "V0122027", "UEBERTRAG VON VER-KASSE (012) 2026", "500|300|50|20", "500|300|90|20"},
      {book(7, "BAR_"), "BAR_2027", "UEBERTRAG VON BARKASSE 2026", "0|250|0|0", "0|210|0|0"},
      {book(8, "S_U_"), "S_U_2027", "UEBERTRAG VON SCHECK/UEBERWEISUNG 2026", "0|250|0|0", "0|210|0|0"},
      {book(9, "BANK"), "BANK2027", "UEBERTRAG VON BANK 2026", "0|250|0|0", "0|210|0|0"},
      {book(10, "FPOS"), "FPOS2027", "UEBERTRAG VON FPOS 2026", "0|250|0|0", "0|210|0|0"},
  };
  // Year close is tried in December here; at the end the month is moved to November.
  cs.hs.clock.set_local({2026, 12, 28, 9, 0, 0});
  const std::vector<std::string> f{"DATUM", "ART", "BETRAG", "EINNAHME", "AUSGABE", "GUTSCHRIFT", "BEARBEITER"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    put(c.b.KASSE, {{day(2026, 3, 1), "ABR", "ABRECHNUNG", 500}, {day(2026, 3, 2), "RECH", "ZAHLUNG", 0, 300},
                    {day(2026, 3, 3), "AUS", "AUSZAHLUNG", 0, 0, 50, 20}});
    // A row of next year's book a user typed: never taken for the carry-forward.
    put(c.b.KASSE, {{text::Date(), "9999", "UEBERTRAG AUS KASSE 2", 0, 7}}, "2027");
    // F10 is answered with J to confirm the close.
    const std::string keys = kAll + " {F10}J{Enter}";
    run(c.b, keys);
    // The carry-forward row has an empty date and the logged-in clerk, and it stands after the row
    // already there.
    EXPECT_EQ(rows(c.next, f), (Rows{"  .  .  |UEBERTRAG AUS KASSE 2|0|7|0|0|", std::string("  .  .  |") + c.text + "|" + c.first + "|ANNA"}));
    put(c.b.KASSE, {{day(2026, 12, 1), "AUS", "NOCH EINE", 0, 0, 40}});
    // The second close replaces the carry-forward row with new totals instead of adding a second
    // one.
    run(c.b, keys);
    EXPECT_EQ(rows(c.next, f), (Rows{"  .  .  |UEBERTRAG AUS KASSE 2|0|7|0|0|", std::string("  .  .  |") + c.text + "|" + c.second + "|ANNA"}));
  }
  // Outside January and December F10 does nothing.
  cs.hs.clock.set_local({2026, 11, 30, 9, 0, 0});
  std::filesystem::remove(data() / "BAR_2027.DBF");
  std::filesystem::remove(data() / "BAR_2027.NTX");
  // No 2027 cash book must come into being.
  run(book(7, "BAR_"), kAll + " {F10}J{Enter}");
  EXPECT_FALSE(file("BAR_2027"));
}

TEST_F(FlowTest, TheDecemberMonthCloseCarriesIntoJanuaryOfTheNextYear) {
  put("M12_", {{day(2026, 12, 1), "8400", "VERKAUF", 0, 500}, {day(2026, 12, 2), "4400", "MIETE", 0, 0, 120},
               {day(2026, 12, 31), "9999", "KASSENABSCHLUSS DEZEMBER", 0, 1000}});
  // Menu 2 is the monthly book in the general book area.
  const OpenBook december{2, "M12_", "2026", kBookArea, ""};
  // December closes into January's book of the next year: 500 - 120 = 380, without the 1000 on
  // 9999.
  run(december, kAll + " {F10}J{Enter}");
  EXPECT_EQ(rows("M1_2027", {"DATUM", "ART", "EINNAHME", "BEARBEITER"}), Rows{"  .  .  |UEBERTRAG VON Dezember 2026|380|ANNA"});
  // The next month inside the year.
  put("M5_", {{day(2026, 5, 1), "8400", "VERKAUF", 0, 50}});
  // Inside the year May closes into M6_ of the same year with its 50.
  run({2, "M5_", "2026", kBookArea, ""}, kAll + " {F10}J{Enter}");
  EXPECT_EQ(rows("M6_2026", {"ART", "EINNAHME"}), Rows{"UEBERTRAG VON Mai 2026|50"});
}

// Two stations closing the same book at once: one carry-forward row.
TEST_F(FlowTest, TwoStationsClosingAtOnceWriteOneCarryForwardRow) {
  put("BAR_", {{day(2026, 3, 1), "8400", "VERKAUF", 0, 100}});
  // Each of the two processes opens and closes the book five times, ten closes in all.
  const bool ok = pelora::testing::run_in_processes(2, [&](int) {
    pelora::testing::HeadlessStation hs;
    sys::SystemClock clock;
    core::Station st(hs.console, clock, cs.st.paths.root(), core::testing::test_options());
    log_in(st);
    for (int i = 0; i < 5; ++i) {
      if (!KASSE_OP(st, "BAR_", "2026", kCashArea)) return 2;
      if (!year_close(st, book(7, "BAR_"), 139)) return 3;
    }
    return 0;
  });
  EXPECT_TRUE(ok);
  // After all of them only one carry-forward row, with the 100 of the receipt, is left.
  EXPECT_EQ(rows("BAR_2027", {"ART", "EINNAHME"}), Rows{"UEBERTRAG VON BARKASSE 2026|100"});
}

}  // namespace
}  // namespace pelora::cashbooks
