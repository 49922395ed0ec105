/*
 * Checks that a station's globals can be read by name from compiled expressions and macro
 * expansion, and that the year and user number produce the derived file and directory names. It
 * also checks that variant texts map to business-variant predicates and that each station keeps
 * its own globals. The tests set P_JAHR and P_BC_NR before calling set_year_names and
 * set_user_names, because those calls build names from them, such as PL_O2025.NTX for 2025 or
 * TMPD_12.DBF for user 12.
 */
#include "core/globals.h"

#include <gtest/gtest.h>

#include "core/business_variant.h"
#include "core_fixture.h"
#include "platform/expr/expr.h"

namespace pelora::core {
namespace {

using testing::CoreStation;

// Compiles against this station's work areas and returns the printed form as an owned string, so
// text globals compare directly.
std::string eval_text(Station& st, std::string_view source) {
  return std::string(st.areas.compile(source).eval_print());
}

TEST(Globals, ReachableByNameFromExpressionsAndMacros) {
  CoreStation cs;
  Globals& g = cs.st.g;
  g.P_JAHR = "2026";
  g.P_BC_NR = 3;
  g.P_B7 = true;
  g.P_KD = "J";
  set_year_names(g);
  set_user_names(g);
  EXPECT_EQ(eval_text(cs.st, "P_PL"), "PL_2026.DBF");
  // The brackets show P_DAT exactly, with its closing backslash and no padding.
  EXPECT_EQ(eval_text(cs.st, "'['+P_DAT+']'"), "[\\PELORA\\PLRDAT\\]");
  EXPECT_TRUE(cs.st.areas.compile("P_B7 .AND. P_KD == 'J'").eval_logical());
  EXPECT_EQ(cs.st.areas.compile("P_BC_NR + 1").eval_number(), 4);
  // A global changed later is read anew by an expression compiled before.
  const expr::Expr year = cs.st.areas.compile("P_JAHR");
  g.P_JAHR = "2027";
  EXPECT_EQ(year.eval_print(), "2027");
  // The trailing dot ends the macro name and is consumed; with P_BC_NR 3 the temporary file
  // becomes TMPA_3.DBF.
  EXPECT_EQ(expr::expand_macros("COPY TO &P_TMPA.", cs.st.vars), "COPY TO \\PELORA\\PLRTMP\\TMPA_3.DBF");
  EXPECT_TRUE(is_global_name("p_jahr"));
  EXPECT_TRUE(is_global_name("P_FAXM"));
  EXPECT_FALSE(is_global_name("X_NAME"));
  EXPECT_FALSE(is_global_name("AD")) << "a printout's destination is its request's, not the station's";
}

TEST(Globals, FileNamesOfTheYearAndTheUser) {
  Globals g;
  set_directories(g);
  g.P_JAHR = "2025";
  g.P_BC_NR = 12;
  set_year_names(g);
  set_user_names(g);
  // Each pair holds a reference, so the loop checks the global's value as it stands after the
  // set_* calls.
  const std::pair<const std::string&, std::string_view> cases[] = {
      {g.P_PLR, "\\PELORA\\"},
      {g.P_BAK, "\\PELORA\\PLRDAT.BAK\\"},
      {g.P_AMS, "\\PELORA\\PLRAMS\\"},
      {g.P_PL_O, "PL_O2025.NTX"},
      {g.P_ST_H, "ST_H2025.NTX"},
      {g.P_RECHX, "RECH2025.NTX"},
      {g.P_ABRS, "ABRS2025.DBF"},
      {g.P_VERSX, "VERS2025.NTX"},
      {g.P_TMPD, "\\PELORA\\PLRTMP\\TMPD_12.DBF"},
      {g.P_TMPT, "\\PELORA\\PLRTMP\\TMPT_12.TXT"},
      {g.P_TMPF, "\\PELORA\\PLRFAX\\TMPF_12.FAX"},
      {g.P_TMPE, "\\PELORA\\PLREML\\E_12"},
      {g.P_TMPP, "\\PELORA\\PLRPDF\\P_12"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
  // B(n) reaches the same storage as P_Bn, so writing B(20) sets P_B20 while B(19) stays false.
  g.B(20) = true;
  EXPECT_TRUE(g.P_B20);
  EXPECT_FALSE(g.B(19));
}

// The variant text as the company table gives it; blanks around do not
// count, and an unknown text is none of the variants (the hot keys treat it
// like "V3", the screens do not).
TEST(Globals, BusinessVariantOfTheCompanyText) {
  struct Case {
    const char* text;
    bool agency, v1, v2, v3, tour_operator;
  };
  const Case cases[] = {
      {"A", true, false, false, false, false},   {" A ", true, false, false, false, false},
      {"V1", false, true, false, false, true},   {"V2", false, false, true, false, true},
      {"V3 ", false, false, false, true, false}, {"V4", false, false, false, false, false},
      {"", false, false, false, false, false},   {"a", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    const BusinessVariant v(c.text);
    EXPECT_EQ(v.is_agency(), c.agency) << '"' << c.text << '"';
    EXPECT_EQ(v.is_v1(), c.v1) << '"' << c.text << '"';
    EXPECT_EQ(v.is_v2(), c.v2) << '"' << c.text << '"';
    EXPECT_EQ(v.is_v3(), c.v3) << '"' << c.text << '"';
    EXPECT_EQ(v.is_tour_operator(), c.tour_operator) << '"' << c.text << '"';
    // is_known holds only for the four named variants; tour operator is not counted, since it
    // never occurs without V1 or V2 here.
    EXPECT_EQ(v.is_known(), c.agency || c.v1 || c.v2 || c.v3) << '"' << c.text << '"';
  }
  CoreStation cs;
  cs.st.g.P_VERSION = "V2";
  EXPECT_TRUE(business_variant(cs.st).is_v2());
}

// Writing one station's global leaves the other station's value and evaluation unchanged.
TEST(Globals, TwoStationsKeepTheirOwn) {
  CoreStation a, b;
  a.st.g.P_BENUTZER = "ANNA";
  b.st.g.P_BENUTZER = "BERT";
  EXPECT_EQ(eval_text(a.st, "P_BENUTZER"), "ANNA");
  EXPECT_EQ(eval_text(b.st, "P_BENUTZER"), "BERT");
}

}  // namespace
}  // namespace pelora::core
