// The agency and operator cost report: the travel-date formulas worked out
// by hand, the sums by settlement date from the party books, the sums by
// travel date from the passenger lines, the screen with F7 and the
// printout with its page break, to the printer and to PDF.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bookings/price_formula.h"
#include "cashbooks/cost_report.h"
#include "cashbooks/settings.h"
#include "printout_fixture.h"
#include "core/tables.h"
#include "platform/console/headless_backend.h"
#include "platform/text/strings.h"

namespace pelora::cashbooks {
namespace {

using testing::day;

Money c(std::int64_t cents) { return Money::cents(cents); }

// The formulas of one line by travel date, with the numbers worked out by
// hand.
TEST(CostLineTest, TheTravelDateFormulasOfBothSides) {
  CostLine l;
  l.NETTO = c(80000);                                       // 800.00
  l.TAX_1 = c(3000), l.TAX_2 = c(1000), l.TAX_3 = c(500);  // 45.00
  l.ZUSCHLAG = c(2000), l.ZUSCHLAG_2 = c(100), l.ZUSCHLAG_3 = c(200), l.ZUSCHLAG_4 = c(300),
  l.ZUSCHLAG_5 = c(400);                                     // 30.00
  l.SG_OW = c(1500), l.SG_RT = c(2500), l.PTA_GEB = c(700);  // 47.00
  l.VERS_PRS_1 = c(1900), l.VERS_PRS_2 = c(100), l.VERS_PRS_3 = c(0);  // 20.00
  l.AGT_PROVX = c(10000), l.AGT_MWST = c(1900), l.RABATT = c(2500);
  l.LST_PRS = c(100000), l.VER_PROVX = c(12000), l.VER_MWST = c(2280);

  CostSums a;
  add_cost_line(a, l, AccountSide::Agency, false, 19);
  // 800 + 45 + 30 + 47 + 20 - 19 - 25 = 898.00
  EXPECT_EQ(a.turnover, c(89800));
  EXPECT_EQ(a.commission, c(10000));
  EXPECT_EQ(a.vat, c(1900));
  EXPECT_EQ(a.discount, c(2500));
  // Derived: 100.00 / 119 x 19 = 15.966.. -> 15.97, contained in the commission.
  CostSums ad;
  add_cost_line(ad, l, AccountSide::Agency, true, 19);
  EXPECT_EQ(ad.vat, c(1597));
  EXPECT_EQ(ad.turnover, c(89800));

  CostSums v;
  add_cost_line(v, l, AccountSide::Operator, false, 19);
  // 1000 - 120 - 22.80 + 45 + surcharges 1-4 26 + fee 7 = 935.20; no
  // service charge, service fees or insurances on this side.
  EXPECT_EQ(v.turnover, c(93520));
  EXPECT_EQ(v.commission, c(12000));
  EXPECT_EQ(v.vat, c(2280));
  EXPECT_EQ(v.discount, c(0));
  // Derived at 7 %: 120.00 x 7 / 100 = 8.40, added to the commission.
  CostSums vd;
  add_cost_line(vd, l, AccountSide::Operator, true, 7);
  EXPECT_EQ(vd.vat, c(840));
  // Lines add up.
  add_cost_line(v, l, AccountSide::Operator, false, 19);
  EXPECT_EQ(v.turnover, c(2 * 93520));
}

class CostReportTest : public testing::PrintoutTest {
 protected:
  void SetUp() override {
    PrintoutTest::SetUp();
    cs.hs.clock.set_local({2026, 7, 20, 9, 0, 0});
    cs.st.g.P_MWST = 19;
    cs.st.g.P_AGT = "001";
    cs.st.g.P_KD = "N";
    add_party("AGT", "001", "REISEBUERO SONNE", "N");
    add_party("AGT", "005", "REISEN AM MEER", "N");
    add_party("AGT", "007", "FERNWEH", "J");
    add_party("AGT", "009", "OHNE KASSE", "N");
    add_party("VER", "010", "SONNENTOURS", "N");
    add_party("VER", "020", "BERGREISEN", "J");
  }

  void add_party(std::string_view table, std::string_view code, std::string_view name, std::string_view mw) {
    const bool agt = table == "AGT";
    db::WorkArea* a = core::open_table(cs.st, {table});
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->append_blank());
    a->set_text(agt ? "AGT_CODE" : "VER_CODE", code);
    a->set_text(agt ? "AGENTUR" : "VERANST", name);
    a->set_text(agt ? "AGT_MW" : "VER_MW", mw);
    a->commit();
    a->unlock();
    cs.st.areas.close_all();
  }

