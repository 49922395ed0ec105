// The open items of agencies and operators: the selection (direct
// collection, own agency, ticket, kind, travel-date window or booking
// date, cancelled lines), the sort orders, one statement per party with
// its totals, breakdown and footnote, and one fax per agency.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "list_station.h"
#include "platform/print/print_job.h"
#include "settlements/list_common.h"
#include "settlements/lists.h"
#include "settlements/settings.h"

namespace pelora::settlements {
namespace {

using testing::day;
using testing::ListStation;
using Names = std::vector<std::string>;

void march(ListVars& x) {
  x.X_DAT_VON = day("20260301");
  x.X_DAT_BIS = day("20260331");
}

TEST(OpenItemsSelection, AgencyAndOperatorFilters) {
  struct Case {
    const char* what;
    Side side;
    std::function<void(ListVars&)> fill;
    bool own_agency, by_booking_date;
    Names names;
  } cases[] = {
      // The cancelled, the paid and the own agency's lines are never open
      // items here; A1EARLY flies out before the window (the earlier date
      // decides), A1LATE after it.
      {"blank answer, no code, March", Side::Agency, march, false, false, {"A1OPEN", "A2OPEN"}},
      {"J: direct collection only", Side::Agency, [](ListVars& x) { march(x); x.X_DI = "J"; }, false, false,
       {"A1DIREKT"}},
      {"X: both kinds", Side::Agency, [](ListVars& x) { march(x); x.X_DI = "X"; }, false, false,
       {"A1OPEN", "A1DIREKT", "A2OPEN"}},
      {"one agency", Side::Agency, [](ListVars& x) { march(x); x.X_DI = "X"; x.X_AGT_CODE = "012"; }, false, false,
       {"A2OPEN"}},
      {"own-agency accounting keeps the own agency", Side::Agency, [](ListVars& x) { march(x); x.X_DI = "X"; }, true,
       false, {"A1OPEN", "A1DIREKT", "A2OPEN", "OWNOPEN"}},
      {"ticket +", Side::Agency, [](ListVars& x) { march(x); x.X_DI = "X"; x.X_TIX_EINT = "+"; }, false, false,
       {"A1OPEN", "A2OPEN"}},
      {"ticket -", Side::Agency, [](ListVars& x) { march(x); x.X_DI = "X"; x.X_TIX_EINT = "-"; }, false, false,
       {"A1DIREKT"}},
      {"booking kind", Side::Agency, [](ListVars& x) { x.X_BCH_ART = "C"; }, false, false, {"A2OPEN", "A1EARLY"}},
      {"one date only: no window", Side::Agency, [](ListVars& x) { x.X_DAT_VON = day("20260301"); }, false, false,
       {"A1OPEN", "A2OPEN", "A1EARLY", "A1LATE"}},
      {"booking-date setting: the booking date decides", Side::Agency, march, false, true, {"A1LATE"}},
      {"operator V01: not settled, not paid", Side::Operator, [](ListVars& x) { x.X_VER_CODE = "V01"; }, false,
       false, {"A1OPEN", "A1DIREKT", "OWNOPEN"}},
      {"operator ticket -", Side::Operator, [](ListVars& x) { x.X_VER_CODE = "V01"; x.X_TIX_EINT = "-"; }, false,
       false, {"A1DIREKT", "OWNOPEN"}},
      {"operator window", Side::Operator, [](ListVars& x) { march(x); x.X_VER_CODE = "V02"; }, false, false,
       {"A2OPEN"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ListStation s("");
    ListVars x;
    x.X_OWN_AGT = "001";
    k.fill(x);
    EXPECT_EQ(s.select(x, open_items_filter(k.side, x, k.own_agency, k.by_booking_date),
                       {x.X_DAT_VON, x.X_DAT_BIS, k.by_booking_date}),
              k.names);
  }
}

TEST(OpenItemsScreen, OwnAgencyRefusedInTheCodeFieldUnlessOwnAgencyAccounting) {
  {
    // The own agency keeps the cursor in the field; Esc then leaves.
    ListStation s("{Enter}001{PgDn}{Esc}");
    ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
    ABRA_OP(s.cs.st);
    EXPECT_FALSE(s.cs.st.areas.area(kCopyArea).used());
    EXPECT_TRUE(s.copied().empty());
  }
  {
    // With own-agency accounting an empty code is refused, the own agency
    // taken; the sort menu follows the copy.
    ListStation s("{Enter}{PgDn}001{PgDn}");
    s.cs.st.settings.put(kOwnAgencyAccounting, true);
    ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
    EXPECT_THROW(ABRA_OP(s.cs.st), console::ScriptExhausted);
    EXPECT_EQ(s.copied(), Names{"OWNOPEN"});
    EXPECT_SCREEN_CONTAINS(s.screen(), "Sortierordnung");
  }
  {
    ListStation s("{Enter}999{PgDn}");
    ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
    EXPECT_THROW(ABRA_OP(s.cs.st), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(s.screen(), "Kein Eintrag ! Bitte eine Taste druecken !");
  }
}

// The names in the browse table TMPB_<n> after the screen ran.
Names browsed(ListStation& s) {
  db::WorkArea* b = core::open_table(s.cs.st, {"TMPB_", kSortedArea, db::OpenMode::Shared, false});
  Names n;
  if (!b) return n;
  for (b->go_top(); !b->eof(); b->skip()) n.emplace_back(text::rtrim(b->text("NAME")));
  return n;
}

TEST(OpenItemsScreen, SortOrdersPutTheAgencyFirst) {
  struct Case {
    const char* keys;
    Names names;
  } cases[] = {
      // Booking number within the agency.
      {"{Enter}", {"A1OPEN", "A1DIREKT", "A1EARLY", "A1LATE", "A2OPEN"}},
      // Name within the agency.
      {"{Down}{Enter}", {"A1DIREKT", "A1EARLY", "A1LATE", "A1OPEN", "A2OPEN"}},
      // Outbound date and name.
      {"{Down}{Down}{Down}{Enter}", {"A1EARLY", "A1OPEN", "A1DIREKT", "A1LATE", "A2OPEN"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    ListStation s(std::string("X{Enter}{PgDn}") + k.keys + "{Esc}");
    ASSERT_NE(core::open_table(s.cs.st, {"PL_"}), nullptr);
    ABRA_OP(s.cs.st);
    EXPECT_EQ(browsed(s), k.names);
  }
}

TEST(OpenItemsRules, AgencyBreakdownRows) {
  Totals t;
  t.AGT_PROV_GES = Money::units(10);
  t.AGT_PR_DI_GES = Money::units(5);
  t.NETTO_GES = Money::units(85);
  t.TAX_GES = Money::units(20);
  t.ZUS_X_GES = Money::units(7);
  t.ZUS_C_GES = Money::units(3);
  t.SG_GES = Money::units(1);
  t.PTA_GEB_GES = Money::units(2);
  t.AGT_MWST_GES = Money::units(1.90);
  const std::vector<BreakdownRow> rows = agency_open_items_breakdown(t, Money::units(130), false);
  const std::vector<BreakdownRow> expected = {
      {"- AGT-PROV:", Money::units(15)},     {"= NETTO:", Money::units(85)},   {"+ TAX:", Money::units(20)},
      {"+ ZUSCHLAG:", Money::units(8)},      {"+ EXTRA SERVICE:", Money::units(3)},
      {"+ VERSICHERUNG:", Money{}},            {"+ PTA-GEB.:", Money::units(2)}, {"- MWST:", Money::units(1.90)},
      {"= ENDSUMME:", Money::units(130)}};
  EXPECT_EQ(rows, expected);
  // Own-agency accounting prints no VAT row.
  EXPECT_EQ(agency_open_items_breakdown(t, Money{}, true).size(), expected.size() - 1);
  // The operator's net is the list price less commission and VAT.
  Totals o;
  o.LST_PRS_GES = Money::units(460);
  o.VER_PROV_GES = Money::units(69);
  o.VER_MW_DI_GES = Money::units(1);
  EXPECT_EQ(operator_open_items_breakdown(o, Money{})[2], (BreakdownRow{"= NETTO:", Money::units(390)}));
}

// The open items of every agency (answer X, no dates), sorted by booking.
void all_agencies(ListStation& s, ListPrintRun& run) {
  run.x.X_DI = "X";
  run.x.X_OWN_AGT = "001";
  s.select(run.x, open_items_filter(Side::Agency, run.x, false, false), {});
  s.sorted({{"AGT_CODE"}, {"BCH_NR"}});
}

TEST(OpenItemsStatements, OneStatementPerAgencyInCodeOrder) {
  ListStation s("");
  ListPrintRun run;
  all_agencies(s, run);
  run.footnote = {"Zahlbar sofort.", "Danke."};
  print::PrintJob job(print::Destination::Printer);
  core::OutputRequest req{.KD = "N"};
  ABRA_OPD(s.cs.st, job, req, run);
  const std::string& out = job.text();
  // Each statement starts with its agency's address.
  const std::size_t first = out.find("NORD REISEN"), second = out.find("SUED TOURS");
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_LT(first, second);
  const std::string a = out.substr(0, second), b = out.substr(second);
  EXPECT_NE(a.find("Agt.-Code   : (011)"), std::string::npos) << a;
  EXPECT_NE(b.find("Agt.-Code   : (012)"), std::string::npos) << b;
  EXPECT_NE(a.find("O F F E N E  P O S T E N  (Agenturen)"), std::string::npos) << a;
  // 011: four lines of 100.00; numbers and totals start again for 012.
  EXPECT_NE(a.find("    4 MRS A1LATE, ANNA"), std::string::npos) << a;
  EXPECT_NE(a.find(lists::right("= ENDSUMME:", 90) + "    400.00"), std::string::npos) << a;
  EXPECT_NE(a.find(lists::right("- AGT-PROV:", 90) + "     40.00"), std::string::npos) << a;
  EXPECT_EQ(a.find("A2OPEN"), std::string::npos) << a;
  EXPECT_NE(b.find("    1 MRS A2OPEN, ANNA"), std::string::npos) << b;
  EXPECT_NE(b.find(lists::right("= ENDSUMME:", 90) + "    100.00"), std::string::npos) << b;
  EXPECT_EQ(b.find("A1OPEN"), std::string::npos) << b;
  // Each statement carries its own agency's balance block with its open items.
  EXPECT_NE(a.find("Offene Posten ...............:"), std::string::npos) << a;
  EXPECT_NE(b.find("Offene Posten ...............:"), std::string::npos) << b;
  EXPECT_NE(a.find(" = Saldo "), std::string::npos) << a;
  // The footnote under each statement.
  EXPECT_NE(a.find("Zahlbar sofort."), std::string::npos) << a;
  EXPECT_NE(b.find("Danke."), std::string::npos) << b;
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(OpenItemsStatements, ByFaxOneDropDocumentPerAgency) {
  // Answer X, no code or dates, first sort order, F9: fax, letterhead,
  // copies, footnote as they come; the fax message of each agency; Esc.
  ListStation s("X{Enter}{PgDn}{Enter}{F9}F{PgDn}xx{Esc}");
  core::Station& st = s.cs.st;
  st.g.P_FAXM = "1";
  ASSERT_NE(core::open_table(st, {"PL_"}), nullptr);
  ABRA_OP(st);
  const std::string first = slurp(*st.path_of(st.g.P_TMPF));
  const std::string second = slurp(*st.path_of(st.g.P_FAX + "TMPF_1_2.FAX"));
  EXPECT_NE(first.find("@@NMR 0211 1111"), std::string::npos) << first;
  EXPECT_NE(first.find("A1OPEN"), std::string::npos) << first;
  EXPECT_EQ(first.find("A2OPEN"), std::string::npos) << first;
  EXPECT_NE(second.find("@@NMR 0711 2222"), std::string::npos) << second;
  EXPECT_NE(second.find("A2OPEN"), std::string::npos) << second;
  EXPECT_EQ(second.find("A1OPEN"), std::string::npos) << second;
}

TEST(OpenItemsStatements, OperatorStatementWithPurchaseTotal) {
  ListStation s("");
  ListPrintRun run;
  run.x.X_VER_CODE = "V01";
  s.select(run.x, open_items_filter(Side::Operator, run.x, false, false), {});
  s.sorted({{"VER_CODE"}, {"BCH_NR"}});
  core::OutputRequest req{.KD = "N"};
  print::PrintJob job(print::Destination::Printer);
  ABRV_OPD(s.cs.st, job, req, run);
  const std::string& out = job.text();
  EXPECT_NE(out.find("O F F E N E  P O S T E N  (Veranstalter)"), std::string::npos) << out;
  EXPECT_NE(out.find("Ver.-Code   : (V01)"), std::string::npos) << out;
  // Three lines: purchase prices 3 x 85.00; commission 3 x 15.00.
  EXPECT_NE(out.find(lists::right("- VER-PROV:", 82) + "      45.00"), std::string::npos) << out;
  EXPECT_NE(out.find(lists::right("= ENDSUMME:", 82) + "     255.00"), std::string::npos) << out;
}

}  // namespace
}  // namespace pelora::settlements
