// The sales statistics: the filter of its form, the totals rules, the
// printout's blocks, and the screen's menu and output run by key scripts on
// a headless station.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/form_vars.h"
#include "core/tables.h"
#include "platform/console/headless_backend.h"
#include "platform/print/print_job.h"
#include "platform/sys/process.h"
#include "platform/text/date.h"
#include "settlement_station.h"
#include "settlements/accounts.h"
#include "settlements/settings.h"
#include "settlements/statistics.h"

namespace pelora::settlements {
namespace {

using testing::SettlementStation;
using passengerlist::PaxClass;
using passengerlist::PaxCount;

// A date in the fixture year 2026; the optional is dereferenced, so only valid day and month pairs
// may be passed.
text::Date d(int day, int month) { return *text::Date::from_ymd(2026, month, day); }

// Lines of agency "020" and operator "V20" beside the settlement fixture's
// lines, and the agency "020" with its address.
struct StatStation : SettlementStation {
  // Adds agency 020 with its address in area 50, then reopens the passenger list, because the
  // settlement fixture closed area 1 and `line` appends there.
  explicit StatStation(std::string_view script, std::string_view variant = "V2")
      : SettlementStation(script, variant) {
    core::Station& st = cs.st;
    EXPECT_NE(core::open_table(st, {"AGT", 50}), nullptr);
    db::WorkArea& agt = st.areas.area(50);
    EXPECT_TRUE(agt.append_blank());
    agt.set_text("AGT_CODE", "020");
    agt.set_text("AGENTUR", "REISEBUERO SONNE");
    agt.set_text("ANREDE", "Frau");
    agt.set_text("NAME", "SONNE");
    agt.set_text("VORNAME", "ANNA");
    agt.set_text("STRASSE", "HAUPTSTR. 1");
    agt.set_text("PLZ", "10115");
    agt.set_text("ORT", "BERLIN");
    agt.set_text("TELEFON", "030-123");
    agt.set_text("TELEFAX", "030-456");
    agt.unlock();
    st.areas.close(50);
    EXPECT_NE(core::open_table(st, {"PL_"}), nullptr);
  }

  // An adult line of agency "020" and operator "V20".
  void add(const std::string& name, double ek, double vk, const std::function<void(db::WorkArea&)>& more = {}) {
    // `line` has already set BEZ_KND and BEZ_VER to "-", so these lines are unpaid on both sides
    // unless `more` changes them.
    line([&](db::WorkArea& a) {
      a.set_text("NAME", name);
      a.set_text("SEX", "MR");
      a.set_text("AGT_CODE", "020");
      a.set_text("VER_CODE", "V20");
      a.set_num("EK_PRS", ek);
      a.set_num("VK_PRS", vk);
      if (more) more(a);
    });
  }

