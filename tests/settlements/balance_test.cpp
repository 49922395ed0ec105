// The account balance of an agency or operator: the book it reads, the
// box of Ctrl+F7 and the printed block.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/console/headless_backend.h"
#include "print_station.h"
#include "settlements/accounts.h"
#include "settlements/boxes.h"
#include "settlements/screen.h"
#include "settlements/settings.h"

namespace pelora::settlements {
namespace {

using print::Destination;
using testing::joined;
using testing::lines_from;
using testing::m;
using testing::PrintStation;

// ---- Account balance ----------------------------------------------------------------

TEST(AccountBalance, ReadsTheBookOfAKnownPartyOnly) {
  PrintStation s;
  core::Station& st = s.cs.st;
  // Without earlier postings the balance is the current amount; the book
  // is created empty.
  const AccountBalance fresh = account_balance(st, Side::Agency, "011", m(1000));
  // With no book yet every field but the current amount is zero, so the balance equals the 10.00
  // passed in (m counts cents, as m(50000) for a booked 500 shows below).
  EXPECT_EQ(fresh, (AccountBalance{m(0), m(1000), m(0), m(0), m(0)}));
  EXPECT_EQ(fresh.balance(), m(1000));
  // The call leaves a book file for the known agency in the data directory, named from "A" and the
  // code.
  EXPECT_TRUE(std::filesystem::exists(st.data_dir() / "A0112026.DBF"));

  // Book columns are kind, earlier, then three amounts: for the agency, 300 + 50 = 350.00 are
  // payments, the fourth column's 10 lands in the fifth field and the fifth column's 20 in the
  // fourth.
  s.book("A011", {{"ABR", 500, 0, 0, 0}, {"ABR", 0, 300, 0, 0}, {"2050", 0, 50, 0, 0}, {"ABR", 0, 0, 10, 20}});
  // For the operator the third and fourth columns swap roles: payments are 100 + 60 = 160.00, the
  // third column's 30 lands in the fifth field and the 5 in the fourth.
  s.book("V007", {{"ABR", 400, 30, 100, 5}, {"2100", 0, 0, 60, 0}});
  // The own agency's code, which an empty agency code falls back to; the operator side has no such
  // fallback.
  st.g.P_AGT = "011";
  struct Case {
    const char* what;
    Side side;
    const char* party;
    bool own_accounting;
    AccountBalance expected;
  };
  const Case cases[] = {
      {"agency", Side::Agency, "011", false, {m(50000), m(1000), m(35000), m(2000), m(1000)}},
      {"own-agency accounting leaves out 2050", Side::Agency, "011", true, {m(50000), m(1000), m(30000), m(2000), m(1000)}},
      {"no code: the own agency", Side::Agency, "", false, {m(50000), m(1000), m(35000), m(2000), m(1000)}},
      {"operator: payouts paid, receipts back", Side::Operator, "007", false, {m(40000), m(1000), m(16000), m(500), m(3000)}},
      {"own-agency accounting leaves out 2100", Side::Operator, "007", true, {m(40000), m(1000), m(10000), m(500), m(3000)}},
      {"operator code empty: no default", Side::Operator, "", false, {m(0), m(1000), m(0), m(0), m(0)}},
      {"unknown agency", Side::Agency, "099", false, {m(0), m(1000), m(0), m(0), m(0)}},
      {"not a code", Side::Agency, "../0", false, {m(0), m(1000), m(0), m(0), m(0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set in every case, so no case depends on the setting the one before left.
    st.settings.put(kOwnAgencyAccounting, c.own_accounting);
    // Own-agency accounting drops the 2050 row for agencies (350 - 50 = 300.00) and the 2100 row
    // for operators (160 - 60 = 100.00).
    EXPECT_EQ(account_balance(st, c.side, c.party, m(1000)), c.expected);
  }
  // Unlike the fresh 011 above, the unknown agency 099 reads nothing and leaves no book behind.
  EXPECT_FALSE(std::filesystem::exists(st.data_dir() / "A0992026.DBF")) << "no book for an unknown agency";

  // A statement that has the agencies open for their addresses keeps them
  // open where they stood.
  db::WorkArea* agt = core::open_table(st, {"AGT"});
  ASSERT_NE(agt, nullptr);
  // A non-default order and position that the balance lookup must leave as they were.
  agt->set_order(2);
  agt->go_top();
  const std::uint32_t recno = agt->recno();
  // With a current amount of zero, only the booked 500.00 earlier amount is checked here.
  EXPECT_EQ(account_balance(st, Side::Agency, "011", m(0)).earlier, m(50000));
  EXPECT_TRUE(agt->used());
  EXPECT_EQ(agt->recno(), recno);
  EXPECT_EQ(agt->order(), 2);
}

TEST(AccountBalance, BoxAndBlockShowTheSameBalance) {
  PrintStation s;
  core::Station& st = s.cs.st;
  s.book("A011", {{"ABR", 500, 0, 0, 0}, {"ABR", 0, 450, 0, 20}, {"ABR", 0, 0, 10, 0}});
  // Box: 500 earlier + 188.50 now - 450 - 20 + 10 = 228.50 owed.
  const BoxLayout box = balance_box(Side::Agency, account_balance(st, Side::Agency, "011", m(18850)));
  auto at = [&](int row, int col) {
    for (const BoxText& t : box.texts)
      if (t.row == row && t.col == col) return t.text;
    return std::string("<none>");
  };
  EXPECT_EQ(at(13, 54), "      188.50");
  // Row 15 is the subtotal 500.00 + 188.50 = 688.50; a positive balance is tagged SOLL at column
  // 44.
  EXPECT_EQ(at(15, 54), "      688.50");
  EXPECT_EQ(at(20, 54), "      228.50");
  EXPECT_EQ(at(20, 44), "[ SOLL ]");

  print::PrintJob job(Destination::Screen);
  // The printed block for the same agency and amount must match the box figure for figure.
  ABRA_RD(st, job, "011", m(18850), false);
  // Only the text from the first rule on is compared.
  EXPECT_EQ(joined(lines_from(job.text(), "---")),
            "          ---------------------------------------------\n"
            "             Bisherige Abrechnungsbetraege:      500.00\n"
            "             Offene Posten ...............:      188.50\n"
            "           = Zwischensumme ...............:      688.50\n"
            "           - Geleistete Zahlungen ........:      450.00\n"
            "           - Gutschriften ................:       20.00\n"
            "           + Auszahlungen ................:       10.00\n"
            "           = Saldo ................[SOLL] :      228.50\n"
            "          ---------------------------------------------\n");

  // A numbered settlement is among the earlier amounts already; an
  // operator owed money shows HABEN.
  print::PrintJob numbered(Destination::Screen);
  // The final true marks the settlement as numbered, so 999.00 is not added again; this station
  // has no 007 book, so every figure is zero and the zero balance carries no SOLL or HABEN tag.
  ABRV_RD(st, numbered, "007", m(99900), true);
  EXPECT_EQ(joined(lines_from(numbered.text(), "---")),
            "          ---------------------------------------------\n"
            "            Bisherige Abrechnungsbetraege:         0.00\n"
            "           - Geleistete Zahlungen ........:        0.00\n"
            "           - Gutschriften ................:        0.00\n"
            "           + Einzahlungen ................:        0.00\n"
            "           = Saldo .......................:        0.00\n"
            "          ---------------------------------------------\n");

  // Amounts beyond the picture widen the column with its separators, the
  // rules with it; nothing turns into stars.
  print::PrintJob large(Destination::Screen);
  // 500 + 1,234,567,890.12 = 1,234,568,390.12, less 450 and 20, plus 10, gives 1,234,567,930.12;
  // the column and both rules grow by four characters.
  ABRA_RD(st, large, "011", m(123456789012), false);
  EXPECT_EQ(joined(lines_from(large.text(), "---")),
            "          -------------------------------------------------\n"
            "             Bisherige Abrechnungsbetraege:          500.00\n"
            "             Offene Posten ...............:1,234,567,890.12\n"
            "           = Zwischensumme ...............:1,234,568,390.12\n"
            "           - Geleistete Zahlungen ........:          450.00\n"
            "           - Gutschriften ................:           20.00\n"
            "           + Auszahlungen ................:           10.00\n"
            "           = Saldo ................[SOLL] :1,234,567,930.12\n"
            "          -------------------------------------------------\n");
}


// Ctrl+F7 on a new settlement of 011: the amount the payment would post
// (200.70 + 0.30 - 12.50) on top of the book.
TEST(AccountBalance, CtrlF7ShowsTheBoxOfTheScreensAmount) {
  // The script opens a new settlement for 011 and presses Ctrl+F7 once the screen's amount is
  // there.
  PrintStation s("{Enter}011{PgDn}  {Ctrl+F7}");
  s.book("A011", {{"ABR", 100, 0, 0, 0}, {"ABR", 0, 400, 0, 0}});
  // The script runs out after Ctrl+F7 and the next key read throws, leaving the box on the
  // headless screen.
  EXPECT_THROW(ABR_MENU(s.cs.st, Side::Agency), console::ScriptExhausted);
  const auto screen = s.screen();
  EXPECT_EQ(screen.text_at(13, 12, 54), " + Jetziger Abrechnungsbetrag .......... :      188.50");
  // 100.00 earlier + 188.50 now - 400.00 paid = -111.50, shown without sign and tagged HABEN.
  EXPECT_EQ(screen.text_at(20, 12, 54), " = Saldo ......................[ HABEN ] :      111.50");
}

}  // namespace
}  // namespace pelora::settlements