  // A row of a party book ("A005", "V010").
  void add_book_row(std::string_view prefix, text::Date d, double nr, double amount, double prov, double vat,
                    bool deleted = false) {
    ASSERT_TRUE(KASSE_OP(cs.st, prefix, "2026", kBookArea));
    db::WorkArea& a = cs.st.areas.area(kBookArea);
    const bool agt = prefix[0] == 'A';
    ASSERT_TRUE(a.append_blank());
    a.set_date("DATUM", d);
    a.set_text("CODE", "ABR");
    a.set_num(agt ? "ABR_A_NR" : "ABR_V_NR", nr);
    a.set_num(agt ? "EINNAHME" : "BETRAG", amount);
    // The other side's amount field must not count.
    a.set_num(agt ? "BETRAG" : "EINNAHME", 9999);
    a.set_num(agt ? "AGT_PROV" : "VER_PROV", prov);
    a.set_num(agt ? "AGT_MWST" : "VER_MWST", vat);
    if (deleted) a.delete_record();
    a.commit();
    a.unlock();
    cs.st.areas.close_all();
  }

  // A passenger line with the given number and text fields.
  void add_line(const std::map<std::string, double>& nums, const std::map<std::string, std::string>& texts,
                text::Date outbound, text::Date ret = {}) {
    db::WorkArea* pl = core::open_table(cs.st, {"PL_"});
    ASSERT_NE(pl, nullptr);
    ASSERT_TRUE(pl->append_blank());
    for (const auto& [f, v] : nums) pl->set_num(f, v);
    for (const auto& [f, v] : texts) pl->set_text(f, v);
    pl->set_date("H_ABFLGDAT", outbound);
    pl->set_date("R_ABFLGDAT", ret);
    pl->commit();
    pl->unlock();
    cs.st.areas.close_all();
  }

  // "code|turnover|commission|vat|discount" per work row, in cents.
  std::map<std::string, std::string> build(AccountSide side, char mode, text::Date from, text::Date to) {
    CostQuery q{side, mode, from, to};
    EXPECT_TRUE(build_cost_table(cs.st, q));
    std::map<std::string, std::string> out;
    db::WorkArea& w = cs.st.areas.area(kCostWorkArea);
    const bool agt = side == AccountSide::Agency;
    for (w.go_top(); !w.eof(); w.skip()) {
      std::ostringstream s;
      s << w.num("EINNAHME") << "|" << w.num(agt ? "AGT_PROV" : "VER_PROV") << "|"
        << w.num(agt ? "AGT_MWST" : "VER_MWST") << "|" << w.num("RABATT");
      out[std::string(text::rtrim(w.text(agt ? "AGT_CODE" : "VER_CODE")))] = s.str();
    }
    cs.st.areas.close_all();
    return out;
  }

