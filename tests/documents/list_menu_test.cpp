// The printout menu PL_HR driven by keys: the single-flight list with no
// flight after the date, an outbound list of one flight from the filter
// form through the preview and the options to the list on the screen, and
// the cancellation list; the option and discount lists from their entries.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "documents/documents.h"
#include "list_fixture.h"
#include "platform/console/headless_backend.h"
#include "support/files.h"

namespace pelora::documents {
namespace {

using console::ScriptExhausted;
using namespace testing;

class ListMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    st().g.P_KD = "N";
    cs->hs.clock.set_local({2026, 7, 1, 9, 0, 0});
    add_masters(st());
    add_lines(st(), {merged(pax(1, "Adler", "A01"), legs("20260701", "20260715")),
                     merged(pax(2, "Berg", "A02"), legs("20260701", "", "0200")),
                     merged(pax(3, "Corn", "A02", {{"BEMERKUNG", "LOESCHEN"}}), legs("20260701"))});
  }
  core::Station& st() { return cs->st; }
  std::unique_ptr<core::testing::CoreStation> cs = masterdata::testing::station();
};

TEST_F(ListMenu, SingleFlightWithNoFlightAfterTheDateIsAnEmptyList) {
  cs->hs.clock.set_local({2026, 8, 1, 9, 0, 0});
  // Single flights, the passenger list, the date as offered.
  cs->hs.type("{Down}{Down}{Down}{Enter}" "{Enter}" "{Enter}");
  EXPECT_THROW(PL_HR(st()), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "Passagierliste leer ! Bitte eine Taste druecken !");
}

TEST_F(ListMenu, OutboundListOfOneFlightToTheScreen) {
  // Outbound, the passenger list, XQ 0100 in the form (dates as offered),
  // the preview, F9, screen, the options as offered, sort order 1.
  cs->hs.type("{Enter}" "{Enter}" "{Enter}{Enter}XQ{Enter}0100{PgDn}");
  EXPECT_THROW(PL_HR(st()), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "[F6]:Passagierzahl [F7]:Info [F9]:Drucken [Esc]:Ende");
  EXPECT_SCREEN_CONTAINS(cs->hs, "ADLER");
  EXPECT_SCREEN_LACKS(cs->hs, "BERG");  // the other flight
  EXPECT_SCREEN_LACKS(cs->hs, "CORN");  // marked for the purge
  cs->hs.type("{Enter}" "{Enter}" "{Enter}{Enter}XQ{Enter}0100{PgDn}" "{F9}" "A{Enter}" "{PgDn}" "{Enter}");
  EXPECT_THROW(PL_HR(st()), ScriptExhausted);  // the viewer waits for a key
  EXPECT_SCREEN_CONTAINS(cs->hs, "P A S S A G I E R L I S T E     ( H I N F L U G )");
  const std::string spool = pelora::testing::file_bytes(*st().path_of(st().g.P_TMPT));
  EXPECT_NE(spool.find("ADLER, MAX"), std::string::npos);
  EXPECT_EQ(spool.find("BERG"), std::string::npos);
}

TEST_F(ListMenu, LastYearsListIsTakenInOnJ) {
  // Last year's list: this year's lines again, without indexes.
  const auto data = st().data_dir();
  std::filesystem::copy_file(data / "PL_2026.DBF", data / "PL_2025.DBF");
  cs->hs.type("{Enter}" "{Enter}" "{Enter}{Enter}XQ{Enter}0100{PgDn}" "J{Enter}");
  EXPECT_THROW(PL_HR(st()), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "[F6]:Passagierzahl [F7]:Info [F9]:Drucken [Esc]:Ende");
  EXPECT_EQ(cs->hs.screen().find_all("ADLER").size(), 2u);  // one line of each year
  EXPECT_TRUE(std::filesystem::exists(data / "PL_O2025.NTX"));
}

TEST_F(ListMenu, CancellationListTakesOnlyPurgedLines) {
  // The purged list holds what the purge moved: copy line 3 there.
  add_lines(st(), {merged(pax(3, "Corn", "A02", {{"BEMERKUNG", "LOESCHEN"}}), legs("20260701")),
                            merged(pax(4, "Dorn", "A02", {{"BEMERKUNG", "LOESCHEN"}}), legs("20260702"))},
            false, "ST_");
  cs->hs.type("{Enter}" "S{Enter}" "{PgDn}");
  EXPECT_THROW(PL_HR(st()), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "CORN");
  EXPECT_SCREEN_LACKS(cs->hs, "DORN");  // 2 July: outside the dates offered
  EXPECT_SCREEN_LACKS(cs->hs, "ADLER");
}

TEST_F(ListMenu, OptionAndDiscountListsOpenFromTheirEntries) {
  add_lines(st(), {merged(pax(5, "Eck", "A01", {{"OPTION", "20260703"}, {"RABATT", "25"}, {"BCH_DAT", "20260701"}}),
                          legs("20260701"))});
  // Nothing of the menu's top line (row 5, from column 26) beside the
  // list's title: row 5 shows what it showed before the menu, as when the
  // list opens elsewhere.
  const pelora::testing::ScreenText before = cs->hs.screen();
  const console::SavedRegion blank = cs->hs.console.save();
  const auto row5_as_before = [&](int to) {
    const pelora::testing::ScreenText now = cs->hs.screen();
    EXPECT_EQ(now.text_at(5, 27, to - 26), before.text_at(5, 27, to - 26)) << now.dump();
  };
  cs->hs.type("{Down}{Down}{Down}{Down}{Down}{Down}{Enter}");
  EXPECT_THROW(PL_HR(st()), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "  [ BUCHUNGEN MIT OPTION ]");
  row5_as_before(79);
  for (int col = 27; col <= 79; ++col) EXPECT_EQ(cs->hs.screen().attr(5, col), before.attr(5, col)) << col;
  EXPECT_SCREEN_CONTAINS(cs->hs, "ECK");
  EXPECT_SCREEN_LACKS(cs->hs, "ADLER");  // no option date
  cs->hs.console.restore(blank);
  cs->hs.type("{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}" "{PgDn}");
  EXPECT_THROW(PL_HR(st()), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "  [ BUCHUNGEN MIT RABATT ]");
  row5_as_before(39);  // the discount total follows
  EXPECT_SCREEN_CONTAINS(cs->hs, "ECK");
  EXPECT_SCREEN_LACKS(cs->hs, "ADLER");  // no discount
}

}  // namespace
}  // namespace pelora::documents
