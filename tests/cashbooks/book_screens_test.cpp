/*
 * Tests the cash and account book screens through ScreenTest. It covers the filter text built from
 * the filter form, the contained-VAT rule, the browse keys that add, delete, edit and total rows,
 * the printouts on a printer and to PDF, and several processes writing into one book. Screen tests
 * seed rows with open() and add_row, close all areas, then call run() with a key script. run()
 * opens the book as the menu does and returns the screen as it stood when the keys ran out.
 * Results are read back through rows(), which opens the file from a separate station.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cashbooks/book_screen.h"
#include "cashbooks/cashbooks.h"
#include "cashbooks/settings.h"
#include "book_screen_fixture.h"
#include "cashbooks_fixture.h"
#include "core/codes.h"
#include "documents/documents.h"
#include "core/tables.h"
#include "core/settings.h"
#include "platform/console/headless_backend.h"
#include "platform/sys/process.h"
#include "platform/text/strings.h"
#include "../support/index_check.h"
#include "../support/processes.h"

namespace pelora::cashbooks {
namespace {

using testing::BookTest;
using testing::day;

// ---- Rules ---------------------------------------------------------------------------

TEST(BookFilter, NamesTheFilledInputsAndSetsDatesOnly) {
  struct Case {
    const char* what;
    bool von, bis;
    const char* code;
    const char* art;
    const char* bez;
    const char* filter;
    bool dates_only;
  };
  // Parts of the filter are joined with " .and.". The account is compared with X_CODE=CODE, and
  // the text with a containment test. dates_only is true only when both dates and nothing else are
  // given. The from-date alone still makes a filter but is not dates only.
  const Case cases[] = {
      {"dates", true, true, "", "", "", "DATUM>=X_DAT_VON .and. DATUM<=X_DAT_BIS", true},
      {"from only", true, false, "", "", "", "DATUM>=X_DAT_VON", false},
      {"dates and account", true, true, "4400", "", "", "DATUM>=X_DAT_VON .and. DATUM<=X_DAT_BIS .and. X_CODE=CODE", false},
      {"text and flag", false, false, "", "MIETE", "+", "alltrim(X_ART)$ART .and. BEZ=X_BEZ", false},
      {"nothing", false, false, "", "", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilterVars f;
    if (c.von) f.X_DAT_VON = day(2026, 3, 1);
    if (c.bis) f.X_DAT_BIS = day(2026, 3, 31);
    // The inputs are padded to the form's widths of 6, 60 and 1, so book_filter must treat a field
    // of blanks as not filled in.
    f.X_CODE = text::padr(c.code, 6);
    f.X_ART = text::padr(c.art, 60);
    f.X_BEZ = text::padr(c.bez, 1);
    EXPECT_EQ(book_filter(f), c.filter);
    EXPECT_EQ(dates_only(f), c.dates_only);
  }
}

TEST(BookRules, ContainedVatFromReceiptElsePaymentWithARate) {
  struct Case {
    double receipt, payment, rate, vat;
  };
  // Worked cases: 238 at 19 % holds 238 / 119 × 19 = 38, and 107 at 7 % holds 7. With both amounts
  // set, the receipt is used (119 gives 19). A zero rate, zero amounts or a negative receipt give
  // 0. 0.03 / 120 × 20 = 0.005 rounds up to 0.01.
  const Case cases[] = {
      {238, 0, 19, 38}, {0, 107, 7, 7}, {119, 53.5, 19, 19}, {238, 0, 0, 0}, {0, 0, 19, 0}, {-119, 0, 19, 0},
      // Exactly half a cent, rounded up once: 100.47 / 120 x 20 = 16.745.
      {100.47, 0, 20, 16.75}, {0, 100.47, 20, 16.75}, {0.03, 0, 20, 0.01}, {100.41, 0, 20, 16.74},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(contained_vat(c.receipt, c.payment, c.rate), c.vat) << c.receipt << " " << c.payment;
}

// ---- Screens -------------------------------------------------------------------------

using testing::kAll;
using testing::kSupervisor;
using testing::ScreenTest;

TEST_F(ScreenTest, AnEmptyBookOpensItsBrowseAndTakesTheFirstRow) {
  // Without a trailing space the run stops at the empty book's message. The space answers it and
  // opens the browse.
  const auto s = run(box(2), kAll);
  EXPECT_SCREEN_CONTAINS(s, "Kein Eintrag ! Bitte eine Taste druecken !");
  const auto b = run(box(2), kAll + " ");
  EXPECT_SCREEN_CONTAINS(b, "[F6]:Eing. [F7]/[Alt+F7]:Berech. [F8]:Konten  [F9]:Druck. [Esc]:Ende");
  EXPECT_SCREEN_CONTAINS(b, "BUCHUNGSTEXT");

  // F6, a receipt on the chart's account with its text, paid, 19 %: only
  // the fields of the simple books are written.
  run(box(2), kAll + " {F6}{Enter}" + "{Enter}4400{Enter}{Esc}" + "{Enter}238{Enter}+{Enter}19{Enter}");
  // The date comes from the fixture's clock (20.05.26), and the text MIETE from account 4400 left
  // with Esc in the chooser. BEARBEITER and ZAHL_ART stay empty here.
  EXPECT_EQ(rows("K2_2026", {"DATUM", "CODE", "ART", "EINNAHME", "AUSGABE", "BEZ", "MWST_S", "MWST_1", "BEARBEITER", "ZAHL_ART"}),
            (std::vector<std::string>{"20.05.26|4400|MIETE|238|0|+|19|0||"}));
}

TEST_F(ScreenTest, APaymentWithEscInItsAmountIsStillWrittenWithoutAmounts) {
  // {Down} chooses a payment. Esc in its amount still writes the row, with both amounts 0.
  run(box(1), kAll + " {F6}{Down}{Enter}" + "{Enter}4400{Enter}{Esc}" + "{Enter}{Esc}");
  EXPECT_EQ(rows("K1_2026", {"CODE", "ART", "EINNAHME", "AUSGABE"}), (std::vector<std::string>{"4400|MIETE|0|0"}));
  // Esc before the account asks nothing more and writes nothing.
  run(box(1), "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{F6}{Enter}{Esc}");
  // Still the one row from the first run.
  EXPECT_EQ(rows("K1_2026", {"CODE"}).size(), 1u);
}

TEST_F(ScreenTest, FilterOfABookWithRowsAndNoMatchGoesBackToTheBar) {
  db::WorkArea& a = open("K1_");
  testing::add_row(a, day(2026, 5, 2), "MIETE", 0, 10);
  cs.st.areas.close_all();
  // A from-date of 01.06.26 excludes the only row, a May row, so the screen returns to the bar
  // menu rather than showing the browse.
  const auto s = run(box(1), "{Enter}01.06.26{Enter}{Enter}{Enter}{Enter}{Enter} ");
  EXPECT_FALSE(s.contains("BUCHUNGSTEXT")) << s.dump();
  EXPECT_SCREEN_CONTAINS(s, "Listen/Aendern/Eingeben");
}

// A fragment with quotes and ".or." is a value the text must contain, never
// part of the filter.
TEST_F(ScreenTest, ATextFragmentWithQuotesStaysAValue) {
  db::WorkArea& a = open("K1_");
  testing::add_row(a, day(2026, 5, 2), "MIETE", 0, 10);
  testing::add_row(a, day(2026, 5, 3), "O'HARA \"X\" .OR. Y", 5);
  cs.st.areas.close_all();
  // The fragment goes into the text input of the filter form. Only the row whose text contains it
  // may be listed.
  const auto s = run(box(1), "{Enter}{Enter}{Enter}{Enter}\"X\" .OR.{Enter}{Enter}");
  EXPECT_SCREEN_CONTAINS(s, "O'HARA");
  EXPECT_FALSE(s.contains("MIETE")) << s.dump();
}

TEST_F(ScreenTest, TotalsLeaveOutClosingRowsAndTheDateRangeCountsThem) {
  db::WorkArea& a = open("K1_");
  testing::add_row(a, day(2026, 4, 30), "KASSENABSCHLUSS APRIL", 500);
  testing::add_row(a, day(2026, 5, 2), "MIETE", 0, 100);
  testing::add_row(a, day(2026, 5, 3), "VERKAUF", 300);
  cs.st.areas.close_all();
  // F7 leaves out the closing row of 500: receipts 300, payments 100, balance 300 − 100 = 200.
  const auto f7 = run(box(1), kAll + "{F7}");
  EXPECT_EQ(f7.text_at(13, 23, 25), " EINNAHMEN :       300.00");
  EXPECT_EQ(f7.text_at(16, 23, 25), "    SALDO  :       200.00");

  // Alt+F7 after a date-only filter from 01.05.26: April's closing row is
  // before the period and counts there.
  const auto r = run(box(1), "{Enter}01.05.26{Enter}31.05.26{Enter}{Enter}{Enter}{Enter}{Alt+F7}");
  // Alt+F7 carries the April closing row as the amount up to 01.05.26 (500), adds May's 300 in and
  // 100 out, and ends at 500 + 300 − 100 = 700.
  EXPECT_EQ(r.text_at(11, 4, 13), " bis 01.05.26");
  EXPECT_EQ(r.text_at(12, 16, 12), "      500.00");
  EXPECT_EQ(r.text_at(15, 16, 12), "      300.00");
  EXPECT_EQ(r.text_at(15, 41, 12), "      100.00");
  EXPECT_EQ(r.text_at(17, 62, 12), "      700.00");

  // With anything but dates in the filter Alt+F7 refuses, each screen with
  // its own words.
  const auto s = run(box(1), "{Enter}01.05.26{Enter}31.05.26{Enter}{Enter}MIETE{Enter}{Enter}{Alt+F7}");
  EXPECT_SCREEN_CONTAINS(s, "Fuer diese Berechnung muessen nur die Datumseingaben gemacht werden !");
  // The cash book gets a row of its own so that its Alt+F7 reaches the date check. With kAll no
  // dates were given, hence its own message.
  ASSERT_TRUE(KASSE_OP(cs.st, "BAR_", "2026", kCashArea));
  testing::add_row(cs.st.areas.area(kCashArea), day(2026, 5, 2), "MIETE", 0, 100);
  cs.st.areas.close_all();
  const auto x = run(cash(), kAll + "{Alt+F7}");
  EXPECT_SCREEN_CONTAINS(x, "Datum (von:?\?.?\?.?\? bis:?\?.?\?.?\?) notwendig !");
}


}  // namespace
}  // namespace pelora::cashbooks

namespace pelora::cashbooks {
namespace {

using testing::day;

// Adds two helpers for seeding a book: one writes a single field of the last row, the other adds a
// payment and a receipt.
class RowKeysTest : public ScreenTest {
 protected:
  // Sets a field of the last row of the book open in `a`.
  static void set_last(db::WorkArea& a, std::string_view field, const expr::Value& v) {
    // The last row is locked by its record number, written, committed and unlocked. The book must
    // already be open in a.
    a.go_bottom();
    ASSERT_TRUE(a.lock_record(a.recno()));
    a.put(field, v);
    a.commit();
    a.unlock_record(a.recno());
  }
  // MIETE is a payment of 100 on 2 May and VERKAUF a receipt of 300 on 3 May.
  void two_rows(std::string_view prefix, int area = kBookArea) {
    db::WorkArea& a = open(prefix, "2026", area);
    testing::add_row(a, day(2026, 5, 2), "MIETE", 0, 100);
    testing::add_row(a, day(2026, 5, 3), "VERKAUF", 300);
    cs.st.areas.close_all();
  }
};

// Del and Ctrl+Enter need P_B20; the simple books ask the supervisor code
// for the cell edit only, the account books for both, each once a screen.
TEST_F(RowKeysTest, DeleteAndCellEditNeedTheSupervisorRight) {
  two_rows("K1_");
  // Without P_B20, Del and Ctrl+Enter change nothing, but F6 still adds the third row with a
  // receipt of 5.
  cs.st.g.P_B20 = false;
  run(box(1), kAll + "{Del}{Ctrl+Enter}{F6}{Enter}{Enter}4400{Enter}{Esc}{Enter}5{Enter}{Enter}{Enter}");
  EXPECT_EQ(rows("K1_2026", {"ART", "EINNAHME"}),
            (std::vector<std::string>{"MIETE|0", "VERKAUF|300", "MIETE|5"}));

  cs.st.g.P_B20 = true;
  // With P_B20 the simple book deletes without asking for the code. rows() shows no "*" entry, so
  // the first row is removed from the file.
  const auto s = run(box(1), kAll + "{Del}J{Enter}");
  EXPECT_SCREEN_CONTAINS(s, "Geloescht !  Bitte eine Taste druecken !");
  EXPECT_EQ(rows("K1_2026", {"ART"}), (std::vector<std::string>{"VERKAUF", "MIETE"}));

  // The code once, then the second edit goes straight to the cell.
  run(box(1), kAll + "{Ctrl+Enter}chef2024" "01.04.26{Enter}" "{Ctrl+Enter}" "02.04.26{Enter}");
  EXPECT_EQ(rows("K1_2026", {"DATUM", "ART"}), (std::vector<std::string>{"02.04.26|VERKAUF", "20.05.26|MIETE"}));
}

TEST_F(RowKeysTest, AccountBooksAskTheCodeOnceForDeleteAndEdit) {
  two_rows("BAR_", kCashArea);
  // A wrong code refuses; the right one is asked once for both keys.
  run(cash(), kAll + "{Del}falsch12 {Del}chef2024J{Enter} {Ctrl+Enter}03.04.26{Enter}");
  EXPECT_EQ(rows("BAR_2026", {"DATUM", "ART"}), (std::vector<std::string>{"03.04.26|VERKAUF"}));
  const auto s = run(cash(), kAll + "{Del}chef2024J{Enter}");
  EXPECT_SCREEN_CONTAINS(s, "Geloescht ! Bitte eine Taste druecken !");
}

TEST_F(RowKeysTest, AnAgencyEntryIsCopiedIntoTheCashBookOfTheChosenYear) {
  struct Case {
    const char* what;
    std::string type_keys;  // in the payment-type menu
    std::string detail_keys;
    std::string year_keys;
    const char* copy;
    const char* not_there;
  };
  // Two Downs in the payment-type menu choose a transfer, copied into S_U_ of the year kept with
  // Enter. The first entry is cash, copied into BAR_ of the typed year 2027. Either way 238 at 19
  // % holds 38.
  const Case cases[] = {
      {"transfer, this year", "{Down}{Down}{Enter}", "{Enter}{Enter}{Enter}{Enter}{Enter}", "{Enter}", "S_U_2026", "BAR_2026"},
      {"cash, next year", "{Enter}", "{Enter}", "2027{Enter}", "BAR_2027", "S_U_2027"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run(agency("001"), kAll + " {F6}{Enter}" + c.type_keys + "{Enter}8400{Enter}{Esc}" + "{Enter}238{Enter}" +
                           c.detail_keys + "19{Enter}+{Enter}{Enter}{Enter}" + c.year_keys);
    const std::vector<std::string> fields{"ART", "EINNAHME", "MWST_S", "MWST_1", "AGT_CODE", "BEARBEITER"};
    const std::vector<std::string> want{"ERLOESE|238|19|38|001|ANNA"};
    EXPECT_EQ(rows(c.copy, fields), want);
    // The book that was not chosen either has no file for that year or holds no such row.
    EXPECT_TRUE(!exists(std::string(c.not_there) + ".DBF") || rows(c.not_there, fields).empty());
  }
  // The agency book keeps both entries, each with its payment type and the VAT amount of 38.
  EXPECT_EQ(rows("A0012026", {"ART", "ZAHL_ART", "MWST_1"}),
            (std::vector<std::string>{"ERLOESE|UEBERWEISUNG|38", "ERLOESE|BAR|38"}));
}

TEST_F(RowKeysTest, ACreditChosenInTheCashBookWritesNothing) {
  // Two Downs in the cash book's menu choose a credit, and no row is written.
  run(cash(), kAll + " {F6}{Down}{Down}{Enter}");
  EXPECT_TRUE(rows("BAR_2026", {"ART"}).empty());
}

TEST_F(RowKeysTest, TheVatColumnAndTheRateEditRecomputeTheVatAmount) {
  db::WorkArea& a = open("BAR_", "2026", kCashArea);
  testing::add_row(a, day(2026, 5, 2), "VERKAUF", 119);
  set_last(a, "MWST_S", expr::Value(19.0));
  testing::add_row(a, day(2026, 5, 3), "EINKAUF", 0, 53.5);
  set_last(a, "MWST_S", expr::Value(7.0));
  cs.st.areas.close_all();
  // Seven Rights reach the VAT amount column. Six, as used below, reach the rate.
  const std::string to_vat = "{Right}{Right}{Right}{Right}{Right}{Right}{Right}";
  // Alt+M on the first row, then every row the cursor reaches in the VAT
  // column gets the amount of its rate.
  run(cash(), kAll + to_vat + "{Alt+M}{Down}");
  // 119 at 19 % holds 19, and the payment 53.5 at 7 % holds 3.5.
  EXPECT_EQ(rows("BAR_2026", {"MWST_1"}), (std::vector<std::string>{"19", "3.5"}));
  // Walking the column again writes nothing.
  const auto before = std::filesystem::last_write_time(data() / "BAR_2026.DBF");
  run(cash(), kAll + to_vat + "{Down}{Up}{Alt+M}");
  // An unchanged write time shows that rows whose VAT amount already fits are not written again.
  EXPECT_EQ(std::filesystem::last_write_time(data() / "BAR_2026.DBF"), before);
  // Enter on the rate: the new rate and its VAT amount.
  run(cash(), kAll + "{Right}{Right}{Right}{Right}{Right}{Right}{Enter}7{Enter}");
  // The first row's rate becomes 7, so 119 / 107 × 7 = 7.785, stored as 7.79.
  EXPECT_EQ(rows("BAR_2026", {"MWST_S", "MWST_1"}), (std::vector<std::string>{"7|7.79", "7|3.5"}));
}

TEST_F(RowKeysTest, TheRemarksViewerWalksTheRowsWithARemark) {
  db::WorkArea& a = open("BAR_", "2026", kCashArea);
  // The second row has no remark, so the viewer must pass over it.
  for (const char* remark : {"ERSTE", "", "DRITTE", "VIERTE"}) {
    testing::add_row(a, day(2026, 5, 2), "ROW", 1);
    set_last(a, "BEMERKUNG", expr::Value(remark));
  }
  cs.st.areas.close_all();
  struct Case {
    const char* keys;
    const char* shown;
  };
  // The viewer starts at the last row. Two Ups skip the empty row to reach ERSTE, and a third
  // stays there. Ctrl+PgUp then Down lands on DRITTE, and Ctrl+PgDn then Down stays on VIERTE.
  for (const Case& c : {Case{"", "VIERTE"}, Case{"{Up}{Up}", "ERSTE"}, Case{"{Up}{Up}{Up}", "ERSTE"},
                        Case{"{Ctrl+PgUp}{Down}", "DRITTE"}, Case{"{Ctrl+PgUp}{Ctrl+PgDn}{Down}", "VIERTE"}}) {
    SCOPED_TRACE(c.keys);
    const auto s = run(cash(), kAll + "{F5}" + c.keys);
    EXPECT_EQ(s.text_at(15, 5, 7 + static_cast<int>(std::string_view(c.shown).size())),
              std::string(" BEM.: ") + c.shown);
  }
}

TEST_F(RowKeysTest, TheBalanceLineAndItsWarning) {
  db::WorkArea& a = open("BAR_", "2026", kCashArea);
  testing::add_row(a, day(2025, 5, 20), "VORJAHR", 1000);
  testing::add_row(a, day(2026, 5, 2), "MAI", 0, 300);
  testing::add_row(a, day(2026, 5, 20), "HEUTE", 0, 50);
  testing::add_row(a, day(2026, 4, 2), "APRIL", 20);
  cs.st.areas.close_all();
  const auto s = run(cash(), kAll);
  // With the clock on 20.05.26, the total is 1000 + 20 − 300 − 50 = 670, and the day holds only
  // today's payment of 50.
  EXPECT_EQ(s.text_at(21, 2, 51), "SALDO (Gesamt/Monat/Tag): 670.00 / 650.00 / -50.00 ");
  EXPECT_FALSE(s.contains("WARNUNG"));
  // The rows stay the same. The warning appears only once the setting is on.
  cs.st.settings.put(kNegativeWarning, true);
  const auto w = run(cash(), kAll);
  EXPECT_SCREEN_CONTAINS(w, "WARNUNG ! SALDO im SOLL !");
}

TEST_F(RowKeysTest, ACardNumberTypedIntoACellIsStoredMasked) {
  two_rows("S_U_", kChequeArea);
  std::string to_card;
  for (int i = 0; i < 12; ++i) to_card += "{Right}";  // DATUM .. BANK_KNR
  // The code is given with the first Ctrl+Enter, and Esc leaves that cell, so the edit in the card
  // column asks for nothing more. The number is kept only as twelve stars and its last four
  // digits, on screen and in the file.
  const auto s = run(cheques(), kAll + "{Ctrl+Enter}chef2024{Esc}" + to_card + "{Ctrl+Enter}4111111111111111{Enter}");
  EXPECT_EQ(rows("S_U_2026", {"BANK_KNR"}), (std::vector<std::string>{"************1111", ""}));
  EXPECT_SCREEN_CONTAINS(s, "************1111");
}

}  // namespace
}  // namespace pelora::cashbooks

namespace pelora::cashbooks {
namespace {

using testing::day;

// ---- The printout -------------------------------------------------------------------

class PrintTest : public ScreenTest {
 protected:
  // One row in April (carried forward) and 70 in May, enough for a page
  // break on paper.
  void fill() {
    // The April row of 1000 is carried forward. 70 rows of 10 in and 1 out fill May, their days
    // cycling from 1 to 28.
    db::WorkArea& a = open("K1_");
    testing::add_row(a, day(2026, 4, 30), "VORMONAT", 1000);
    for (int i = 0; i < 70; ++i) testing::add_row(a, day(2026, 5, 1 + i % 28), "ZEILE " + std::to_string(i), 10, 1);
    cs.st.areas.close_all();
  }
  // The May filter (dates only), then F9 with `answers`.
  std::string print_keys(std::string_view answers) {
    return "{Enter}01.05.26{Enter}31.05.26{Enter}{Enter}{Enter}{Enter}{F9}" + std::string(answers);
  }
};

TEST_F(PrintTest, ToThePrinterWithCarryForwardAndAPageBreak) {
  fill();
  const std::filesystem::path printer = cs.hs.root.path() / "printer.txt";
  // The printer output goes to this file, so the printed bytes can be read back.
  cs.st.g.P_DOSPRN = printer.string();
  run(box(1), print_keys("D{Enter}N{Enter}J{Enter}"));
  std::ifstream in(printer, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string out = bytes.str();
  for (const char* t : {"E I N N A H M E N  /  A U S G A B E N          [ KASSE-1 2026 ]",
                        "von: 01.05.26  bis: 31.05.26", "Uebertrag bis: 01.05.26", "ZEILE 69"})
    EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
  // The foot of page 1 and the head of page 2 carry the same running
  // totals, the carry-forward included; the first page has no number.
  const std::size_t foot = out.find("GESAMT:"), page = out.find("Seite:"), carry = out.find("UEBERTRAG:");
  ASSERT_NE(foot, std::string::npos) << out;
  ASSERT_NE(page, std::string::npos);
  ASSERT_NE(carry, std::string::npos);
  EXPECT_LT(foot, page);
  EXPECT_LT(page, carry);
  EXPECT_NE(out.find('\f'), std::string::npos);
  EXPECT_LT(out.find('\f', foot), page);
  // The first page has no number, so the first "Seite:" found belongs to page 2.
  EXPECT_EQ(out.substr(page + 7, 2), " 2");
  // The offsets skip the labels "GESAMT:" and "UEBERTRAG:", so only the sums themselves are
  // compared.
  const std::string foot_sums = out.substr(foot + 9, 22), carry_sums = out.substr(carry + 12, 22);
  EXPECT_EQ(foot_sums, carry_sums);
  // The end: all 70 rows and the carry-forward.
  EXPECT_NE(out.find("   1700.00       70.00"), std::string::npos) << out;
  EXPECT_NE(out.find("SALDO:     1630.00"), std::string::npos) << out;
}

TEST_F(PrintTest, ToPdfWithoutPageBreaks) {
  fill();
  run(box(1), print_keys("P{Enter}J{Enter}"));
  std::filesystem::path pdf;
  // The last .PDF found in the PDF directory is taken.
  for (const auto& e : std::filesystem::directory_iterator(cs.st.paths.dir(sys::Dir::Pdf)))
    if (e.path().extension() == ".PDF") pdf = e.path();
  ASSERT_FALSE(pdf.empty());
  // pdftotext with -layout keeps the columns in line, so the searches match the printed rows.
  const sys::ProcessResult r = sys::run_process(std::vector<std::string>{"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"});
  ASSERT_TRUE(r.ok()) << r.error << r.stderr_text;
  const std::string& out = r.stdout_text;
  for (const char* t : {"Uebertrag bis: 01.05.26", "ZEILE 0", "ZEILE 69", "GESAMT:", "SALDO:"})
    EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
  // The PDF has no page breaks, so no carry-over line appears.
  EXPECT_EQ(out.find("UEBERTRAG:"), std::string::npos);
  EXPECT_NE(out.find("1630.00"), std::string::npos);
}

// ---- Several stations ---------------------------------------------------------------

// Two stations add rows to the cheque/transfer book (one as a simple row,
// one as a hand entry of that book) while a third posts agency entries
// with their copies into the same book: every row is there, none is blank,
// and every agency entry has its copy or neither is written.
TEST_F(ScreenTest, ThreeStationsAddingAndPostingIntoOneBook) {
  // The agency book is opened and closed once before the processes start.
  ASSERT_TRUE(KASSE_OP(cs.st, "A001", "2026", kBookArea));
  cs.st.areas.close_all();
  constexpr int kRows = 20;
  // Process 0 appends simple rows to S_U_. Process 1 posts account rows there with year argument
  // 0. Process 2 posts into agency book A001 with 2026, and its copies go into S_U_2026.
  const bool ok = pelora::testing::run_in_processes(3, [&](int p) {
    pelora::testing::HeadlessStation hs;
    sys::SystemClock clock;
    // Each process builds its own station, console and system clock on the same data root.
    core::Station st(hs.console, clock, cs.st.paths.root(), core::testing::test_options());
    log_in(st);
    const OpenBook book = p == 2 ? OpenBook{5, "A001", "2026", kBookArea, "001"}
                                 : OpenBook{8, "S_U_", "2026", kChequeArea, ""};
    if (!KASSE_OP(st, book.KASSE, book.X_JAHR, book.area)) return 1;
    for (int i = 0; i < kRows; ++i) {
      const std::string art = "P" + std::to_string(p) + " " + std::to_string(i);
      if (p == 0) {
        SimpleRow r;
        r.DATUM = day(2026, 5, 1 + i % 28);
        r.CODE = "1200";
        r.ART = art;
        r.EINNAHME = 1;
        if (!append_simple_row(st, st.areas.area(book.area), r)) return 10;
        continue;
      }
      PaymentVars x;
      x.X_DATUM = day(2026, 5, 1 + i % 28);
      x.X_CODE = "8400";
      x.X_ART = art;
      x.X_EINNAHME = 10;
      x.X_ZA_MENU = 3;
      x.X_ZAHL_ART = "UEBERWEISUNG";
      const Posted r = post_account_row(st, book, x, p == 2 ? 2026 : 0);
      // Only NotOpened counts as a failure. Other outcomes are accepted, so the checks below match
      // copies to agency rows rather than to kRows.
      if (r == Posted::NotOpened) return 11;
    }
    return 0;
  });
  ASSERT_TRUE(ok);
  const std::vector<std::string> book = rows("S_U_2026", {"CODE", "ART"});
  const std::vector<std::string> agency = rows("A0012026", {"CODE", "ART"});
  int by[3] = {0, 0, 0};
  for (const std::string& r : book) {
    ASSERT_TRUE(r.starts_with("1200|P0 ") || r.starts_with("8400|P1 ") || r.starts_with("8400|P2 ")) << r;
    // In "1200|P0 …" the process digit stands at index 6, after "CODE|P".
    ++by[r[6] - '0'];
  }
  EXPECT_EQ(by[0], kRows);
  EXPECT_EQ(by[1], kRows);
  // Process 2's rows in the shared book must equal the agency rows in number, one copy per entry.
  EXPECT_EQ(by[2], static_cast<int>(agency.size())) << "each agency entry with its copy";
  for (const std::string& r : agency)
    EXPECT_NE(std::find(book.begin(), book.end(), r), book.end()) << r;
  EXPECT_GT(agency.size(), 0u);
  EXPECT_NTX_OK(data() / "S_U_2026.DBF", data() / "S_U_2026.NTX");
  EXPECT_NTX_OK(data() / "A0012026.DBF", data() / "A0012026.NTX");
}

}  // namespace
}  // namespace pelora::cashbooks

namespace pelora::cashbooks {
namespace {

using testing::day;

// The account books differ by their key line and their columns.
TEST_F(ScreenTest, KeyLinesAndColumnsOfEachAccountBook) {
  // With P_AGT set to "001", A001 is the own agency's book and shows no [Strg+F7] report.
  cs.st.g.P_AGT = "001";
  struct Case {
    OpenBook book;
    const char* keys;
    int columns;
  };
  const Case cases[] = {
      {{5, "A001", "2026", kBookArea, "001"}, "[F5]:Bem. Suchen [F6]:Eingeben [F9]:Drucken [Esc]:Ende", 16},
      {{5, "A005", "2026", kBookArea, "005"}, "[F5]:Bem. Suchen [F6]:Eingeben [Strg+F7]:Report [F9]:Drucken [Esc]:Ende", 16},
      {{6, "V012", "2026", kBookArea, "012"}, "[F5]:Bem. Suchen [F6]:Eingeben [Strg+F7]:Report [F9]:Drucken [Esc]:Ende", 16},
      {{7, "BAR_", "2026", kCashArea, ""}, "[F6]:Eingeben [Alt+F6]:Uebertrag [Alt+F7]:Berech. [F9]:Druck. [F10]:Abschl.", 12},
      {{8, "S_U_", "2026", kChequeArea, ""}, "[F6]:Eingeben [Alt+F6]:Uebertrag [F7]:Berechnen [F9]:Drucken [Esc]:Ende", 22},
      {{9, "BANK", "2026", kBankArea, ""}, "[F6]:Eingeben [F7]/[Alt+F7]:Berechnen [F9]:Drucken [Esc]:Ende", 21},
      {{10, "FPOS", "2026", kDueArea, ""}, "[F6]:Eingeben [Alt+F6]:Uebertrag [F7]:Berechnen [F9]:Drucken [Esc]:Ende", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.book.KASSE);
    const auto s = run(c.book, kAll + " ");
    EXPECT_EQ(s.text_at(23, 1, static_cast<int>(std::string_view(c.keys).size())), c.keys);
    db::WorkArea& a = open(c.book.KASSE, "2026", c.book.area);
    EXPECT_EQ(BH_X_DEC(cs.st, c.book.X_MENU, a).size(), static_cast<std::size_t>(c.columns));
    cs.st.areas.close_all();
  }
  // Ledger codes head the cash and bank amounts HABEN and SOLL.
  cs.st.settings.put(kLedgerCodes, true);
  db::WorkArea& bank = open("BANK", "2026", kBankArea);
  // With ledger codes on, the amount columns at index 3 and 4 of the bank book are headed HABEN
  // and SOLL.
  const auto cols = BH_X_DEC(cs.st, 9, bank);
  EXPECT_EQ(cols[3].heading, "HABEN");
  EXPECT_EQ(cols[4].heading, "SOLL");
}

// Ctrl+F8 shows the invoice information of rows with the invoice payment
// account, whichever code the setting names; Ctrl+F7 shows no statement in
// the own agency's book.
TEST_F(ScreenTest, InvoiceInformationFollowsTheInvoicePaymentAccount) {
  db::WorkArea& a = open("BAR_", "2026", kCashArea);
  testing::add_row(a, day(2026, 5, 2), "AGT:001   BCH-NR:7", 100);
  a.go_bottom();
  ASSERT_TRUE(a.lock_record(a.recno()));
  a.set_text("CODE", "RECH");
  a.commit();
  a.unlock_record(a.recno());
  cs.st.areas.close_all();
  // Under the default setting Ctrl+F8 finds no information for this row. After the setting names
  // "ZAHL", the message no longer appears.
  EXPECT_SCREEN_CONTAINS(run(cash(), kAll + "{Ctrl+F8}"), "Keine Info gefunden !");
  cs.st.settings.put(kInvoicePaymentCode.def(), "ZAHL");
  EXPECT_FALSE(run(cash(), kAll + "{Ctrl+F8}").contains("Keine Info"));

  cs.st.g.P_AGT = "001";
  // A001 is the own agency's book under P_AGT "001", so Ctrl+F7 shows no statement there, while
  // A005 still shows one.
  EXPECT_FALSE(run(agency("001"), kAll + " {Ctrl+F7}").contains("Abrechnungsbetraege"));
  EXPECT_SCREEN_CONTAINS(run(agency("005"), kAll + " {Ctrl+F7}"), "Abrechnungsbetraege");
}

}  // namespace
}  // namespace pelora::cashbooks

namespace pelora::cashbooks {
namespace {

using testing::day;

// The account in the filter is compared whole, trailing blanks ignored.
TEST_F(ScreenTest, TheAccountFilterComparesTheWholeCode) {
  db::WorkArea& a = open("K1_");
  // The codes 44001 (longer) and 440 (shorter) must not match a filter for 4400 in either
  // direction.
  for (const char* code : {"4400", "44001", "440"}) {
    testing::add_row(a, day(2026, 5, 2), std::string("KONTO ") + code, 1);
    a.go_bottom();
    ASSERT_TRUE(a.lock_record(a.recno()));
    a.set_text("CODE", code);
    a.commit();
    a.unlock_record(a.recno());
  }
  cs.st.areas.close_all();
  const auto s = run(box(1), "{Enter}{Enter}{Enter}4400{Enter}{Enter}{Enter}");
  EXPECT_SCREEN_CONTAINS(s, "KONTO 4400 ");
  EXPECT_FALSE(s.contains("KONTO 44001")) << s.dump();
  EXPECT_FALSE(s.contains("KONTO 440 ")) << s.dump();
}

}  // namespace
}  // namespace pelora::cashbooks