  // Runs the report of `side` with `keys`; the screen when they ran out.
  pelora::testing::ScreenText run(char side, std::string_view keys) {
    cs.hs.type(keys);
    try {
      AV_K_B(cs.st, side);
    } catch (const console::ScriptExhausted&) {
    }
    auto s = shown();
    cs.st.areas.close_all();
    return s;
  }

};

const text::Date kJan1 = day(2026, 1, 1), kDec31 = day(2026, 12, 31);

// By settlement date: only settled rows within the range count, a row
// marked deleted does not, a party without a book stays at zero.
TEST_F(CostReportTest, BySettlementDateFromThePartyBooks) {
  add_book_row("A005", day(2026, 3, 1), 12, 1000, 100, 19);
  add_book_row("A005", day(2026, 4, 1), 13, 500, 50, 9.5);
  add_book_row("A005", day(2026, 4, 2), 0, 700, 70, 13.3);          // no settlement number
  add_book_row("A005", day(2025, 12, 31), 11, 300, 30, 5.7);        // before the range
  add_book_row("A005", day(2026, 4, 3), 14, 800, 80, 15.2, true);   // marked deleted
  add_book_row("A007", day(2026, 5, 1), 15, 238, 119, 19);
  auto rows = build(AccountSide::Agency, 'A', kJan1, kDec31);
  EXPECT_EQ(rows["005"], "1500|150|28.5|0");
  EXPECT_EQ(rows["007"], "238|119|19|0");
  EXPECT_EQ(rows["009"], "0|0|0|0");
  EXPECT_EQ(rows["001"], "0|0|0|0");
  // No book was made for the parties that had none.
  EXPECT_FALSE(exists("A0092026.DBF"));
  EXPECT_FALSE(exists("A0012026.DBF"));
  // A narrower range.
  rows = build(AccountSide::Agency, 'A', day(2026, 4, 1), day(2026, 4, 30));
  EXPECT_EQ(rows["005"], "500|50|9.5|0");

  add_book_row("V010", day(2026, 2, 1), 3, 2000, 200, 38);
  add_book_row("V010", day(2026, 2, 2), 0, 100, 10, 1.9);
  add_book_row("V020", day(2026, 2, 3), 4, 1000, 150, 1);
  rows = build(AccountSide::Operator, 'A', kJan1, kDec31);
  EXPECT_EQ(rows["010"], "2000|200|38|0");
  EXPECT_EQ(rows["020"], "1000|150|1|0");
}

// With own-agency accounting a party with the VAT flag "J" gets the VAT
// derived from its commission (contained for agencies, added for
// operators), and the own agency's row the discount of its lines in the
// window.
TEST_F(CostReportTest, BySettlementDateWithOwnAgencyAccounting) {
  cs.st.settings.put(kOwnAgencyAccounting, true);
  add_book_row("A005", day(2026, 3, 1), 12, 1000, 100, 19);
  add_book_row("A007", day(2026, 3, 1), 13, 1000, 119, 0);
  add_book_row("V020", day(2026, 3, 1), 4, 1000, 150, 0);
  add_line({{"RABATT", 25}}, {{"AGT_CODE", "001"}}, day(2026, 6, 1));
  add_line({{"RABATT", 10}}, {{"AGT_CODE", "001"}, {"BEMERKUNG", "STORNO"}}, day(2026, 6, 1));
  add_line({{"RABATT", 40}}, {{"AGT_CODE", "001"}}, day(2027, 1, 5));
  add_line({{"RABATT", 99}}, {{"AGT_CODE", "005"}}, day(2026, 6, 1));
  auto rows = build(AccountSide::Agency, 'A', kJan1, kDec31);
  EXPECT_EQ(rows["005"], "1000|100|19|0");   // flag "N": the book's VAT
  EXPECT_EQ(rows["007"], "1000|119|19|0");   // 119 / 119 x 19
  EXPECT_EQ(rows["001"], "0|0|0|25");
  rows = build(AccountSide::Operator, 'A', kJan1, kDec31);
  EXPECT_EQ(rows["020"], "1000|150|28.5|0");  // 150 x 19 / 100
}

// By travel date: active lines in the window add to their party; a
// cancelled line, a line outside the window and a line of an unknown
// party add nothing; an answer other than "A" or "F" gives zeros.
TEST_F(CostReportTest, ByTravelDateFromThePassengerLines) {
  const std::map<std::string, double> line = {{"NETTO", 800}, {"TAX_1", 45},    {"ZUSCHLAG_5", 30},
                                               {"SG_OW", 15},   {"PTA_GEB", 7},   {"VERS_PRS_1", 20},
                                               {"AGT_PROVX", 100}, {"AGT_MWST", 19}, {"RABATT", 25},
                                               {"LST_PRS", 1000}, {"VER_PROVX", 120}, {"VER_MWST", 22.8}};
  // 800 + 45 + 30 + 15 + 7 + 20 - 19 - 25 = 873; operators 1000 - 120 - 22.80 + 45 + 7 = 909.20
  add_line(line, {{"AGT_CODE", "005"}, {"VER_CODE", "010"}}, day(2026, 6, 15), day(2026, 7, 2));
  // Only a return date inside the window.
  add_line(line, {{"AGT_CODE", "005"}, {"VER_CODE", "010"}}, {}, day(2026, 6, 10));
  add_line(line, {{"AGT_CODE", "005"}, {"VER_CODE", "010"}, {"BEMERKUNG", "STORNO"}}, day(2026, 6, 15));
  // The outbound date decides: before the window.
  add_line(line, {{"AGT_CODE", "005"}, {"VER_CODE", "010"}}, day(2026, 5, 28), day(2026, 6, 10));
  add_line(line, {{"AGT_CODE", "099"}, {"VER_CODE", "099"}}, day(2026, 6, 15));
  add_line(line, {{"AGT_CODE", "007"}, {"VER_CODE", "020"}}, day(2026, 6, 30));
  const text::Date from = day(2026, 6, 1), to = day(2026, 6, 30);
  auto rows = build(AccountSide::Agency, 'F', from, to);
  EXPECT_EQ(rows["005"], "1746|200|38|50");
  EXPECT_EQ(rows["007"], "873|100|19|25");
  EXPECT_EQ(rows["009"], "0|0|0|0");
  EXPECT_EQ(rows.count("099"), 0u);
  rows = build(AccountSide::Operator, 'F', from, to);
  EXPECT_EQ(rows["010"], "1818.4|240|45.6|0");
  EXPECT_EQ(rows["020"], "909.2|120|22.8|0");
  // With own-agency accounting the flag "J" derives the VAT per line.
  cs.st.settings.put(kOwnAgencyAccounting, true);
  rows = build(AccountSide::Agency, 'F', from, to);
  EXPECT_EQ(rows["007"], "873|100|15.97|25");
  EXPECT_EQ(rows["005"], "1746|200|38|50");
  rows = build(AccountSide::Agency, 'X', from, to);
  EXPECT_EQ(rows.size(), 4u);
  for (const auto& [code, sums] : rows) EXPECT_EQ(sums, "0|0|0|0") << code;
}

// The worked example for the closing note: an agency line outside variant
// "A" priced by the price formula. Its NETTO already excludes the agency
// commission and its VAT, and the report subtracts the VAT once more, as
// the credit check of booking entry does.
TEST_F(CostReportTest, AnAgencyLinePricedOutsideVariantA) {
  bookings::PriceSet x;
  x.X_BCH_ART = 'C';
  x.X_LST_PRS = bookings::Money::units(1000);
  x.X_MWST = bookings::Rate::percent(19);
  x.X_AGT_F_P = 'P';
  x.X_AGT_PROV = bookings::Rate::percent(10);
  x.X_AGT_MW = true;
  x.X_VER_PROV = bookings::Rate::percent(0);
  bookings::BCH_PRSX(x, bookings::PriceRules{});
  const double netto = x.X_NETTO.stored(), prov = x.X_AGT_PX.stored(), vat = x.X_AGT_MWST.stored();
  EXPECT_EQ(prov, 100);
  EXPECT_EQ(vat, 19);
  EXPECT_EQ(netto, 881);  // 1000 - 100 - 19
  add_line({{"LST_PRS", 1000}, {"NETTO", netto}, {"AGT_PROVX", prov}, {"AGT_MWST", vat}}, {{"AGT_CODE", "005"}},
           day(2026, 6, 15));
  const auto rows = build(AccountSide::Agency, 'F', kJan1, kDec31);
  EXPECT_EQ(rows.at("005"), "862|100|19|0");  // 881 - 19
}

// The screen: question, range, browse, F7 with the column sums.
TEST_F(CostReportTest, TheScreenWithTheTotalsBox) {
  add_book_row("A005", day(2026, 3, 1), 12, 1000, 100, 19);
  add_book_row("A007", day(2026, 3, 1), 13, 234.5, 11.5, 2.19);
  auto s = run('A', "{Enter}{Enter}{Enter}");
  EXPECT_SCREEN_CONTAINS(s, "[KASSENBERICHT / Agenturen]");
  EXPECT_SCREEN_CONTAINS(s, "[F7]:Berechnung  [F9]:Druck  [Esc]:Ende");
  EXPECT_SCREEN_CONTAINS(s, "UMSATZ (VK)");
  EXPECT_SCREEN_CONTAINS(s, "REISEN AM MEER");
  s = run('A', "{Enter}{Enter}{Enter}{F7}");
  EXPECT_SCREEN_CONTAINS(s, "       UMSATZ :     1,234.50");
  EXPECT_SCREEN_CONTAINS(s, "    PROVISION :       111.50");
  EXPECT_SCREEN_CONTAINS(s, "         MWST :        21.19");
  EXPECT_SCREEN_CONTAINS(s, "       RABATT :         0.00");
  // Operators by travel date: their own range label and no discount.
  s = run('V', "F{Enter}");
  EXPECT_SCREEN_CONTAINS(s, "[KASSENBERICHT / Veranstalter]");
  EXPECT_SCREEN_CONTAINS(s, "ABFLUGDATUM  (von-bis)     :");
  s = run('V', "F{Enter}{Enter}{Enter}{F7}");
  EXPECT_SCREEN_CONTAINS(s, "UMSATZ (EK)");
  EXPECT_FALSE(s.contains("RABATT :"));
  // Esc at the range builds nothing.
  std::filesystem::remove(cs.st.path_of(cs.st.g.P_TMPA).value());
  run('A', "{Enter}{Esc}");
  EXPECT_FALSE(std::filesystem::exists(cs.st.path_of(cs.st.g.P_TMPA).value()));
}

// To PDF and read back: title, mode, range, heading, a line and the sum.
TEST_F(CostReportTest, ThePrintoutToPdf) {
  add_book_row("A005", day(2026, 3, 1), 12, 1000, 100, 19);
  add_book_row("A007", day(2026, 3, 1), 13, 234.5, 11.5, 2.19);
  run('A', "{Enter}01.03.26{Enter}31.03.26{Enter}{F9}P{Enter}{Enter}{Enter}{Esc}");
  const std::string out = pdf_text();
  for (const char* t : {"K A S S E N B E R I C H T / (AGENTUREN)", "Nach Abrechnungsdatum / Agenturkassen",
                        "von: 01.03.26", "bis: 31.03.26"})
    EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
  EXPECT_NE(line_of(out, "AGENTUR ").find("UMSATZ"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "AGENTUR ").find("RABATT"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "K A S S E N B E R I C H T").find("20.07.26"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "REISEN AM MEER").find("005 REISEN AM MEER"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "REISEN AM MEER").find("1000.00     100.00      19.00       0.00"), std::string::npos)
      << out;
  EXPECT_NE(line_of(out, "SUMME:").find("1234.50     111.50      21.19       0.00"), std::string::npos) << out;
  EXPECT_EQ(out.find("ZWISCHENSUMME:"), std::string::npos);
}

// On the printer a page is full after row 57: the subtotal of the rows
// so far at its foot and at the head of the next page.
TEST_F(CostReportTest, ThePrinterBreaksThePageWithSubtotals) {
  for (int i = 100; i < 170; ++i) {
    add_party("VER", std::to_string(i), "VERANSTALTER " + std::to_string(i), "N");
    add_book_row("V" + std::to_string(i), day(2026, 3, 1), 1, 10, 1, 0.19);
  }
  to_printer();
  run('V', "{Enter}{Enter}{Enter}{F9}D{Enter}N{Enter}2{Enter}{Esc}");
  const std::string out = printed();
  EXPECT_NE(out.find("K A S S E N B E R I C H T / (VERANSTALTER)"), std::string::npos) << out;
  EXPECT_NE(out.find("VERANSTALTER                     UMSATZ  PROVISION       MWST"), std::string::npos) << out;
  const std::size_t foot = out.find("ZWISCHENSUMME:"), eject = out.find('\f'), page = out.find("Seite:");
  ASSERT_NE(foot, std::string::npos) << out;
  EXPECT_LT(foot, eject);
  EXPECT_LT(eject, page);
  const std::size_t head = out.find("ZWISCHENSUMME:", page);
  ASSERT_NE(head, std::string::npos) << out;
  // The foot of page 1 and the head of page 2 carry the same sums: 42 rows.
  EXPECT_EQ(out.substr(foot, 48), out.substr(head, 48));
  EXPECT_NE(out.substr(foot, 48).find("420.00      42.00       7.98"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "Seite:").find(" 2"), std::string::npos) << out;
  EXPECT_NE(line_of(out, "      SUMME:").find("700.00      70.00      13.30"), std::string::npos) << out;
  // Two copies asked, two copies printed.
  const std::string title = "K A S S E N B E R I C H T / (VERANSTALTER)";
  EXPECT_NE(out.find(title, out.find(title) + 1), std::string::npos) << out;
  EXPECT_EQ(out.find(title, out.find(title, out.find(title) + 1) + 1), std::string::npos) << out;
}

// The accounting menu starts the operator side from "Kassenbericht VER".
TEST_F(CostReportTest, TheAccountingMenuStartsTheOperatorReport) {
  cs.hs.type("{Down}{Down}{Down}{Down}{Down}{Enter}{Enter}");
  try {
    BH(cs.st);
  } catch (const console::ScriptExhausted&) {
  }
  const auto s = shown();
  EXPECT_SCREEN_CONTAINS(s, "[KASSENBERICHT / Veranstalter]");
  EXPECT_SCREEN_CONTAINS(s, "ABRECHNUNGSDATUM (von-bis) :");
}

}  // namespace
}  // namespace pelora::cashbooks
