// The account books' printouts: the book list (F9) in both layouts with
// carry-forward, a signed balance and the statement, and the cash report
// (Ctrl+F9) with the balance of the day before; on the printer and to PDF.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printout_fixture.h"
#include "cashbooks/settings.h"
#include "core/tables.h"

namespace pelora::cashbooks {
namespace {

using testing::day;
using testing::kAll;
using testing::PrintoutTest;

class AccountPrintTest : public PrintoutTest {
 protected:
  void add(std::string_view prefix, text::Date d, std::string_view art, double betrag, double in, double out,
           double credit = 0, double bch = 0, double commission = 0) {
    db::WorkArea& a = open(prefix, "2026", 130);
    ASSERT_TRUE(a.append_blank());
    a.set_date("DATUM", d);
    a.set_text("CODE", "8400");
    a.set_text("ART", art);
    a.set_num("BETRAG", betrag);
    a.set_num("EINNAHME", in);
    a.set_num("AUSGABE", out);
    a.set_num("GUTSCHRIFT", credit);
    a.set_num("BCH_NR", bch);
    a.set_num("AGT_PROV", commission);
    a.commit();
    a.unlock();
    cs.st.areas.close_all();
  }
  static std::string dates(std::string_view from, std::string_view to) {
    return "{Enter}" + std::string(from) + "{Enter}" + std::string(to) + "{Enter}{Enter}{Enter}{Enter}";
  }
};

// The cash book on the printer: carried from before the from-date, the
// booking's passenger under its row, and payments above receipts give a
// negative "SALDO =".
TEST_F(AccountPrintTest, TheCashBookListWithCarryForwardAndASignedBalance) {
  cs.st.settings.put(kPassengerName, true);
  {
    db::WorkArea* pl = core::open_table(cs.st, {"PL_"});
    ASSERT_NE(pl, nullptr);
    ASSERT_TRUE(pl->append_blank());
    pl->set_num("BCH_NR", 77);
    pl->set_text("NAME", "MUELLER");
    pl->set_text("VORNAME", "HANS");
    pl->commit();
    pl->unlock();
    cs.st.areas.close_all();
  }
  add("BAR_", day(2026, 4, 30), "VORMONAT", 0, 100, 0);
  add("BAR_", day(2026, 5, 2), "VERKAUF", 0, 50, 0, 0, 77);
  add("BAR_", day(2026, 5, 3), "MIETE", 0, 0, 300);
  to_printer();
  run(cash(), dates("01.05.26", "31.05.26") + "{F9}D{Enter}N{Enter}J{Enter}");
  const std::string out = printed();
  for (const char* t : {"BAR-KASSE 2026", "von: 01.05.26  bis: 31.05.26",
                        "DATUM    KONTO BUCHUNGSTEXT", "EINZAHLUNG AUSZAHLUNG GUTSCHRIFT ZAHL-ART BELEG-NR SCHECK-NR BANK",
                        "MUELLER, HANS"})
    EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
  EXPECT_NE(line_of(out, "Uebertrag bis: 01.05.26").find("100.00"), std::string::npos) << out;
  EXPECT_EQ(out.find("VORMONAT"), std::string::npos);
  // Carried 100 + 50 in, 300 out: an overdraft of 150.
  EXPECT_NE(line_of(out, "GESAMT:").find("150.00     300.00"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "SALDO =").find("-150.00"), std::string::npos) << out;
  // The passenger stands below the row of the booking.
  EXPECT_LT(out.find("VERKAUF"), out.find("MUELLER, HANS"));
  EXPECT_LT(out.find("MUELLER, HANS"), out.find("MIETE"));
}

// An agency's account to PDF: the address, layout B, and the statement
// whose balance is the one Ctrl+F7 shows.
TEST_F(AccountPrintTest, AnAgencyBookToPdfEndsWithTheStatementOfCtrlF7) {
  add("A005", day(2026, 3, 1), "ABRECHNUNG 12", 1000, 0, 0);
  add("A005", day(2026, 3, 5), "ZAHLUNG", 0, 600, 0);
  add("A005", day(2026, 3, 9), "GUTSCHRIFT", 0, 0, 0, 100);
  OpenBook b{5, "A005", "2026", kBookArea, "005", {"REISEN AM MEER", "SCHULZ", "EVA", "STRANDWEG 3", "26548", "NORDERNEY"}};
  EXPECT_SCREEN_CONTAINS(run(b, kAll + " {Ctrl+F7}"), "[ SOLL ] :      300.00");
  run(b, kAll + " {F9}P{Enter}J{Enter}");
  const std::string out = pdf_text();
  for (const char* t : {"REISEN AM MEER", "SCHULZ EVA", "STRANDWEG 3", "NORDERNEY",
                        "BETRAG EINZAHLUNG AUSZAHLUNG GUTSCHRIFT ZAHL-ART BELEG-NR SCHECK-NR", "ABRECHNUNG 12",
                        "Bisherige Abrechnungsbetraege(BETRAG) :", "- Geleistete Zahlungen ......(EINNAHME) :"})
    EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
  EXPECT_NE(line_of(out, "AGT-KASSE (005) 2026").find("REISEN AM MEER"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "= Saldo .......................[ SOLL ] :").find("300.00"), std::string::npos) << out;
  // No balance of layout A and no page break on a PDF.
  EXPECT_EQ(out.find("SALDO ="), std::string::npos);
  EXPECT_EQ(out.find("UEBERTRAG:"), std::string::npos);
}

// An agency's account past a hundred millions: the statement box
// (Ctrl+F7), the totals box (F7) and the printout (F9) show every sum,
// without separators and then wider, never as stars; the boxes leave the
// browse as it was.
TEST_F(AccountPrintTest, SumsOfALargeAccountShowTheirValues) {
  for (int i = 0; i < 12; ++i) add("A005", day(2026, 3, 1 + i), "ABRECHNUNG", 9000000, 9000000, 0);
  add("A005", day(2026, 4, 1), "ABRECHNUNG", 9000000, 0, 0);
  add("A005", day(2026, 4, 2), "ABRECHNUNG", 9000000, 0, 0);
  const OpenBook b{5, "A005", "2026", kBookArea, "005", {"REISEN AM MEER", "", "", "", "", ""}};
  // 126,000,000 settled, 108,000,000 paid: 18,000,000 owed.
  const auto statement = run(b, kAll + " {Ctrl+F7}");
  for (const char* t : {"Bisherige Abrechnungsbetraege (BETRAG):126000000.00",
                        "- Geleistete Zahlungen ......(EINNAHME) :108000000.00", "[ SOLL ] : 18000000.00"})
    EXPECT_SCREEN_CONTAINS(statement, t);
  const auto totals = run(b, kAll + " {F7}");
  for (const char* t : {" EINNAHMEN:  108000000.00 ", "  AUSGABEN:          0.00 ", "     SALDO:  108000000.00 "})
    EXPECT_SCREEN_CONTAINS(totals, t);
  for (const auto* screen : {&statement, &totals}) EXPECT_FALSE(screen->contains("*")) << screen->dump();

  const auto browse = run(b, kAll + " ");
  for (const char* keys : {"{Ctrl+F7}{Enter}", "{F7}{Enter}"}) {
    SCOPED_TRACE(keys);
    const auto after = run(b, kAll + " " + keys);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(after.line(r), browse.line(r)) << r;
  }

  to_printer();
  run(b, kAll + " {F9}D{Enter}N{Enter}");
  const std::string out = printed();
  // The row's sums move it on, one blank after each, rather than print stars.
  EXPECT_NE(line_of(out, "GESAMT:").find("GESAMT: 126000000.00 108000000.00       0.00       0.00"), std::string::npos)
      << out;
  EXPECT_NE(line_of(out, "Bisherige Abrechnungsbetraege(BETRAG) :").find(":126000000.00"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "(EINNAHME) :").find(":108000000.00"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "[ SOLL ] :").find("[ SOLL ] : 18000000.00"), std::string::npos) << out;
  EXPECT_EQ(out.find('*'), std::string::npos) << out;
}

// With own-agency accounting the agency's list ends with the commission
// of its rows and the VAT it contains, rounded once: 100.47 at 20 % holds
// 16.745, printed 16.75.
TEST_F(AccountPrintTest, TheCommissionAndTheVatItContainsUnderAnAgencyList) {
  cs.st.settings.put(kOwnAgencyAccounting, true);
  cs.st.g.P_VERSION = "V1";
  cs.st.g.P_MWST = 20;
  add("A005", day(2026, 3, 1), "ABRECHNUNG 12", 1000, 0, 0, 0, 0, 60.00);
  add("A005", day(2026, 3, 2), "ABRECHNUNG 13", 500, 0, 0, 0, 0, 40.47);
  OpenBook b{5, "A005", "2026", kBookArea, "005", {"REISEN AM MEER", "SCHULZ", "EVA", "STRANDWEG 3", "26548", "NORDERNEY"}};
  run(b, kAll + " {F9}P{Enter}J{Enter}N{Enter}J{Enter}J{Enter}");
  const std::string out = pdf_text();
  EXPECT_NE(line_of(out, "Agenturprovision:").find("100.47"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "Mehrwertsteuer").find("16.75"), std::string::npos) << out;
}

// Payment type, receipt number and cheque number stand apart in both
// layouts, each under its heading, however long they are.
TEST_F(AccountPrintTest, PaymentTypeReceiptAndChequeNumberStandApart) {
  struct Case {
    const char* prefix;
    OpenBook book;
    std::string keys;
  } cases[] = {
      {"BAR_", cash(), kAll + "{F9}D{Enter}N{Enter}N{Enter}"},
      {"A005", {5, "A005", "2026", kBookArea, "005", {"REISEN AM MEER", "", "", "", "", ""}},
       kAll + " {F9}D{Enter}N{Enter}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    add(c.prefix, day(2026, 3, 1), "RATE 4711", 0, 600, 0);
    {
      db::WorkArea& a = open(c.prefix, "2026", 130);
      a.go_top();
      ASSERT_TRUE(a.rlock());
      a.set_text("ZAHL_ART", "UEBERWEISUNG");
      a.set_text("BELEG_NR", "B5678901");
      a.set_text("SCHECK_NR", "S12345678");
      a.commit();
      a.unlock();
      cs.st.areas.close_all();
    }
    to_printer();
    run(c.book, c.keys);
    const std::string out = printed();
    EXPECT_NE(line_of(out, "RATE 4711").find("UEBERWEI B5678901 S12345678"), std::string::npos) << out;
  }
}

// The cash report of one day to PDF: that day beside the title, the
// balance of every earlier row as the day before's, a running balance,
// and a shortfall printed with its sign.
TEST_F(AccountPrintTest, TheCashReportOfOneDayWithTheDayBeforeAndANegativeStock) {
  add("BAR_", day(2026, 4, 1), "ANFANG", 0, 1000, 0);
  add("BAR_", day(2026, 5, 1), "EINKAUF", 0, 0, 200);
  add("BAR_", day(2026, 5, 2), "VERKAUF", 0, 50, 0);
  add("BAR_", day(2026, 5, 2), "BANK", 0, 0, 1000);
  add("BAR_", day(2026, 5, 3), "SPAETER", 0, 10, 0);
  run(cash(), dates("02.05.26", "02.05.26") + "{Ctrl+F9}P{Enter}J{Enter}");
  const std::string out = pdf_text();
  EXPECT_NE(line_of(out, "KASSENBERICHT (BARKASSE)").find("02.05.26"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "Kassenbestand des Vortages").find("800.00"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "VERKAUF").find("850.00"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "BANK   ").find("-150.00"), std::string::npos) << out;
  EXPECT_EQ(out.find("SPAETER"), std::string::npos);
  EXPECT_NE(line_of(out, "SUMME:").find("850.00    1000.00    -150.00"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "- AUSGABEN:").find("1000.00"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "= KASSENBESTAND:").find("-150.00"), std::string::npos) << out;
  EXPECT_NE(out.find("Unterschrift ____________________________"), std::string::npos) << out;
}

// On the printer a long book list breaks after row 57: the totals at the
// foot, the page number 10 rows down (no letterhead) and the totals carried
// over below it.
TEST_F(AccountPrintTest, TheBookListBreaksItsPagesOnThePrinter) {
  for (int i = 0; i < 70; ++i) add("BAR_", day(2026, 5, 1 + i % 28), "ZEILE " + std::to_string(i), 0, 10, 1);
  to_printer();
  run(cash(), kAll + "{F9}D{Enter}N{Enter}");
  const std::string out = printed();
  const std::size_t foot = out.find("GESAMT:"), ff = out.find('\f'), page = out.find("Seite:  2"),
                    carry = out.find("UEBERTRAG:");
  ASSERT_NE(foot, std::string::npos) << out;
  ASSERT_NE(page, std::string::npos) << out;
  ASSERT_NE(carry, std::string::npos) << out;
  EXPECT_LT(foot, ff);
  EXPECT_LT(ff, page);
  EXPECT_LT(page, carry);
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "\r\n";
  EXPECT_EQ(out.substr(ff, 21), "\f" + ten);
  const auto rest = [&out](std::size_t p) { return out.substr(p, out.find_first_of("\r\f", p) - p); };
  EXPECT_EQ(rest(foot + 7), rest(carry + 10));
  EXPECT_NE(rest(out.find("GESAMT:", carry)).find("700.00      70.00"), std::string::npos) << out;
}

// On the printer a long cash report breaks after row 57 with the running
// values carried to the next page.
TEST_F(AccountPrintTest, TheCashReportBreaksItsPagesOnThePrinter) {
  for (int i = 0; i < 70; ++i) add("BANK", day(2026, 5, 1 + i % 28), "ZEILE " + std::to_string(i), 0, 10, 1);
  to_printer();
  run({9, "BANK", "2026", kBankArea, ""}, kAll + "{Ctrl+F9}D{Enter}N{Enter}");
  const std::string out = printed();
  EXPECT_NE(out.find("KASSENBERICHT (BANK)"), std::string::npos) << out;
  const std::size_t foot = out.find("GESAMT:"), page = out.find("Seite:"), carry = out.find("UEBERTRAG:");
  ASSERT_NE(foot, std::string::npos) << out;
  ASSERT_NE(carry, std::string::npos) << out;
  EXPECT_LT(foot, out.find('\f'));
  EXPECT_LT(out.find('\f'), page);
  // The foot of page 1 and the head of page 2 carry the same three values.
  EXPECT_EQ(out.substr(foot + 7, 34), out.substr(carry + 10, 34));
  EXPECT_NE(out.substr(foot + 7, 34).find("430.00      43.00     387.00"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "SUMME:").find("700.00      70.00     630.00"), std::string::npos) << out;
}

}  // namespace
}  // namespace pelora::cashbooks
