/*
 * Tests the chart-of-accounts screen BH_CX, its printout BH_CX_D and the account chooser CA_KONT,
 * all driven headless by typed keys. ChartTest seeds three accounts in BH_CODES before each test.
 * chart() reads the table back in code order as "CODE ART" lines, with "*" before deleted rows.
 * Each test either runs the screen through run(), which expects every typed key to be consumed, or
 * types too few keys so the screen throws ScriptExhausted and shown() captures what was on screen.
 * All areas are closed between steps, so each read and each screen reopens the table.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cashbooks/accounts.h"
#include "cashbooks/cashbooks.h"
#include "cashbooks_fixture.h"
#include "core/tables.h"
#include "platform/console/headless_backend.h"
#include "platform/print/print_job.h"
#include "platform/text/strings.h"
#include "support/spool_text.h"

namespace pelora::cashbooks {
namespace {

using testing::BookTest;

// Only trailing blanks are removed. Leading blanks stay, so a code padded on the left would still
// differ.
std::string trimmed(std::string_view s) { return std::string(::pelora::text::rtrim(s)); }

class ChartTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    add_accounts({{"4400", "ERLOESE"}, {"1000", "KASSE"}, {"1200", "BANK"}});
  }

  // Each row is appended, committed and unlocked in turn. Closing all areas afterwards lets later
  // open_table calls start without this area open.
  void add_accounts(const std::vector<std::pair<std::string, std::string>>& rows) {
    db::WorkArea* a = core::open_table(cs.st, {"BH_CODES"});
    ASSERT_NE(a, nullptr);
    for (const auto& [code, art] : rows) {
      ASSERT_TRUE(a->append_blank());
      a->set_text("CODE", code);
      a->set_text("ART", art);
      a->commit();
      a->unlock();
    }
    cs.st.areas.close_all();
  }

  // The chart in code order as "CODE ART" lines, with "*" for marked rows.
  std::vector<std::string> chart() {
    std::vector<std::string> out;
    db::WorkArea* a = core::open_table(cs.st, {"BH_CODES"});
    EXPECT_NE(a, nullptr);
    // The walk includes rows marked deleted. That is what lets a test tell a packed deletion from
    // a merely marked one.
    for (a->go_top(); !a->eof(); a->skip())
      out.push_back((a->deleted() ? "*" : "") + trimmed(a->text("CODE")) + " " + trimmed(a->text("ART")));
    cs.st.areas.close_all();
    return out;
  }

  // The screen must end on its own (after Esc) with no keys left over. Leftover keys mean it
  // returned earlier than the script expected.
  void run(std::string_view keys) {
    cs.hs.type(keys);
    BH_CX(cs.st);
    EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
  }
};

using Lines = std::vector<std::string>;

TEST_F(ChartTest, TheChartInItsBox) {
  cs.hs.type("");
  // With no keys, the screen blocks at its first key wait and throws. The box it drew stays
  // available to shown().
  EXPECT_THROW(BH_CX(cs.st), console::ScriptExhausted);
  const auto s = shown();
  EXPECT_EQ(s.text_at(6, 36, 6), "KONTEN");
  EXPECT_SCREEN_CONTAINS(s, "[Enter]:Aendern [F6]:Eingeben [F9]:Drucken [F10]:Reindex [Esc]:Ende");
  EXPECT_SCREEN_CONTAINS(s, "KONTO");
  EXPECT_SCREEN_CONTAINS(s, "BUCHUNGSTEXT");
  const auto first = s.find("1000");
  const auto last = s.find("4400");
  // find returns an empty result when the text is absent, so both codes must be shown. 1000 must
  // stand above 4400 even though 4400 was appended first.
  ASSERT_TRUE(first && last);
  EXPECT_LT(first->row, last->row);
}

TEST_F(ChartTest, NewAccountsNeedBothCodeAndText) {
  // The second F6 gives code 9000 with an empty text and is not stored. That leaves 3 seeded rows
  // + 1 = 4.
  run("{F6}8000{Enter}zinsertr\u00e4ge{Enter}{F6}9000{Enter}{Enter}{Esc}");
  const Lines c = chart();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[3], "8000 ZINSERTR\x8E" "GE");  // "ä" upper-cased in code page 850
  EXPECT_NTX_OK(data() / "BH_CODES.DBF", data() / "BH_CODES.NTX");
}

TEST_F(ChartTest, EnterEditsTheCellInPlace) {
  // The text of the first row is edited, then the code of the second row changes from 1200 to
  // 1300. The index check afterwards confirms the NTX followed the changed key.
  run("{Right}{Enter}bargeld{Ctrl+Y}{Enter}{Left}{Down}{Enter}1300{Enter}{Esc}");
  EXPECT_EQ(chart(), (Lines{"1000 BARGELD", "1300 BANK", "4400 ERLOESE"}));
  EXPECT_NTX_OK(data() / "BH_CODES.DBF", data() / "BH_CODES.NTX");
}

TEST_F(ChartTest, DeletionAsksThenPacksUnlessTheChartIsInUseElsewhere) {
  // Answering N keeps all three rows.
  run("{Down}{Del}N{Enter}{Esc}");
  EXPECT_EQ(chart().size(), 3u);

  // Answering J removes the row outright, not just marks it, because the table is packed: chart()
  // shows no "*".
  cs.hs.type("{Down}{Del}J{Enter}");
  EXPECT_THROW(BH_CX(cs.st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(shown(), "Geloescht ! Bitte eine Taste druecken !");
  cs.st.areas.close_all();
  EXPECT_EQ(chart(), (Lines{"1000 KASSE", "4400 ERLOESE"}));

  {
    // While another station holds BH_CODES shared, the pack cannot run. The deleted row therefore
    // stays in the file, marked "*".
    core::testing::OtherStation other(data());
    ASSERT_TRUE(other.areas.use(1, "BH_CODES", db::OpenMode::Shared));
    cs.hs.type("{Del}J{Enter}");
    EXPECT_THROW(BH_CX(cs.st), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(shown(), "Offene Datei, Zugriff zur Zeit nicht moeglich !");
    cs.st.areas.close_all();
  }
  EXPECT_EQ(chart(), (Lines{"*1000 KASSE", "4400 ERLOESE"}));
  EXPECT_NTX_OK(data() / "BH_CODES.DBF", data() / "BH_CODES.NTX");
}

TEST_F(ChartTest, ReindexBuildsTheCodeIndexAndUpperCasesTheTexts) {
  {
    core::testing::OtherStation other(data());
    // An exclusive open by another station stores a lower-case text and puts an index on
    // UPPER(CODE) in place. The block closes that station before F10, which must rebuild the index
    // on CODE and upper-case the texts.
    ASSERT_TRUE(other.areas.use(1, "BH_CODES", db::OpenMode::Exclusive));
    db::WorkArea& a = other.areas.area(1);
    a.go_to(2);
    a.set_text("ART", "kasse klein");
    a.commit();
    a.create_index(data() / "BH_CODES.NTX", "UPPER(CODE)");  // an index of another build in its place
  }
  run("{F10}{Esc}");
  EXPECT_EQ(chart(), (Lines{"1000 KASSE KLEIN", "1200 BANK", "4400 ERLOESE"}));
  db::WorkArea* a = core::open_table(cs.st, {"BH_CODES"});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->index_info(1).key_expr, "CODE");
  cs.st.areas.close_all();
  EXPECT_NTX_OK(data() / "BH_CODES.DBF", data() / "BH_CODES.NTX");
}

TEST_F(ChartTest, ThePrintoutBreaksPagesAfterRow57) {
  std::vector<std::pair<std::string, std::string>> many;
  // 60 added accounts plus the 3 seeded ones make 63 rows, more than fit before the break after
  // row 57. So the title appears once, the column head twice (one per page), and there are two
  // form feeds: one between the pages and one closing the printout.
  for (int i = 0; i < 60; ++i) many.emplace_back(std::to_string(5000 + i), "KONTO " + std::to_string(i));
  add_accounts(many);
  ASSERT_NE(core::open_table(cs.st, {"BH_CODES"}), nullptr);
  print::PrintJob job(print::Destination::Screen);
  BH_CX_D(cs.st, job, core::OutputRequest{.AD = "A"});
  const std::string& out = job.text();
  auto count = [&](std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("B U C H H A L T U N G S K O N T E N"), 1u);
  EXPECT_EQ(count("      KONTO     BUCHUNGSTEXT\r\n      " + std::string(70, '-')), 2u);
  EXPECT_EQ(count("\f"), 2u);
  EXPECT_NE(out.find("      1000      KASSE"), std::string::npos);
  EXPECT_NE(out.find("      5059      KONTO 59"), std::string::npos);
}

// The chart on the printer, whole: pitch and margin, the title, the head,
// the rows in code order and the closing rule and page end.
TEST_F(ChartTest, WholeTextOnThePrinter) {
  core::testing::set_marked_printer_codes(cs.st.g);
  ASSERT_NE(core::open_table(cs.st, {"BH_CODES"}), nullptr);
  print::PrintJob job(print::Destination::Printer);
  BH_CX_D(cs.st, job, core::OutputRequest{.AD = "D"});
  EXPECT_EQ(pelora::testing::spool_text(job.text()), R"(<10>
      B U C H H A L T U N G S K O N T E N
      -----------------------------------


      KONTO     BUCHUNGSTEXT
      ----------------------------------------------------------------------
      1000      KASSE                                                       |
      1200      BANK                                                        |
      4400      ERLOESE                                                     |
      ----------------------------------------------------------------------[FF])");
}

// The account chooser of the entry forms, from the code typed there.
TEST_F(ChartTest, AccountChooser) {
  struct Case {
    std::string typed, keys, code, art;
    std::size_t art_size;
  };
  // The text widths show how each text was set. A found account gets the chart's 60-wide text. A
  // chosen one gets that text plus 25 blanks, 85 in all. A code above the last account keeps the
  // typed "WIE GETIPPT", 11 characters.
  const std::vector<Case> cases = {
      {"1200", "{Esc}", "1200", "BANK", 60},                // found: the chart's text
      {"1100", "{Esc}", "1200", "BANK", 60},                // not there: the next account
      {"9999", "{Enter}{Esc}", "9999", "WIE GETIPPT", 11},  // above the last: kept, after a message
      {"1000", "{Down}{Enter}", "1200", "BANK", 85},        // chosen: the text and 25 blanks
      {"4400", "{Up}{Enter}", "1200", "BANK", 85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " " + c.keys);
    ASSERT_NE(core::open_table(cs.st, {"BH_CODES"}), nullptr);
    // A cash book is opened in kCashArea first, so the chooser must hand that area back as
    // selected.
    ASSERT_TRUE(KASSE_OP(cs.st, "BAR_", "2026", kCashArea));
    std::string code = c.typed, art = "WIE GETIPPT";
    cs.hs.type(c.keys);
    EXPECT_FALSE(CA_KONT(cs.st, code, art));
    EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
    EXPECT_EQ(trimmed(code), c.code);
    EXPECT_EQ(trimmed(art), c.art);
    EXPECT_EQ(art.size(), c.art_size);
    EXPECT_EQ(cs.st.areas.selected(), kCashArea) << "the caller's area again";
    cs.st.areas.close_all();
  }
  cs.hs.type("");
  ASSERT_NE(core::open_table(cs.st, {"BH_CODES"}), nullptr);
  // With no keys, the message for a code missing from the chart waits for a key. The throw leaves
  // the message on screen.
  std::string code = "9999", art;
  EXPECT_THROW(CA_KONT(cs.st, code, art), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(shown(), "Konto nicht im Kontenplan !");
}

}  // namespace
}  // namespace pelora::cashbooks
