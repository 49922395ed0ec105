// The payment questions (type menu, detail panel, kind of entry, transfer
// target), the row copy and append, card masking and the totals box.

#include <gtest/gtest.h>

#include <string>

#include "cashbooks/cashbooks.h"
#include "cashbooks_fixture.h"
#include "core/tables.h"
#include "platform/console/headless_backend.h"
#include "platform/db/scoped_lock.h"
#include "platform/sys/clock.h"
#include "support/processes.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {
namespace {

using testing::add_row;
using testing::BookTest;
using testing::day;
using ::pelora::text::rtrim;

// "{Down}" n times.
std::string downs(int n) {
  // With n = 0 the loop does not run and the result is empty, so chosen(1) types only {Enter}.
  std::string s;
  for (int i = 0; i < n; ++i) s += "{Down}";
  return s;
}

class PaymentTest : public BookTest {
 protected:
  // Adds one agency record with code 005, a bank, an account number and a sort code, then closes
  // every area and selects the cash area again. The code under test then has to open the agency
  // table itself, and the first test can check that it is closed afterwards.
  void SetUp() override {
    BookTest::SetUp();
    db::WorkArea* agt = core::open_table(cs.st, {"AGT"});
    ASSERT_NE(agt, nullptr);
    // append_blank must succeed before the set_text calls, because they fill the new record and
    // commit writes it.
    ASSERT_TRUE(agt->append_blank());
    agt->set_text("AGT_CODE", "005");
    agt->set_text("AGENTUR", "REISEWELT");
    agt->set_text("BANK", "STADTSPARKASSE");
    agt->set_text("KONTO_NR", "123456");
    agt->set_text("BLZ", "50050000");
    agt->commit();
    cs.st.areas.close_all();
    cs.st.areas.select(kCashArea);
  }
  // Chooses type n in the menu, with a caller's agency 005.
  PaymentVars chosen(int n) {
    PaymentVars x;
    // Code 005 matches the record that SetUp wrote, so the types that take bank data can find it.
    x.X_AGT_CODE = "005";
    // The menu starts on its first entry, so n - 1 Downs land on entry n; for n = 3 the keys are
    // "{Down}{Down}{Enter}".
    cs.hs.type(downs(n - 1) + "{Enter}");
    ZA(cs.st, x);
    return x;
  }
};

TEST_F(PaymentTest, EachTypeIsStoredByItsTextAndTheChequeTypesTakeTheAgencysBank) {
  struct Case {
    int n;
    const char* text;
    bool bank;
  };
  // Only types 2, 3 and 4 expect the agency's bank, account and sort code; every other type
  // expects those fields empty after trimming.
  const Case cases[] = {{1, "BAR", false},         {2, "SCHECK", true},      {3, "UEBERWEISUNG", true},
                        {4, "ABBUCHUNG", true},    {5, "BANKKARTE", false},  {6, "KREDITKARTE", false},
                        {7, "PAYPAL", false},      {8, "GUTSCHRIFT", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PaymentVars x = chosen(c.n);
    EXPECT_EQ(x.X_ZA_MENU, c.n);
    EXPECT_EQ(x.X_ZAHL_ART, c.text);
    EXPECT_EQ(rtrim(x.X_BANK), c.bank ? "STADTSPARKASSE" : "");
    EXPECT_EQ(rtrim(x.X_KONTO_NR), c.bank ? "123456" : "");
    EXPECT_EQ(rtrim(x.X_BLZ), c.bank ? "50050000" : "");
    // No keys may be left over, which means exactly the Downs and the one Enter were read.
    EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
    // Area 50 must be unused again after each choice.
    EXPECT_FALSE(cs.st.areas.area(50).used()) << "the agency table is closed again";
    EXPECT_EQ(cs.st.areas.selected(), kCashArea);
    // Type 1 alone maps to the BAR_ prefix and the cash area; the seven other types share S_U_ and
    // the cheque area.
    EXPECT_EQ(payment_book_prefix(c.n), c.n == 1 ? "BAR_" : "S_U_");
    EXPECT_EQ(payment_book_area(c.n), c.n == 1 ? kCashArea : kChequeArea);
  }
}

TEST_F(PaymentTest, TheMenuStartsOnBarAndEscShowsItAgain) {
  PaymentVars x;
  // The starting value 6 is set to show that it does not decide the first highlighted entry.
  x.X_ZA_MENU = 6;
  // The two Escs do not end the choice, so the single Down that follows moves from entry 1 to
  // entry 2.
  cs.hs.type("{Esc}{Esc}{Down}{Enter}");
  ZA(cs.st, x);
  EXPECT_EQ(x.X_ZA_MENU, 2);

  // With no keys left, the next key read throws, and the menu stays on the screen to be read back.
  EXPECT_THROW(ZA(cs.st, x), console::ScriptExhausted);
  const auto s = shown();
  // The box is 14 columns wide from column 63: the title on row 10, a rule on row 11, then the
  // eight entries on rows 12 to 19, Bar first and Gutschrift last.
  EXPECT_EQ(s.text_at(10, 63, 14), " ZAHLUNGSART  ");
  EXPECT_EQ(s.text_at(11, 63, 14), std::string(14, '-'));
  EXPECT_EQ(s.text_at(12, 63, 14), " Bar          ");
  EXPECT_EQ(s.text_at(19, 63, 14), " Gutschrift   ");
}

TEST_F(PaymentTest, NoBankDataInVariantAOrWithoutAgencyAndACallersAgencyTableStays) {
  // Under variant A even a cheque, type 2, gets no bank data.
  log_in(cs.st, "A");
  EXPECT_EQ(rtrim(chosen(2).X_BANK), "");
  log_in(cs.st, "V1");
  // These vars carry no agency code, so there is no agency to look up.
  PaymentVars x;
  cs.hs.type("{Down}{Enter}");
  ZA(cs.st, x);
  EXPECT_EQ(rtrim(x.X_BANK), "");

  // The caller has the agencies open in their area, on another record.
  db::WorkArea* agt = core::open_table(cs.st, {"AGT"});
  ASSERT_NE(agt, nullptr);
  ASSERT_TRUE(agt->append_blank());
  agt->set_text("AGT_CODE", "009");
  agt->commit();
  agt->set_order(2);
  agt->go_to(2);
  cs.st.areas.select(kCashArea);
  // The bank of 005 is still found although the caller's table sits on another record and order.
  EXPECT_EQ(rtrim(chosen(3).X_BANK), "STADTSPARKASSE");
  // The table stays open, on the same record and under the same order.
  ASSERT_TRUE(agt->used());
  EXPECT_EQ(agt->recno(), 2u);
  EXPECT_EQ(agt->order(), 2);
}

TEST_F(PaymentTest, DetailPanelOfEachType) {
  struct Case {
    int n;
    const char* title;
    const char* first_label;
    bool bank, card;
  };
  const Case cases[] = {
      {1, "Bar:", "Quitt-nummer ..:", false, false},   {2, "Scheck:", "Scheck-nummer .:", true, false},
      {3, "Ueberweisung:", "Beleg-nummer ..:", true, false}, {4, "Abbuchung:", "Beleg-nummer ..:", true, false},
      {5, "Bankkarte:", "Kartennummer ..:", true, true}, {6, "Kreditkarte:", "Kartennummer ..:", true, true},
      {7, "PayPal:", "Beleg-nummer ..:", true, false},  {8, "Gutschrift:", "Quitt-nummer ..:", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    PaymentVars x;
    x.X_ZA_MENU = c.n;
    // The panel is drawn before the first key is read; with no keys that read throws and the panel
    // can be inspected.
    EXPECT_THROW(ZA_MENUX(cs.st, x), console::ScriptExhausted);
    const auto s = shown();
    // The title starts at row 14, column 11, and is compared at its own length.
    EXPECT_EQ(s.text_at(14, 11, static_cast<int>(std::string(c.title).size())), c.title);
    EXPECT_EQ(s.text_at(15, 11, 16), c.first_label);
    // The validity label at column 50 appears only for the card types 5 and 6; every other type
    // shows blanks there.
    EXPECT_EQ(s.text_at(15, 50, 12), c.card ? "Gueltig bis:" : "            ");
    // Types 1 and 8 leave the three bank rows blank; types 2 to 7 label them.
    EXPECT_EQ(s.text_at(16, 11, 16), c.bank ? "Bank ..........:" : std::string(16, ' '));
    EXPECT_EQ(s.text_at(17, 11, 16), c.bank ? "Konto-Nummer ..:" : std::string(16, ' '));
    EXPECT_EQ(s.text_at(18, 11, 16), c.bank ? "BLZ ...........:" : std::string(16, ' '));
    EXPECT_EQ(s.text_at(19, 11, 16), "Notiz .........:");
  }
}

TEST_F(PaymentTest, DetailPanelTakesUpperCaseInputAndEscKeepsWhatWasTyped) {
  PaymentVars x;
  x.X_ZA_MENU = 6;
  // Card number, expiry, bank, then Esc on the note field, which ends the panel and keeps what was
  // typed before it.
  cs.hs.type("4111 1111 1111 1234{Enter}1228{Enter}volksbank{Enter}{Esc}");
  ZA_MENUX(cs.st, x);
  // The card field holds 16 characters, so "4111 1111 1111 1234" keeps only "4111 1111 1111 1".
  EXPECT_EQ(rtrim(x.X_KRED_KNR), "4111 1111 1111 1");
  // The four digits 1228 are stored as month/year, "12/28".
  EXPECT_EQ(x.X_KRED_KG, "12/28");
  EXPECT_EQ(rtrim(x.X_BANK), "VOLKSBANK");
  // Type 6 fills X_KRED_KNR, so the bank-card field stays empty.
  EXPECT_EQ(rtrim(x.X_BANK_KNR), "") << "the bank card is not the credit card";
  EXPECT_FALSE(cs.hs.screen().contains("Kreditkarte:")) << "screen put back";

  // clear() empties the vars from the first run before the cash case.
  x.clear();
  x.X_ZA_MENU = 1;
  // Type 1 asks only for the receipt number and the note, so two Enters complete the panel without
  // Esc.
  cs.hs.type("Q-77{Enter}anzahlung{Enter}");
  ZA_MENUX(cs.st, x);
  EXPECT_EQ(rtrim(x.X_BELEG_NR), "Q-77");
  EXPECT_EQ(rtrim(x.X_NOTIZ), "ANZAHLUNG");
}

TEST_F(PaymentTest, KindOfEntryAndTransferTargetMenus) {
  struct Case {
    int menu;
    std::vector<const char*> entries;
  };
  // Books 1 and 4 get two entries, books 5 and 6 four, and books 7 and 10 three, the last two
  // without Schuldposten.
  const Case cases[] = {{1, {" Einnahme", " Ausgabe"}},
                        {4, {" Einnahme", " Ausgabe"}},
                        {5, {" Einzahlung", " Auszahlung", " Gutschrift", " Schuldposten"}},
                        {6, {" Einzahlung", " Auszahlung", " Gutschrift", " Schuldposten"}},
                        {7, {" Einzahlung", " Auszahlung", " Gutschrift"}},
                        {10, {" Einzahlung", " Auszahlung", " Gutschrift"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    EXPECT_THROW(ZV(cs.st, c.menu), console::ScriptExhausted);
    const auto s = shown();
    EXPECT_EQ(s.text_at(10, 60, 17), " ZAHLUNGSVORGANG ");
    // Four rows are checked for every book; rows beyond a book's entries must be 17 blanks.
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_EQ(s.text_at(12 + static_cast<int>(i), 60, 17),
                ::pelora::text::padr(i < c.entries.size() ? c.entries[i] : "", 17));
  }
  // Three Downs from the first entry choose the fourth, and 4 is returned; an Esc returns 0.
  cs.hs.type("{Down}{Down}{Down}{Enter}");
  EXPECT_EQ(ZV(cs.st, 5), 4);
  cs.hs.type("{Esc}");
  EXPECT_EQ(ZV(cs.st, 5), 0);

  EXPECT_THROW(UB(cs.st), console::ScriptExhausted);
  const auto s = shown();
  // This menu is 20 columns wide from column 58, with its title on row 10.
  EXPECT_EQ(s.text_at(10, 58, 20), "     UEBERTRAG      ");
  EXPECT_EQ(s.text_at(14, 58, 20), " Ueberweisungskasse ");
  // One Down picks the second target and gives 2; an Esc gives 0.
  cs.hs.type("{Down}{Enter}");
  EXPECT_EQ(UB(cs.st), 2);
  cs.hs.type("{Esc}");
  EXPECT_EQ(UB(cs.st), 0);
}

TEST(CardNumber, EveryDigitButTheLastFourIsMasked) {
  // Every digit except the last four becomes '*', while spaces and asterisks stay. "12345" becomes
  // "*2345", four digits stay as they are, and empty or blank input comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"4111111111111234", "************1234"},
      {"4111 1111 1111 1234", "**** **** **** 1234"},
      {"1234", "1234"},
      {"12345", "*2345"},
      {"************1234", "************1234"},
      {"", ""},
      {"                ", "                "},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(mask_card_number(in), out) << in;
}

class RowTest : public BookTest {
 protected:
  // Every row test writes into the FPOS book of 2026, opened in the due area.
  void SetUp() override {
    BookTest::SetUp();
    ASSERT_TRUE(KASSE_OP(cs.st, "FPOS", "2026", kDueArea));
  }
  db::WorkArea& book() { return cs.st.areas.area(kDueArea); }
};

// VAT is the share contained in a receipt or payment. 119 at 19 % holds 119 / 119 × 19 = 19, and
// 53.5 at 7 % holds 53.5 / 107 × 7 = 3.5.
TEST_F(RowTest, AppendComputesTheVatOfAReceiptOrPaymentAndKeepsItForOtherRowsOfTheFlow) {
  BookRow x;
  x.X_DATUM = day(2026, 5, 4);
  x.X_CODE = "1000";
  x.X_MWST_S = 19;
  x.X_EINNAHME = 119;
  // KASSE_REP writes the VAT it computed back into x as well as into the row.
  ASSERT_TRUE(KASSE_REP(cs.st, x));
  EXPECT_DOUBLE_EQ(x.X_MWST_1, 19);
  x.X_EINNAHME = 0;
  // A credit is neither a receipt nor a payment, so the 19 already in x is kept and stored again.
  x.X_GUTSCHRIFT = 50;
  ASSERT_TRUE(KASSE_REP(cs.st, x));
  EXPECT_DOUBLE_EQ(x.X_MWST_1, 19) << "a credit keeps the VAT amount of the flow";
  x.X_GUTSCHRIFT = 0;
  x.X_AUSGABE = 53.5;
  x.X_MWST_S = 7;
  ASSERT_TRUE(KASSE_REP(cs.st, x));
  EXPECT_DOUBLE_EQ(x.X_MWST_1, 3.5);

  db::WorkArea& a = book();
  // Order 0 walks the rows in the order they were appended, so the three checks follow the three
  // appends.
  a.set_order(0);
  a.go_top();
  EXPECT_DOUBLE_EQ(a.num("MWST_1"), 19);
  a.skip();
  EXPECT_DOUBLE_EQ(a.num("MWST_1"), 19);
  EXPECT_DOUBLE_EQ(a.num("GUTSCHRIFT"), 50);
  a.skip();
  EXPECT_DOUBLE_EQ(a.num("MWST_1"), 3.5);
  EXPECT_EQ(a.lastrec(), 3u);
}

// The VAT amount stored in the row is the exact share rounded once, half
// away from zero: 100.47 at 20 % holds 16.745 and stores 16.75.
TEST_F(RowTest, AppendStoresTheContainedVatRoundedOnce) {
  struct Case {
    double receipt, payment, rate, vat;
  };
  // More traces: 999.99 × 20 / 120 = 166.665 gives 166.67; 0.03 gives 0.005, which becomes 0.01;
  // 12.50 × 19 / 119 = 1.9958 gives 2.00; 100.47 × 7 / 107 = 6.5728 gives 6.57. The negative
  // receipt gives -16.75, so the rounding is symmetric.
  const Case cases[] = {
      {100.47, 0, 20, 16.75}, {0, 100.47, 20, 16.75}, {-100.47, 0, 20, -16.75}, {999.99, 0, 20, 166.67},
      {0.03, 0, 20, 0.01},    {12.50, 0, 19, 2.00},   {0, 53.5, 7, 3.50},         {100.47, 0, 7, 6.57},
  };
  for (const Case& c : cases) {
    BookRow x;
    x.X_DATUM = day(2026, 5, 4);
    x.X_CODE = "1000";
    x.X_EINNAHME = c.receipt;
    x.X_AUSGABE = c.payment;
    x.X_MWST_S = c.rate;
    ASSERT_TRUE(KASSE_REP(cs.st, x));
  }
  db::WorkArea& a = book();
  a.set_order(0);
  std::size_t i = 0;
  for (a.go_top(); !a.eof(); a.skip(), ++i) {
    ASSERT_LT(i, std::size(cases));
    // The comparison is exact, so the stored value must equal the two-decimal literal.
    EXPECT_EQ(a.num("MWST_1"), cases[i].vat) << cases[i].receipt << " " << cases[i].payment << " @" << cases[i].rate;
  }
  // The count has to match as well, so each append wrote exactly one row.
  EXPECT_EQ(i, std::size(cases));
}

TEST_F(RowTest, AppendNeedsDateAndAccount) {
  BookRow x;
  x.X_EINNAHME = 10;
  x.X_CODE = "1000";
  // Without a date the append is refused.
  EXPECT_FALSE(KASSE_REP(cs.st, x));
  x.X_DATUM = day(2026, 5, 4);
  // An account code made only of spaces counts as missing, and neither refusal may write a row.
  x.X_CODE = "        ";
  EXPECT_FALSE(KASSE_REP(cs.st, x));
  EXPECT_EQ(book().lastrec(), 0u);
}

TEST_F(RowTest, CopyAndAppendCarryEveryFieldWithTheClerkAndMaskedCards) {
  // A row written elsewhere, full card numbers included (older rows may hold them).
  db::WorkArea& a = book();
  ASSERT_TRUE(a.append_blank());
  int i = 0;
  // Each field before AGENTUR gets a value made from its position i: a repeated letter, the number
  // i, or a day in January.
  for (const db::FieldDesc& f : a.fields()) {
    const std::string name(f.name);
    // AGENTUR and the fields after it are left empty, and the checks expect them not to be copied.
    if (name == "AGENTUR") break;  // the report-only fields
    ++i;
    if (f.type == db::FieldType::Character) a.set_text(name, std::string(f.width, static_cast<char>('A' + i % 26)));
    else if (f.type == db::FieldType::Numeric) a.set_num(name, i);
    else if (f.type == db::FieldType::Date) a.set_date(name, day(2026, 1, i % 28 + 1));
  }
  // The card numbers are written in full, bypassing the masking that an append applies.
  a.set_text("KREDIT_KNR", "4111111111111234");
  a.set_text("BANK_KNR", "5555 4444 3333 2");
  a.set_text("BEARBEITER", "OTTO");
  a.set_text("AGENTUR", "NICHT KOPIERT");
  a.commit();
  a.unlock();
  // 42 fields come before AGENTUR.
  EXPECT_EQ(i, 42);

  a.go_top();
  BookRow x;
  // UEBERNAHME takes the clerk from the logged-in station, not the stored OTTO, while the card
  // number is copied unmasked.
  UEBERNAHME(cs.st, x);
  EXPECT_EQ(rtrim(x.X_BEARBEITER), "ANNA");
  EXPECT_EQ(x.X_KRED_KNR, "4111111111111234") << "the row as it is stored";
  // The append of the copy is where the card numbers get masked.
  ASSERT_TRUE(KASSE_REP(cs.st, x));

  a.set_order(0);
  a.go_to(1);
  const std::string first(a.raw_record());
  a.go_to(2);
  for (const db::FieldDesc& f : a.fields()) {
    const std::string name(f.name);
    SCOPED_TRACE(name);
    if (name == "AGENTUR") {
      EXPECT_EQ(rtrim(a.text(name)), "");
      break;
    }
    if (name == "BEARBEITER") {
      EXPECT_EQ(rtrim(a.text(name)), "ANNA");
    }
    else if (name == "KREDIT_KNR") EXPECT_EQ(a.text(name), "************1234");
    else if (name == "BANK_KNR") EXPECT_EQ(a.text(name), "**** **** *333 2");
    else if (name == "MWST_1") EXPECT_NEAR(a.num(name), a.num("EINNAHME") / (100 + a.num("MWST_S")) * a.num("MWST_S"), 0.005);
    else {
      // The text is saved before moving to record 1 and back, so that both reads come from their
      // own record.
      const std::string copy(a.text(name));
      a.go_to(1);
      EXPECT_EQ(copy, std::string(a.text(name)));
      a.go_to(2);
    }
  }
}

TEST_F(RowTest, ABookLockedElsewhereGetsNothing) {
  core::testing::OtherStation other(data());
  // The other station opens the book shared and then takes the whole-file lock.
  ASSERT_TRUE(other.areas.use(1, "FPOS2026", db::OpenMode::Shared));
  ASSERT_TRUE(other.areas.area(1).flock());
  BookRow x;
  x.X_DATUM = day(2026, 5, 4);
  x.X_CODE = "1000";
  x.X_EINNAHME = 10;
  // While that lock is held the append fails and writes nothing; after it is released the same
  // append succeeds.
  EXPECT_FALSE(KASSE_REP(cs.st, x));
  other.areas.close_all();
  EXPECT_EQ(book().lastrec(), 0u);
  EXPECT_TRUE(KASSE_REP(cs.st, x));
  EXPECT_EQ(book().lastrec(), 1u);
}

// Two stations appending rows to one book at the same moment: each append
// waits for the other's file lock instead of being turned away.
TEST_F(RowTest, TwoStationsAppendingAtOnceKeepEveryRow) {
  cs.st.areas.close_all();
  constexpr int kRows = 25;
  // Two processes with p = 0 and p = 1 each append 25 rows worth p + 1 units.
  const bool ok = pelora::testing::run_in_processes(2, [&](int p) {
    pelora::testing::HeadlessStation hs;
    sys::SystemClock clock;
    // Each process builds its own station on the shared data root with the real clock.
    core::Station st(hs.console, clock, cs.st.paths.root(), core::testing::test_options());
    log_in(st);
    if (!KASSE_OP(st, "FPOS", "2026", kDueArea)) return 1;
    BookRow x;
    x.X_CODE = "1000";
    for (int i = 0; i < kRows; ++i) {
      x.X_DATUM = day(2026, 1 + i % 12, 1 + p);
      x.X_EINNAHME = p + 1;
      // A failed append returns 10 + i, which names the row that was turned away.
      if (!KASSE_REP(st, x)) return 10 + i;
    }
    return 0;
  });
  ASSERT_TRUE(ok);
  ASSERT_TRUE(KASSE_OP(cs.st, "FPOS", "2026", kDueArea));
  const BookSums s = book_sums(book());
  // 25 × 1 + 25 × 2 = 75 units in total, in 50 rows.
  EXPECT_EQ(s.EINNAHME, Money::units(kRows * 1 + kRows * 2));
  EXPECT_EQ(book().lastrec(), 2u * kRows);
  cs.st.areas.close_all();
  // The index file must agree with the table after the concurrent appends.
  EXPECT_NTX_OK(data() / "FPOS2026.DBF", data() / "FPOS2026.NTX");
}

TEST_F(RowTest, TotalsBoxOverTheRowsTheFilterShows) {
  db::WorkArea& a = book();
  add_row(a, day(2026, 1, 5), "MIETE", 0, 250.5);
  add_row(a, day(2026, 1, 6), "EINZAHLUNG", 1200, 0, 300);
  add_row(a, day(2026, 2, 1), "SPAETER", 99, 0, 7);
  // The filter keeps the first two rows; the third, dated after it, is left out of every total.
  a.set_filter("DATUM<=ctod('31.01.26')");
  a.go_bottom();
  // The record position is saved so the test can check it is the same after the totals.
  const std::uint32_t at = a.recno();

  EXPECT_THROW(BH_SUMX(cs.st, 7), console::ScriptExhausted);
  auto s = shown();
  // Receipts 1,200.00 less payments 250.50 give the balance 949.50.
  EXPECT_EQ(s.text_at(13, 23, 25), " EINNAHMEN:      1,200.00");
  EXPECT_EQ(s.text_at(14, 23, 25), "  AUSGABEN:        250.50");
  EXPECT_EQ(s.text_at(15, 23, 26), std::string(26, '_'));
  EXPECT_EQ(s.text_at(16, 23, 25), "     SALDO:        949.50");
  EXPECT_EQ(a.recno(), at);

  // For book 10 one GESAMT total is shown, 300.00 over the filtered rows, and no balance line.
  EXPECT_THROW(BH_SUMX(cs.st, 10), console::ScriptExhausted);
  s = shown();
  EXPECT_EQ(s.text_at(13, 23, 21), " GESAMT:       300.00");
  EXPECT_FALSE(s.contains("SALDO"));
}

}  // namespace
}  // namespace pelora::cashbooks