  // The printout of a statistic of `kind` over the lines `fill` lets
  // through, on the printer without letterhead.
  std::string print(StatRun run, const std::function<void(StatVars&)>& fill = {}) {
    core::Station& st = cs.st;
    // Everything is closed and the list reopened shared, so each printout starts from fresh tables
    // and two calls can be compared.
    st.areas.close_all();
    EXPECT_NE(core::open_table(st, {"PL_", 1, db::OpenMode::Shared, false}), nullptr);
    if (fill) fill(run.x);
    const core::VarList vars = core::vars_of(run.x);
    core::FilterScope filter(st.areas.area(1), st.vars, vars);
    filter.set(stat_filter(vars));
    // KD "N" together with the printer destination gives the output without letterhead.
    core::OutputRequest req{.KD = "N"};
    print::PrintJob job(print::Destination::Printer);
    STAT_D(st, job, req, run);
    return job.text();
  }
};

StatRun run_of(StatKind kind, std::string code = "") {
  StatRun r;
  r.kind = kind;
  r.party.code = code;
  return r;
}

bool has(const std::string& out, const std::string& s) { return out.find(s) != std::string::npos; }

TEST(Statistics, FilterTakesEachRangeOnlyWithBothDates) {
  struct Case {
    const char* what;
    std::function<void(StatVars&)> fill;
    std::string filter;
    std::set<std::string> names;
  } cases[] = {
      {"empty form: every line not marked, cancelled kept", [](StatVars&) {}, "alltrim(BEMERKUNG)#'LOESCHEN'",
       {"MAERZ", "APRIL", "STORNO"}},
      {"booking range with both dates",
       [](StatVars& x) { x.X_B_DAT_VON = d(1, 3), x.X_B_DAT_BIS = d(31, 3); },
       "(BCH_DAT>=X_B_DAT_VON .and. BCH_DAT<=X_B_DAT_BIS) .and. alltrim(BEMERKUNG)#'LOESCHEN'", {"MAERZ"}},
      {"booking range with one date is ignored", [](StatVars& x) { x.X_B_DAT_VON = d(1, 4); },
       "alltrim(BEMERKUNG)#'LOESCHEN'", {"MAERZ", "APRIL", "STORNO"}},
      {"outbound range without its to-date is ignored, the return range is not",
       [](StatVars& x) { x.X_H_DAT_VON = d(1, 5), x.X_R_DAT_VON = d(1, 5), x.X_R_DAT_BIS = d(30, 5); },
       "(R_ABFLGDAT>=X_R_DAT_VON .and. R_ABFLGDAT<=X_R_DAT_BIS) .and. alltrim(BEMERKUNG)#'LOESCHEN'", {"APRIL"}},
      {"every field in the fixed order",
       [](StatVars& x) {
         // The comma operator chains the assignments into one statement per lambda.
         x.X_AGT_CODE = "020", x.X_BEZ_KND = "-", x.X_VER_CODE = "V20", x.X_BEZ_VER = "-", x.X_BCH_ART = "F",
         x.X_PTA = "+", x.X_FLG_CODE = "LH ";
       },
       "AGT_CODE=X_AGT_CODE .and. VER_CODE=X_VER_CODE .and. BEZ_VER=X_BEZ_VER .and. BEZ_KND=X_BEZ_KND .and. "
       "BCH_ART=X_BCH_ART .and. PTA=X_PTA .and. (H_FLG_CODE=X_FLG_CODE .or. R_FLG_CODE=X_FLG_CODE) .and. "
       "alltrim(BEMERKUNG)#'LOESCHEN'",
       {"APRIL"}},
      // Typed text is a value, never part of the expression.
      {"quote in a code", [](StatVars& x) { x.X_AGT_CODE = "'.o"; }, "AGT_CODE=X_AGT_CODE .and. alltrim(BEMERKUNG)#'LOESCHEN'",
       {}},
  };
  // Each case builds its own station, so no case sees another case's lines.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatStation s("");
    s.add("MAERZ", 0, 0, [](db::WorkArea& a) {
      a.set_date("BCH_DAT", d(10, 3));
      a.set_date("H_ABFLGDAT", d(20, 3));
    });
    s.add("APRIL", 0, 0, [](db::WorkArea& a) {
      a.set_date("BCH_DAT", d(10, 4));
      a.set_date("R_ABFLGDAT", d(10, 5));
      a.set_text("BCH_ART", "F");
      a.set_text("PTA", "+");
      a.set_text("R_FLG_CODE", "LH");
    });
    s.add("STORNO", 0, 0, [](db::WorkArea& a) { a.set_text("BEMERKUNG", "STORNO"); });
    s.add("WEG", 0, 0, [](db::WorkArea& a) { a.set_text("BEMERKUNG", "LOESCHEN"); });
    db::WorkArea& pl = s.cs.st.areas.area(1);
    StatVars x;
    // Restricting to V20 keeps out the settlement fixture's lines, which have no operator code.
    x.X_VER_CODE = "V20";  // only this test's lines
    c.fill(x);
    const core::VarList vars = core::vars_of(x);
    std::string f = stat_filter(vars);
    const std::string own = "VER_CODE=X_VER_CODE .and. ";
    // When the case's expected text lacks the V20 clause, it is cut from the generated text; the
    // name check still runs with the full filter. For an empty form only the "LOESCHEN" condition
    // remains, so WEG alone drops out.
    if (c.filter.find(own) == std::string::npos) f.erase(f.find(own), own.size());
    EXPECT_EQ(f, c.filter);
    core::FilterScope filter(pl, s.cs.st.vars, vars);
    filter.set(stat_filter(vars));
    std::set<std::string> names;
    pl.for_each([&] {
      names.insert(std::string(text::rtrim(pl.text("NAME"))));
      return true;
    });
    EXPECT_EQ(names, c.names);
  }
}

// Four lines pass the filter: A1, A2, STORNIERT and ANDERS. VK is 130 + 130 = 260.00 and EK
// 200.00, since only A1 and A2 add prices; the cancelled line adds just its 40.00 fee.
TEST(Statistics, TotalsRules) {
  StatStation s("");
  s.add("A1", 100, 130, [](db::WorkArea& a) {
    a.set_num("LST_PRS", 150);
    a.set_num("AGT_PROVX", 10);
    a.set_num("AGT_MWST", 1.90);
    a.set_num("VER_PROVX", 20);
  });
  s.add("A2", 100, 130, [](db::WorkArea& a) {
    a.set_text("DI_AGT", "J");
    a.set_text("DI_VER", "J");
    a.set_num("AGT_PROVX", 5);
    a.set_num("VER_PROVX", 7);
    a.set_text("SEX", "CHD");
  });
  // A cancelled line adds only its fee; a line of another status nothing.
  s.add("STORNIERT", 500, 600, [](db::WorkArea& a) {
    a.set_text("BEMERKUNG", "STORNO");
    a.set_num("STORNO_GEB", 40);
  });
  s.add("ANDERS", 500, 600, [](db::WorkArea& a) { a.set_text("BEMERKUNG", "XX"); });
  db::WorkArea& pl = s.cs.st.areas.area(1);
  StatVars x;
  x.X_VER_CODE = "V20";
  const core::VarList vars = core::vars_of(x);
  core::FilterScope filter(pl, s.cs.st.vars, vars);
  filter.set(stat_filter(vars));
  // Totals are taken over the filtered area; A2's direct-collection commissions (5 and 7) go to
  // the DI sums, not to AGT_PROV_GES or VER_PROV_GES.
  const StatTotals t = statistics_totals(pl);
  EXPECT_EQ(t.sums.VK_PRS_GES, Money::cents(26000));
  EXPECT_EQ(t.sums.EK_PRS_GES, Money::cents(20000));
  EXPECT_EQ(t.sums.ST_GEB_GES, Money::cents(4000));
  EXPECT_EQ(t.sums.LST_PRS_GES, Money::cents(15000));
  // Direct-collection commissions stand apart.
  EXPECT_EQ(t.sums.AGT_PROV_GES, Money::cents(1000));
  EXPECT_EQ(t.sums.AGT_MWST_GES, Money::cents(190));
  EXPECT_EQ(t.sums.AGT_PR_DI_GES, Money::cents(500));
  EXPECT_EQ(t.sums.VER_PROV_GES, Money::cents(2000));
  EXPECT_EQ(t.sums.VER_PR_DI_GES, Money::cents(700));
  // Every line the filter lets through is counted once as a passenger.
  EXPECT_EQ(t.counts(PaxClass::Adult, PaxCount::G), 3);
  EXPECT_EQ(t.counts(PaxClass::Child, PaxCount::G), 1);
  // From zero on every call.
  EXPECT_EQ(statistics_totals(pl).sums, t.sums);
}

TEST(Statistics, ContainedVat) {
  // The VAT contained in a gross amount: 119.00 × 19 / 119 = 19.00, and 107.00 × 7 / 107 = 7.00.
  EXPECT_EQ(contained_vat(Money::cents(11900), text::Rate::percent(19)), Money::cents(1900));
  EXPECT_EQ(contained_vat(Money::cents(10700), text::Rate::percent(7)), Money::cents(700));
  EXPECT_EQ(contained_vat(Money{}, text::Rate::percent(19)), Money{});
}

// Only the three June lines and the cancelled June line pass; JULI lies outside the outbound
// range. VK is 3 × 130 = 390.00, EK 300.00, balance 90.00.
TEST(Statistics, GeneralPrintoutHasBothBlocksAndTheBalance) {
  StatStation s("");
  const auto june = [](db::WorkArea& a) { a.set_date("H_ABFLGDAT", d(15, 6)); };
  for (const char* n : {"EINS", "ZWEI", "DREI"}) s.add(n, 100, 130, june);
  s.add("STORNIERT", 0, 0, [&](db::WorkArea& a) {
    june(a);
    a.set_text("BEMERKUNG", "STORNO");
    a.set_num("STORNO_GEB", 40);
  });
  s.add("JULI", 100, 130);
  const std::string out = s.print(run_of(StatKind::General), [](StatVars& x) {
    x.X_VER_CODE = "V20";
    x.X_H_DAT_VON = d(1, 6);
    x.X_H_DAT_BIS = d(30, 6);
  });
  EXPECT_TRUE(has(out, "U M S A T Z S T A T I S T I K")) << out;
  // The range is printed as dd.mm.yy, and no return-date line appears because no return range was
  // given.
  EXPECT_TRUE(has(out, "HINFLUGDATUM  (von-bis):01.06.26-30.06.26")) << out;
  EXPECT_FALSE(has(out, "RUECKFLUGDATUM")) << out;
  EXPECT_TRUE(has(out, "-----------------------------  VK-PRS")) << out;
  EXPECT_TRUE(has(out, "+   STORNO-GEB. :       40.00")) << out;
  EXPECT_TRUE(has(out, "=       VK-PRS  :      390.00")) << out;
  EXPECT_TRUE(has(out, "=       EK-PRS  :      300.00")) << out;
  EXPECT_TRUE(has(out, "-----------------------------  VK-PRS - EK-PRS")) << out;
  EXPECT_TRUE(has(out, "=        SALDO  :       90.00")) << out;
  // No party, no counts.
  EXPECT_FALSE(has(out, "Anz.-GESAMT:")) << out;
  EXPECT_FALSE(has(out, "Agt.-Code")) << out;
}

// With P_RND the purchase total 200.70 becomes 201.00 while sales stay at 200.70, so the balance
// is 200.70 − 201.00 = −0.30.
TEST(Statistics, WholeUnitRoundingOnlyOnThePurchaseTotal) {
  StatStation s("");
  s.add("EINS", 100.40, 100.40);
  s.add("ZWEI", 100.30, 100.30);
  s.cs.st.g.P_RND = true;
  const std::string out = s.print(run_of(StatKind::General), [](StatVars& x) { x.X_VER_CODE = "V20"; });
  EXPECT_TRUE(has(out, "=       VK-PRS  :      200.70")) << out;
  EXPECT_TRUE(has(out, "=       EK-PRS  :      201.00")) << out;
  EXPECT_TRUE(has(out, "=        SALDO  :       -0.30")) << out;
}

// Three commissions of 39.67 make 119.01; the VAT it contains at 19 % is 119.01 × 19 / 119 =
// 19.0016, printed as 19.00.
TEST(Statistics, AgencyPrintoutWithAddressCommissionNoteAndCounts) {
  StatStation s("");
  for (const char* n : {"EINS", "ZWEI", "DREI"}) s.add(n, 100, 130, [](db::WorkArea& a) { a.set_num("AGT_PROVX", 39.67); });
  s.cs.st.g.P_MWST = 19;
  StatRun run = run_of(StatKind::Agency, "020");
  // The printed name, fax and code come from the run's party, not from the agency table.
  run.party.name = "REISEBUERO SONNE";
  run.party.phone = "030-123";
  run.party.fax = "030-456";
  run.commission_note = true;
  const auto fill = [](StatVars& x) { x.X_AGT_CODE = "020"; };
  const std::string out = s.print(run, fill);
  EXPECT_TRUE(has(out, "REISEBUERO SONNE")) << out;
  EXPECT_TRUE(has(out, "Agt.-Code   : (020)")) << out;
  EXPECT_TRUE(has(out, "Agt.-Fax    : 030-456")) << out;
  EXPECT_TRUE(has(out, "=       VK-PRS  :      390.00")) << out;
  EXPECT_FALSE(has(out, "EK-PRS")) << out;  // no purchase block, no balance
  // 119.01 of commission at 19 %.
  EXPECT_TRUE(has(out, "Die Agenturprovision enthaelt (19.00%) MwSt.=  19.00")) << out;
  EXPECT_TRUE(has(out, "Anz.-GESAMT:            3")) << out;
  // A second printout counts the same lines once again, not twice.
  EXPECT_EQ(s.print(run, fill), out);

  // With the note turned off, no commission line is printed, though the totals are the same.
  run.commission_note = false;
  EXPECT_FALSE(has(s.print(run, fill), "Agenturprovision")) << out;
}

// The operator printout shows the purchase block only: EK 100.00 with the operator commission of
// 12.00 deducted, and no sales block.
TEST(Statistics, OperatorPrintoutHasThePurchaseBlockOnly) {
  StatStation s("");
  s.add("EINS", 100, 130, [](db::WorkArea& a) { a.set_num("VER_PROVX", 12); });
  const std::string out = s.print(run_of(StatKind::Operator, "V20"), [](StatVars& x) { x.X_VER_CODE = "V20"; });
  EXPECT_TRUE(has(out, "Ver.-Code   : (V20)")) << out;
  EXPECT_TRUE(has(out, "-     VER-PROV. :       12.00")) << out;
  EXPECT_TRUE(has(out, "=       EK-PRS  :      100.00")) << out;
  EXPECT_FALSE(has(out, "VK-PRS")) << out;
  EXPECT_TRUE(has(out, "Anz.-GESAMT:            1")) << out;
}

// A tour operator's year: gross, sales and purchase totals above ten
// millions (a few lines as large as a year's), the balance below. The
// column widens for them on every row, its rules with it; never stars.
TEST(Statistics, TotalsOfALargeYearShowTheirValues) {
  // The list prices 9,000,000 + 9,000,000 + 5,234,212.30 give 23,234,212.30; EK 16,000,000.00
  // leaves a balance of 7,234,212.30.
  StatStation s("");
  const auto list_price = [](double list) { return [=](db::WorkArea& a) { a.set_num("LST_PRS", list); }; };
  s.add("EINS", 8000000, 9000000, list_price(9000000));
  s.add("ZWEI", 8000000, 9000000, list_price(9000000));
  s.add("DREI", 0, 5234212.30, list_price(5234212.30));
  // Commission of 7 x 9520.00, whose VAT is too large for its picture.
  for (int i = 0; i < 7; ++i) s.add("PROV", 0, 0, [](db::WorkArea& a) { a.set_num("AGT_PROVX", 9520); });
  s.cs.st.g.P_MWST = 19;
  const auto fill = [](StatVars& x) { x.X_AGT_CODE = "020"; };
  const std::string general = s.print(run_of(StatKind::General), fill);
  for (const char* row : {"LST-PRS/BRUTTO  :23,234,212.30", "-     AGT-PROV. :    66,640.00",
                          "+          TAX  :         0.00", "=       VK-PRS  :23,234,212.30",
                          "=       EK-PRS  :16,000,000.00", "=        SALDO  : 7,234,212.30"})
    EXPECT_TRUE(has(general, row)) << row << "\n" << general;
  // The rules reach as far as the column: 17 + 13.
  const std::string rule = "      " + std::string(30, '-');
  EXPECT_TRUE(has(general, rule + "  VK-PRS\r\n")) << general;
  EXPECT_TRUE(has(general, rule + "\r\n      =       VK-PRS  :23,234,212.30\r\n" + rule + "\r\n")) << general;
  EXPECT_FALSE(has(general, "*")) << general;

  // The commission's VAT: 66,640.00 / 119 x 19.
  StatRun agency = run_of(StatKind::Agency, "020");
  agency.commission_note = true;
  const std::string out = s.print(agency, fill);
  // 66,640.00 × 19 / 119 = 10,640.00, printed with no space after the "=".
  EXPECT_TRUE(has(out, "Die Agenturprovision enthaelt (19.00%) MwSt.=10640.00")) << out;
  EXPECT_FALSE(has(out, "*")) << out;
}

// A year whose totals pass ten millions, and one past a billion: the
// calculator's box (Ctrl+F7) shows every sum, without separators and then
// wider, its frame moving out for it; once closed the browse stands as it
// was, nothing of the wider box left.
TEST(Statistics, TotalsBoxOfALargeYearShowsItsValues) {
  // Three lines of 9,000,000 give 27,000,000.00; 112 lines give 1,008,000,000.00, which pushes the
  // box's right frame from column 69 to 70.
  struct Case {
    const char* name;
    int lines;
    std::vector<std::string> shown;
    int right_frame;
  } cases[] = {
      {"ten millions", 3, {"LST-PRS :  27000000.00", "VK-PRS :  27000000.00", "=(ABR) ENDSUMME :  27000000.00"}, 69},
      {"a billion", 112,
       {"LST-PRS : 1008000000.00", "VK-PRS : 1008000000.00",
        "=(ABR) ENDSUMME : 1008000000.00               1008000000.00"},
       70},
  };
  // Agency statistic, code 020, the form as preset.
  const std::string keys = "{Down}{Enter}020{Enter}{PgDn}";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto year = [&](StatStation& s) {
      for (int i = 0; i < c.lines; ++i)
        s.add("GROSS", 0, 9000000, [](db::WorkArea& a) { a.set_num("LST_PRS", 9000000); });
      s.cs.st.areas.close_all();
      EXPECT_THROW(STATIS(s.cs.st), console::ScriptExhausted);
    };
    StatStation box(keys + "{Ctrl+F7}");
    year(box);
    const auto shown = box.screen();
    for (const std::string& t : c.shown) EXPECT_SCREEN_CONTAINS(shown, t);
    EXPECT_FALSE(shown.contains("*")) << shown.dump();
    EXPECT_EQ(shown.text_at(5, c.right_frame, 1), "\u2510") << shown.dump();
    EXPECT_EQ(shown.text_at(22, c.right_frame, 1), "\u2518") << shown.dump();

    // One station stops at the browse, the other opens and closes the box; every cell's text and
    // attribute must match between them.
    StatStation plain(keys), closed(keys + "{Ctrl+F7}{Enter}");
    year(plain);
    year(closed);
    const auto before = plain.screen(), after = closed.screen();
    for (int r = 0; r < 25; ++r) {
      EXPECT_EQ(after.line(r), before.line(r)) << r;
      for (int col = 0; col < 80; ++col) EXPECT_EQ(after.attr(r, col), before.attr(r, col)) << r << "/" << col;
    }
  }
}

