// A new user in a real terminal enters a receipt in the cash book and sees
// the balance line change, then enters a payment by transfer in the own
// agency's account and finds its copy in the cheque/transfer book.

#include <gtest/gtest.h>

#include <string>

#include "../core/core_fixture.h"
#include "cashbooks/cashbooks.h"
#include "core/tables.h"
#include "platform/text/date.h"
#include "support/tmux_session.h"
#include "walk.h"

namespace {

using pelora::testing::dump;
using pelora::testing::TmuxSession;
using pelora::testing::walk::settle;
using pelora::testing::walk::wait_for;

// From the main menu's preset (PASLIST) into the accounting menu.
void open_accounting(const TmuxSession& t) {
  t.key("Right");
  ASSERT_TRUE(wait_for(t, "Buchaltung (Kassen)")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Faellige Posten")) << dump(t.screen());
}

// The bar's list item with an empty filter; an empty book says so first.
void list_all(const TmuxSession& t, bool empty) {
  ASSERT_TRUE(wait_for(t, "Listen/Aendern/Eingeben")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "BCH-TXT:")) << dump(t.screen());
  for (int i = 0; i < 5; ++i) {
    t.key("Enter");
    settle(t);
  }
  if (empty) {
    ASSERT_TRUE(wait_for(t, "Kein Eintrag !")) << dump(t.screen());
    t.key("Space");
  }
  ASSERT_TRUE(wait_for(t, "BUCHUNGSTEXT")) << dump(t.screen());
}

// From the main menu on BCHHALT. into the month book of `month`/`year`,
// listed whole.
void open_month_book(const TmuxSession& t, const std::string& month, const std::string& year) {
  ASSERT_TRUE(wait_for(t, "Buchaltung (Kassen)")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Faellige Posten")) << dump(t.screen());
  t.key("Home");
  t.key("Down");
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Monat:")) << dump(t.screen());
  t.type(month);
  t.key("Enter");
  t.type(year);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[MONATSKASSE " + month + "/" + year + "]")) << dump(t.screen());
  list_all(t, false);
}

void enter_fields(const TmuxSession& t, int n) {
  for (int i = 0; i < n; ++i) {
    t.key("Enter");
    settle(t);
  }
}

TEST(CashBooksE2E, AReceiptInTheCashBookAndATransferFromTheAgencyAccount) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::core::testing::CoreStation office;
  pelora::core::testing::install_sample(office.st, 2026);
  {
    pelora::db::WorkArea* codes = pelora::core::open_table(office.st, {"BH_CODES"});
    ASSERT_NE(codes, nullptr);
    for (const auto& [code, art] : {std::pair{"4400", "MIETE"}, std::pair{"8400", "ERLOESE"}}) {
      ASSERT_TRUE(codes->append_blank());
      codes->set_text("CODE", code);
      codes->set_text("ART", art);
      codes->commit();
      codes->unlock();
    }
    office.st.areas.close_all();
  }
  const std::filesystem::path root = office.st.paths.root();
  TmuxSession t("cashbooks-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";

  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());

  // "Barkasse" is the accounting menu's preset.
  open_accounting(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[BAR-KASSE 2026]")) << dump(t.screen());
  list_all(t, true);
  ASSERT_TRUE(wait_for(t, "SALDO (Gesamt/Monat/Tag): 0.00 / 0.00 / 0.00")) << dump(t.screen());

  // F6: a receipt of 119.00 on account 8400 at 19 %.
  t.key("F6");
  ASSERT_TRUE(wait_for(t, "ZAHLUNGSVORGANG")) << dump(t.screen());
  t.key("Enter");  // Einzahlung
  ASSERT_TRUE(wait_for(t, "BUCHUNGSTEXT")) << dump(t.screen());
  t.key("Enter");  // today
  t.type("8400");
  t.key("Enter");
  settle(t);
  t.key("Escape");  // the chart's list: keep the account it found
  settle(t);
  t.key("Enter");  // the account's text
  settle(t);
  t.type("119");
  enter_fields(t, 2);  // amount, receipt number
  t.type("19");
  enter_fields(t, 4);  // rate, flag, currency, remark
  ASSERT_TRUE(wait_for(t, "SALDO (Gesamt/Monat/Tag): 119.00 / 119.00 / 119.00")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "ERLOESE")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  t.key("Escape");
  settle(t);

  // The own agency's account through the picker: a payment by transfer.
  // Back in the main menu on BCHHALT.
  ASSERT_TRUE(wait_for(t, "Buchaltung (Kassen)")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Faellige Posten")) << dump(t.screen());
  t.keys({"Up", "Up"});
  settle(t);
  t.key("Enter");  // AGT.-Kassen
  ASSERT_TRUE(wait_for(t, "001")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[AGT-KASSE (001) 2026]")) << dump(t.screen());
  list_all(t, true);
  t.key("F6");
  ASSERT_TRUE(wait_for(t, "ZAHLUNGSVORGANG")) << dump(t.screen());
  t.key("Down");
  t.key("Enter");  // Auszahlung
  ASSERT_TRUE(wait_for(t, "ZAHLUNGSART")) << dump(t.screen());
  t.keys({"Down", "Down"});
  t.key("Enter");  // Ueberweisung
  ASSERT_TRUE(wait_for(t, "BEZAHLUNG(+/-)")) << dump(t.screen());
  t.key("Enter");  // today
  t.type("4400");
  t.key("Enter");
  settle(t);
  t.key("Escape");
  settle(t);
  t.key("Enter");  // MIETE
  settle(t);
  t.type("50");
  // amount, receipt and cheque number, bank, account number, sort code,
  // rate, flag, currency, remark
  enter_fields(t, 10);
  ASSERT_TRUE(wait_for(t, "Kasse :")) << dump(t.screen());
  t.key("Enter");  // this year's book
  ASSERT_TRUE(wait_for(t, "MIETE")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  t.key("Escape");
  settle(t);

  // Its copy in "Scheck/Ueberw.".
  ASSERT_TRUE(wait_for(t, "Buchaltung (Kassen)")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Faellige Posten")) << dump(t.screen());
  t.key("Down");
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[SCHECK/UEBERWEISUNG 2026]")) << dump(t.screen());
  list_all(t, false);
  ASSERT_TRUE(wait_for(t, "MIETE")) << dump(t.screen());
  const auto lines = t.screen();
  bool found = false;
  for (const std::string& l : lines) found = found || (l.find("MIETE") != std::string::npos && l.find("50.00") != std::string::npos);
  EXPECT_TRUE(found) << dump(lines);
}

// A new user pays 185.00 from the cash book into the bank and finds it in
// "Bank", then closes December's month book and opens January's with its
// carry-forward row.
TEST(CashBooksE2E, CashPaidIntoTheBankAndAMonthBookClosed) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::core::testing::CoreStation office;
  pelora::core::testing::install_sample(office.st, 2026);
  {
    office.st.g.P_JAHR = "2026";
    office.st.apply_directories();
    ASSERT_TRUE(pelora::cashbooks::KASSE_OP(office.st, "M12_", "2026", pelora::cashbooks::kBookArea));
    pelora::db::WorkArea& m = office.st.areas.area(pelora::cashbooks::kBookArea);
    ASSERT_TRUE(m.append_blank());
    m.set_date("DATUM", *pelora::text::Date::from_ymd(2026, 12, 1));
    m.set_text("CODE", "8400");
    m.set_text("ART", "VERKAUF");
    m.set_num("EINNAHME", 640);
    m.commit();
    m.unlock();
    office.st.areas.close_all();
  }
  const std::filesystem::path root = office.st.paths.root();
  TmuxSession t("cashbooks-e2e-transfer");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";
  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());

  // "Barkasse": Alt+F6, yes, 185.00, this year twice.
  open_accounting(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[BAR-KASSE 2026]")) << dump(t.screen());
  list_all(t, true);
  t.key("M-F6");
  ASSERT_TRUE(wait_for(t, "Uebertrag an die Kasse 'BANK' (J/N) ?")) << dump(t.screen());
  t.type("J");
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Einzahlung .......:")) << dump(t.screen());
  t.type("185");
  enter_fields(t, 4);  // amount, currency, date, receipt number
  ASSERT_TRUE(wait_for(t, "Kasse :")) << dump(t.screen());
  enter_fields(t, 2);
  ASSERT_TRUE(wait_for(t, "An die Kasse 'BANK' uebertragen !")) << dump(t.screen());
  t.key("Space");
  ASSERT_TRUE(wait_for(t, "AUSZAHLUNG AN BANK")) << dump(t.screen());
  t.key("Escape");
  settle(t);
  t.key("Escape");
  settle(t);

  // "Bank" shows the receipt.
  ASSERT_TRUE(wait_for(t, "Buchaltung (Kassen)")) << dump(t.screen());
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "Faellige Posten")) << dump(t.screen());
  t.keys({"Down", "Down"});
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[BANK 2026]")) << dump(t.screen());
  list_all(t, false);
  ASSERT_TRUE(wait_for(t, "EINZAHLUNG AUS BAR-KASSE")) << dump(t.screen());
  EXPECT_NE(pelora::testing::walk::row_with(t, "EINZAHLUNG AUS BAR-KASSE").find("185.00"), std::string::npos)
      << dump(t.screen());
  t.key("Escape");
  settle(t);
  t.key("Escape");
  settle(t);

  // December's month book closed with F10.
  open_month_book(t, "12", "2026");
  t.key("F10");
  ASSERT_TRUE(wait_for(t, "Monatskasse abschliessen und uebertragen auf naechsten Monat (J/N) ?")) << dump(t.screen());
  t.type("J");
  t.key("Enter");
  settle(t);
  t.key("Escape");
  settle(t);
  t.key("Escape");
  settle(t);

  // January of the next year opens with the carry-forward row.
  open_month_book(t, "1", "2027");
  ASSERT_TRUE(wait_for(t, "UEBERTRAG VON Dezember 2026")) << dump(t.screen());
  EXPECT_NE(pelora::testing::walk::row_with(t, "UEBERTRAG VON Dezember 2026").find("640.00"), std::string::npos)
      << dump(t.screen());
}

// A new user opens "Kassenbericht AGT" by settlement date: the agency's
// settled rows of this year are its turnover, F7 shows the totals.
TEST(CashBooksE2E, TheAgencyCostReportBySettlementDate) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  pelora::core::testing::CoreStation office;
  pelora::core::testing::install_sample(office.st, 2026);
  {
    office.st.g.P_JAHR = "2026";
    office.st.apply_directories();
    pelora::db::WorkArea* agt = pelora::core::open_table(office.st, {"AGT"});
    ASSERT_NE(agt, nullptr);
    ASSERT_TRUE(agt->append_blank());
    agt->set_text("AGT_CODE", "005");
    agt->set_text("AGENTUR", "REISEN AM MEER");
    agt->commit();
    agt->unlock();
    office.st.areas.close_all();
    ASSERT_TRUE(pelora::cashbooks::KASSE_OP(office.st, "A005", "2026", pelora::cashbooks::kBookArea));
    pelora::db::WorkArea& a = office.st.areas.area(pelora::cashbooks::kBookArea);
    for (const auto& [nr, amount] : {std::pair{12, 1250.0}, std::pair{0, 99.0}}) {
      ASSERT_TRUE(a.append_blank());
      a.set_date("DATUM", *pelora::text::Date::from_ymd(2026, 3, 1));
      a.set_text("CODE", "ABR");
      a.set_num("ABR_A_NR", nr);
      a.set_num("EINNAHME", amount);
      a.set_num("AGT_PROV", 125);
      a.set_num("AGT_MWST", 23.75);
      a.commit();
      a.unlock();
    }
    office.st.areas.close_all();
  }
  const std::filesystem::path root = office.st.paths.root();
  TmuxSession t("costreport-e2e");
  if (!t.start({PELORA_BINARY, "--root", root.string()})) GTEST_SKIP() << "tmux cannot start a session here";
  ASSERT_TRUE(pelora::testing::walk::log_in(t)) << dump(t.screen());

  open_accounting(t);
  t.keys({"Down", "Down", "Down", "Down"});
  settle(t);
  t.key("Enter");  // Kassenbericht AGT
  ASSERT_TRUE(wait_for(t, "Berechnung nach Abflugdatum(F) oder Abrechnungsdatum(A) ?")) << dump(t.screen());
  t.key("Enter");  // A
  ASSERT_TRUE(wait_for(t, "ABRECHNUNGSDATUM (von-bis) :")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "[KASSENBERICHT / Agenturen]")) << dump(t.screen());
  t.key("Enter");
  settle(t);
  t.key("Enter");
  ASSERT_TRUE(wait_for(t, "[F7]:Berechnung  [F9]:Druck  [Esc]:Ende")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "REISEN AM MEER")) << dump(t.screen());
  const std::string row = pelora::testing::walk::row_with(t, "REISEN AM MEER");
  EXPECT_NE(row.find("1250.00"), std::string::npos) << dump(t.screen());
  EXPECT_NE(row.find("125.00"), std::string::npos) << dump(t.screen());
  t.key("F7");
  ASSERT_TRUE(wait_for(t, "UMSATZ :     1,250.00")) << dump(t.screen());
  ASSERT_TRUE(wait_for(t, "MWST :        23.75")) << dump(t.screen());
  t.key("Space");
  settle(t);
  t.key("Escape");
  ASSERT_TRUE(wait_for(t, "Buchaltung (Kassen)")) << dump(t.screen());
}

}  // namespace
