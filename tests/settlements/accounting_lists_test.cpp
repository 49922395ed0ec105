// The settlement lists for the bookkeeping: the operator list's totals by
// the net rule, the selection of both sides, the agency breakdown down to
// the margin, and the screens run by key scripts.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "list_station.h"
#include "support/files.h"
#include "platform/print/print_job.h"
#include "platform/sys/process.h"
#include "settlements/list_common.h"
#include "settlements/lists.h"
#include "settlements/own_customers.h"

namespace pelora::settlements {
namespace {

using testing::day;
using testing::ListStation;
using Names = std::vector<std::string>;

Money c(double units) { return Money::units(units); }

TEST(OperatorAccountingTotals, NetIsListPriceLessCommissionAndVat) {
  // One line of kind "C", percentage mode: list price 460.00, operator
  // commission 15 % of it = 69.00 (taxes and surcharges not commissioned),
  // operator VAT 0, TAX_3 53.00, ZUSCHLAG 21.00. Its purchase price is
  // 460.00 - 69.00 + 53.00 + 21.00 = 465.00. Net 460.00 - 69.00 - 0 = 391.00;
  // adding the purchase price as net would give 539.00. The purchase total
  // is the line's purchase price, 465.00.
  Line plain;
  plain.LST_PRS = c(460);
  plain.VER_PROVX = c(69);
  plain.TAX_3 = c(53);
  plain.ZUSCHLAG = c(21);
  plain.EK_PRS = c(465);
  plain.VK_PRS = c(534);
  // The same line collected directly by the operator, without agency
  // commission: 460.00 - (534.00 - 465.00) - 0 = 391.00 again.
  Line direct = plain;
  direct.DI_VER = true;
  direct.VER_PROVX = Money{};
  for (const Line& l : {plain, direct}) {
    OperatorListTotals t;
    add_operator_line(t, l, true, false);
    finish(t, false);
    EXPECT_EQ(t.NETTO, c(391));
    EXPECT_EQ(t.EK_PRS, c(465));
    EXPECT_EQ(t.VER_PROV, c(69));
    const std::vector<BreakdownRow> rows = operator_accounting_breakdown(t);
    EXPECT_EQ(rows.back(), (BreakdownRow{"= SALDO:", c(69)}));  // 534.00 - 465.00
  }
}

TEST(OperatorAccountingTotals, VatOnlyOfPercentageLinesAndNetRoundedPerLine) {
  Line l;
  l.LST_PRS = c(100);
  l.VER_PROVX = c(10);
  l.VER_MWST = c(1.90);
  {
    OperatorListTotals t;
    add_operator_line(t, l, false, false);  // fixed commission: no VAT
    EXPECT_EQ(t.VER_MWST, Money{});
    EXPECT_EQ(t.NETTO, c(90));
    add_operator_line(t, l, true, false);
    EXPECT_EQ(t.VER_MWST, c(1.90));
    EXPECT_EQ(t.NETTO, c(90 + 88.10));
  }
  // Two plain lines of 10.40 without commission, taxes or surcharges:
  // 10.40 -> 10, then 20.40 -> 20 (not 21 from 20.80).
  Line small;
  small.LST_PRS = c(10.40);
  small.EK_PRS = c(10.40);
  OperatorListTotals t;
  add_operator_line(t, small, true, true);
  add_operator_line(t, small, true, true);
  finish(t, true);
  EXPECT_EQ(t.NETTO, c(20));
  EXPECT_EQ(t.EK_PRS, c(20));
}

TEST(AccountingSelection, FiltersOfBothSides) {
  struct Case {
    const char* what;
    Side side;
    std::function<void(ListVars&)> fill;
    bool by_booking_date;
    Names names;
  } cases[] = {
      {"agency X, all dates: every active line", Side::Agency, [](ListVars& x) { x.X_DI = "X"; }, false,
       {"A1OPEN", "A1DIREKT", "A1PAID", "A2OPEN", "OWNOPEN", "A1EARLY", "A1LATE", "V1SETTLED"}},
      {"agency blank: no direct collection", Side::Agency,
       [](ListVars& x) { x.X_AGT_CODE = "011"; x.X_BEZ_KND = "-"; }, false,
       {"A1OPEN", "A1EARLY", "A1LATE"}},
      {"agency J, operator paid flag", Side::Agency,
       [](ListVars& x) { x.X_DI = "J"; x.X_BEZ_VER = "-"; }, false, {"A1DIREKT"}},
      {"agency: window of March", Side::Agency,
       [](ListVars& x) { x.X_DI = "X"; x.X_AGT_CODE = "011"; x.X_DAT_VON = day("20260301"); x.X_DAT_BIS = day("20260331"); },
       false, {"A1OPEN", "A1DIREKT", "A1PAID", "V1SETTLED"}},
      {"agency: one date only, no window", Side::Agency,
       [](ListVars& x) { x.X_AGT_CODE = "011"; x.X_DAT_VON = day("20260301"); }, false,
       {"A1OPEN", "A1PAID", "A1EARLY", "A1LATE", "V1SETTLED"}},
      {"agency: the dates are booking dates with the setting", Side::Agency,
       [](ListVars& x) { x.X_DAT_VON = day("20260301"); x.X_DAT_BIS = day("20260331"); }, true, {"A1LATE"}},
      {"agency: one booking date and kind", Side::Agency,
       [](ListVars& x) { x.X_BCH_DAT = day("20260203"); x.X_BCH_ART = "C"; }, false, {"A1EARLY"}},
      {"operator: settlement number", Side::Operator, [](ListVars& x) { x.X_ABR_NR = 7; }, false, {"V1SETTLED"}},
      {"operator: outbound and booking ranges", Side::Operator,
       [](ListVars& x) {
         x.X_VER_CODE = "V02";
         x.X_DAT_VON = day("20260301");
         x.X_BCH_BIS = day("20260210");
       },
       false, {"A2OPEN"}},
      // Typed text is a value, never part of the expression.
      {"quote in a code", Side::Agency, [](ListVars& x) { x.X_AGT_CODE = "0' .or. 'X"; }, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ListStation s("");
    ListVars x;
    k.fill(x);
    TravelWindow w;
    if (k.side == Side::Agency) w = {x.X_DAT_VON, x.X_DAT_BIS, k.by_booking_date};
    EXPECT_EQ(s.select(x, accounting_filter(k.side, x, k.by_booking_date), w), k.names);
  }
}

TEST(AccountingScreens, DirectCollectionAnswerOtherThanJNXIsAskedAgain) {
  // "Q" is refused; the question comes again and takes "X".
  ListStation s("Q{Enter}X{Enter}{Esc}");
  ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
  ABRA_BH(s.cs.st);
  EXPECT_FALSE(s.cs.st.areas.area(1).used());
  ListStation t("Q{Enter}");
  ASSERT_NE(core::open_table(t.cs.st, {"PL_"}), nullptr);
  EXPECT_THROW(ABRA_BH(t.cs.st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(t.screen(), "Direktinkasso (J/N/X) ?:");
}

TEST(AccountingScreens, AgencyListWithoutDatesWarnsAndListsEverything) {
  {
    ListStation s("X{Enter}{PgDn}");
    ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
    EXPECT_THROW(ABRA_BH(s.cs.st), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(s.screen(),
                           "Zeitraum nicht eingegeben, Datum wird ignoriert! Bitte eine Taste druecken!");
  }
  {
    // After the warning: the browse of all eight active lines.
    ListStation s("X{Enter}{PgDn}{Enter}");
    ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
    EXPECT_THROW(ABRA_BH(s.cs.st), console::ScriptExhausted);
    EXPECT_EQ(s.copied().size(), 8u);
    EXPECT_SCREEN_CONTAINS(s.screen(), "[F6]:Pas.-Zahl   [F7]:Berechnung   [F9]:Druck   [Esc]:Ende");
  }
  {
    ListStation s("X{Enter}999{PgDn}{Enter}");
    ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
    EXPECT_THROW(ABRA_BH(s.cs.st), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(s.screen(), "Kein Eintrag ! Bitte eine Taste druecken !");
    EXPECT_FALSE(s.cs.st.areas.area(1).used());
  }
}

TEST(AccountingScreens, OperatorListHoldsEverySelectedLineOnce) {
  // Operator V01, direct collection "X": every active line of V01 once,
  // whatever the sort order or the dates of its legs.
  ListStation s("X{Enter}V01{PgDn}{F7}");
  ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
  EXPECT_THROW(ABRV_BH(s.cs.st), console::ScriptExhausted);
  EXPECT_EQ(s.copied(), (Names{"A1OPEN", "A1DIREKT", "A1PAID", "OWNOPEN", "V1SETTLED"}));
  // F7: the operator totals box over the copy: five purchase prices of 85.00.
  EXPECT_SCREEN_CONTAINS(s.screen(), "EK-PRS :");
  EXPECT_SCREEN_CONTAINS(s.screen(), "425.00");
}

// The filter forms read their inputs over the placeholders of their rows:
// what was typed stands right behind each label (the script ends while the
// form waits for its last input).
TEST(WindowLayout, FilterFormsTakeTheirInputsBehindTheirLabels) {
  struct Case {
    const char* name;
    void (*screen)(core::Station&);
    const char* keys;
    int row;
    const char* shown;
  };
  const Case cases[] = {
      {"agency list, first row", ABRA_BH, "X{Enter}011{Enter}+{Enter}V01{Enter}-{Enter}P{Enter}", 6,
       "AGT-CODE:011   BEZ(K):+   VER-CODE:V01   BEZ(V):-    BCH-ART:P"},
      {"agency list, second row", ABRA_BH, "X{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}010326{Enter}310326{Enter}150326",
       7, "ABFLUGDATUM:01.03.26 - 31.03.26     BCH-DATUM:15.03.26    ABR-NR:"},
      {"operator list, first row", ABRV_BH, "X{Enter}V01{Enter}-{Enter}011{Enter}+{Enter}P{Enter}", 6,
       "VER-CODE:V01   BEZ(V):-   AGT-CODE:011   BEZ(K):+  P/C:P"},
      {"operator list, second row", ABRV_BH,
       "X{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}010326{Enter}310326{Enter}010126{Enter}280226", 7,
       "FLG-DAT(von-bis):01.03.26-31.03.26   BCH-DAT(von-bis):01.01.26-28.02.26"},
      {"own customers", ABRK_OP, "V01{Enter}010326{Enter}310326{Enter}P{Enter}J", 6,
       "VER-CODE:V01 DATUM->von:01.03.26 bis:31.03.26 BCH-ART:P TIX-EINTR.(J/N):J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListStation s(c.keys);
    ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
    EXPECT_THROW(c.screen(s.cs.st), console::ScriptExhausted);
    const std::string line = s.screen().line(c.row);
    EXPECT_NE(line.find(c.shown), std::string::npos) << line;
  }
}

// The agency printout of the lines of agency 011 (X), sorted by booking.
std::string agency_printout(ListStation& s, bool gross, bool vat) {
  ListVars x;
  x.X_DI = "X";
  x.X_AGT_CODE = "011";
  s.select(x, accounting_filter(Side::Agency, x, false), {});
  s.sorted({{"BCH_NR"}});
  ListPrintRun run;
  run.x = x;
  run.gross = gross;
  run.vat = vat;
  core::OutputRequest req{.KD = "N"};
  print::PrintJob job(print::Destination::Printer);
  ABRA_BHD(s.cs.st, job, req, run);
  return job.text();
}

TEST(AccountingPrintouts, AgencyHeadingsAndBreakdownDownToTheMargin) {
  ListStation s("");
  const std::string gross = agency_printout(s, true, true);
  EXPECT_NE(gross.find("A B R E C H N U N G"), std::string::npos) << gross;
  EXPECT_NE(gross.find("Fuer die Buchhaltung"), std::string::npos) << gross;
  EXPECT_NE(gross.find("R U E C K F L U G       BRUTTO      TAX ZUSCHLAG     MWST K"), std::string::npos) << gross;
  // Six active lines of 011 with sales price 100.00 and purchase price 85.00:
  // amount 600.00, margin 90.00.
  EXPECT_NE(gross.find(lists::right("- AGT-PROV:", 90) + "     60.00"), std::string::npos) << gross;
  EXPECT_NE(gross.find(lists::right("= NETTO:", 90) + "    540.00"), std::string::npos) << gross;
  EXPECT_NE(gross.find(lists::right("= ENDSUMME:", 90) + "    600.00"), std::string::npos) << gross;
  EXPECT_NE(gross.find(lists::right("- EK-PRS:", 90) + "    510.00"), std::string::npos) << gross;
  EXPECT_NE(gross.find(lists::right("= SALDO:", 90) + "     90.00"), std::string::npos) << gross;
  // The line: number, title, name, kind and booking, outbound leg.
  EXPECT_NE(gross.find("    1 MRS A1OPEN, ANNA   1111           P    301"), std::string::npos) << gross;
  // Passenger counts follow.
  EXPECT_NE(gross.find("ERW"), std::string::npos) << gross;

  ListStation n("");
  const std::string net = agency_printout(n, false, false);
  EXPECT_NE(net.find("R U E C K F L U G        NETTO      TAX ZUSCHLAG   RABATT K"), std::string::npos) << net;
  EXPECT_EQ(net.find("- AGT-PROV:"), std::string::npos) << net;
  EXPECT_NE(net.find("= SALDO:"), std::string::npos) << net;
}

TEST(AccountingPrintouts, OperatorTotalsByTheNetRule) {
  ListStation s("");
  // One more line of V03: the worked example.
  ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
  s.line([](db::WorkArea& a) {
    a.set_text("NAME", "BEISPIEL");
    a.set_text("VER_CODE", "V03");
    a.set_text("BCH_ART", "C");
    a.set_text("F_P", "P");
    a.set_num("LST_PRS", 460);
    a.set_num("VER_PROVX", 69);
    a.set_num("TAX_3", 53);
    a.set_num("ZUSCHLAG", 21);
    a.set_num("EK_PRS", 465);
    a.set_num("VK_PRS", 534);
  });
  s.cs.st.areas.close(1);
  ListVars x;
  x.X_VER_CODE = "V03";
  s.select(x, accounting_filter(Side::Operator, x, false), {});
  s.sorted({{"BCH_NR"}});
  core::OutputRequest req{.KD = "N"};
  print::PrintJob job(print::Destination::Printer);
  ListPrintRun run;
  run.x = x;
  ABRV_BHD(s.cs.st, job, req, run);
  const std::string& out = job.text();
  EXPECT_NE(out.find("V E R A N S T A L T E R A B R E C H N U N G"), std::string::npos) << out;
  EXPECT_NE(out.find(lists::right("= NETTO:", 68) + "     391.00"), std::string::npos) << out;
  EXPECT_NE(out.find(lists::right("= EK-PRS:", 68) + "     465.00"), std::string::npos) << out;
  EXPECT_NE(out.find(lists::right("= SALDO:", 68) + "      69.00"), std::string::npos) << out;
}

// The line of a printout that holds `label`; empty when none does.
std::string line_with(const std::string& out, std::string_view label) {
  const std::size_t at = out.find(label);
  if (at == std::string::npos) return {};
  const std::size_t begin = out.rfind('\n', at) + 1;  // npos + 1 = 0
  return out.substr(begin, out.find('\n', at) - begin);
}

// Two lines of operator V09 and agency 019 with purchase prices 258.00 and
// 348.00; the second holds an office handling fee and a service fee, which
// no purchase price contains. Both lists, printed from their screens with
// F9 to the printer, total the purchase prices as the lines carry them
// (606.00) and show the margin of the 617.40 sales prices (11.40).
TEST(AccountingPrintouts, PurchaseTotalIsTheSumOfTheLinesPurchasePrices) {
  struct Case {
    const char* what;
    std::string script;
    void (*run)(core::Station&);
    std::vector<std::pair<const char*, const char*>> lines;  // label, amount on its line
  } cases[] = {
      {"operator", "X{Enter}V09{PgDn}{F9}{PgDn}{Enter}{Esc}", ABRV_BH,
       {{" SUMME:", "606.00"}, {"= EK-PRS:", "606.00"}, {"- EK-PRS:", "606.00"}, {"= SALDO:", "11.40"}}},
      {"agency", "X{Enter}019{PgDn}{Enter}{F9}{PgDn}{Enter}{Esc}", ABRA_BH,
       {{"= ENDSUMME:", "617.40"}, {"- EK-PRS:", "606.00"}, {"= SALDO:", "11.40"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ListStation s(k.script);
    ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
    s.line([](db::WorkArea& a) {
      a.set_text("NAME", "ERSTE");
      a.set_text("AGT_CODE", "019");
      a.set_text("VER_CODE", "V09");
      a.set_text("BCH_ART", "C");
      a.set_num("BCH_NR", 401);
      a.set_text("F_P", "P");
      a.set_num("LST_PRS", 250);
      a.set_num("VER_PROVX", 25);
      a.set_num("TAX_3", 33);
      a.set_num("EK_PRS", 258);
      a.set_num("VK_PRS", 250.96);
    });
    s.line([](db::WorkArea& a) {
      a.set_text("NAME", "ZWEITE");
      a.set_text("AGT_CODE", "019");
      a.set_text("VER_CODE", "V09");
      a.set_text("BCH_ART", "C");
      a.set_num("BCH_NR", 402);
      a.set_text("F_P", "P");
      a.set_num("LST_PRS", 300);
      a.set_num("VER_PROVX", 32);
      a.set_num("TAX_3", 60);
      a.set_num("ZUSCHLAG", 20);
      a.set_num("ZUSCHLAG_5", 5);
      a.set_num("SG_RT", 10);
      a.set_num("EK_PRS", 348);
      a.set_num("AGT_PROVX", 24);
      a.set_num("AGT_MWST", 4.56);
      a.set_num("VK_PRS", 366.44);
    });
    const std::filesystem::path printer = s.cs.hs.root.path() / "spool.txt";
    s.cs.st.g.P_DOSPRN = printer.string();
    s.cs.st.g.P_KD = "N";
    k.run(s.cs.st);
    const std::string out = pelora::testing::file_bytes(printer);
    for (const auto& [label, amount] : k.lines)
      EXPECT_NE(line_with(out, label).find(amount), std::string::npos) << label << "\n" << out;
  }
}

}  // namespace
}  // namespace pelora::settlements