TEST(Statistics, AgencyStatisticRefusedInVariantA) {
  StatStation s("{Down}{Enter}", "A");
  s.cs.st.areas.close_all();
  EXPECT_THROW(STATIS(s.cs.st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(s.screen(), "Funktion nur bei Vermittler/Veranstalter-Version verfuegbar !");
}

TEST(Statistics, AgencyStatisticFiltersOnTheParty) {
  // Agency, its code, the form as preset, then the calculator's box.
  StatStation s("{Down}{Enter}020{Enter}{PgDn}{Ctrl+F7}");
  // 2 × 130 = 260.00; the settlement fixture's lines carry other agency codes and are not counted.
  s.add("EINS", 100, 130);
  s.add("ZWEI", 100, 130);
  s.cs.st.areas.close_all();
  EXPECT_THROW(STATIS(s.cs.st), console::ScriptExhausted);
  const auto screen = s.screen();
  // The sales total of the two lines of agency 020 only.
  EXPECT_SCREEN_CONTAINS(screen, "=(ABR) ENDSUMME :       260.00");
  EXPECT_SCREEN_CONTAINS(screen, "[F6]:Pas.-Zahl [Alt+F7]:EK-PRS [Strg+F7]:VK-PRS [F9]:Drucken [Esc]:Ende");
}

TEST(Statistics, NoLineSaysSoAndClosesTables) {
  // The code XYZ matches no line, so the message is shown and the passenger list is left closed.
  StatStation s("{Enter}XYZ{PgDn}");
  s.cs.st.areas.close_all();
  EXPECT_THROW(STATIS(s.cs.st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(s.screen(), "Kein Eintrag ! Bitte eine Taste druecken !");
  EXPECT_FALSE(s.cs.st.areas.area(1).used());
}

TEST(Statistics, PrintedToPdfFromTheBrowse) {
  // The test is skipped where pdftotext cannot be found, since the PDF's text is read back through
  // it.
  if (!sys::find_program("pdftotext")) GTEST_SKIP() << "pdftotext not installed";
  // General, an empty form, F9, PDF, the key after the output, then leave.
  StatStation s("{Enter}{PgDn}{F9}P{Enter}{Enter}{Enter}{Enter}{Esc}");
  s.add("EINS", 100, 130);
  s.cs.st.areas.close_all();
  STATIS(s.cs.st);
  EXPECT_FALSE(s.cs.st.areas.area(1).used());
  const std::filesystem::path dir = s.cs.st.paths.dir(sys::Dir::Pdf);
  std::filesystem::path pdf;
  // Either case of the extension is accepted; if several PDFs are present, the last one listed is
  // used.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".PDF" || e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty());
  const std::vector<std::string> argv = {"pdftotext", "-layout", "-enc", "UTF-8", pdf.string(), "-"};
  const sys::ProcessResult r = sys::run_process(argv);
  ASSERT_TRUE(r.ok()) << r.error << r.stderr_text;
  const std::string& t = r.stdout_text;
  EXPECT_NE(t.find("U M S A T Z S T A T I S T I K"), std::string::npos) << t;
  EXPECT_NE(t.find("SALDO"), std::string::npos) << t;
  EXPECT_NE(t.find("VK-PRS - EK-PRS"), std::string::npos) << t;
}

}  // namespace
}  // namespace pelora::settlements
