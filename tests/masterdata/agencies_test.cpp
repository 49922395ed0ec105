// The agency screen's differences from the engine, the own-agency screen
// and the agency look-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "masterdata/masterdata_defs.h"
#include "masterdata_fixture.h"
#include "platform/console/keys.h"

namespace pelora::masterdata {
namespace {

using testing::add_records;
using testing::Fields;
using testing::rows_of;

const std::vector<Fields> kAgencies = {
    {{"AGT_CODE", "002"}, {"AGENTUR", "FREMDE AGENTUR"}, {"NAME", "KRAUSE"}, {"AGT_BEM", "N"}},
    {{"AGT_CODE", "001"}, {"AGENTUR", "EIGENE AGENTUR"}, {"NAME", "SONNE"}, {"ORT", "DUESSELDORF"},
     {"TELEFON", "0211 1"}, {"AGT_BEM", "N"}},
    {{"AGT_CODE", "003"}, {"AGENTUR", "GESPERRTE"}, {"AGT_BEM", "J"}},
};

TEST(AgencyScreen, TheOwnAgencyIsMarkedAfterItsCode) {
  struct Case {
    const char* code;
    const char* mark;
  };
  for (const Case& c : {Case{"1", "*"}, Case{"2", " "}}) {
    auto cs = testing::station(std::string("{Enter}") + c.code + "{Enter}{Esc}");
    add_records(cs->st, "AGT", kAgencies);
    EXPECT_THROW(AGT(cs->st), console::ScriptExhausted);
    EXPECT_EQ(cs->hs.screen().text_at(6, 20, 1), c.mark) << c.code;
  }
}

TEST(AgencyScreen, ChangingTheOwnAgencyNeverTouchesItsIdentity) {
  // The first field offered for the own agency is the telephone; for
  // another agency it is the name.
  const std::string keys = "{Enter}1{Enter}{Esc}{Enter}{Down}{Enter}{Ctrl+Y}0211 999{Enter}{PgDn}{Esc}"
                           "{Up}{Enter}2{Enter}{Esc}{Enter}{Down}{Enter}{Ctrl+Y}neue{PgDn}{Esc}{Esc}";
  auto cs = testing::station(keys);
  add_records(cs->st, "AGT", kAgencies);
  AGT(cs->st);
  EXPECT_EQ(rows_of(cs->st, "AGT", {"AGT_CODE", "AGENTUR", "NAME", "ORT", "TELEFON"}),
            (std::vector<std::string>{"002|NEUE|KRAUSE||", "001|EIGENE AGENTUR|SONNE|DUESSELDORF|0211 999",
                                      "003|GESPERRTE|||"}));
}

TEST(AgencyScreen, InsertDrawsTheNextCodeWithTheDefaults) {
  auto cs = testing::station("{Down*2}{Enter}NEUE AGENTUR{PgDn}{Esc}");
  add_records(cs->st, "AGT", kAgencies);
  AGT(cs->st);
  EXPECT_EQ(rows_of(cs->st, "AGT", {"AGT_CODE", "AGENTUR", "AGT_BEM", "AGT_MW", "AGT_LIM"}).back(),
            "004|NEUE AGENTUR|N|N|0.00");
}

// Loeschen of the own agency (P_AGT) is refused, though nothing uses its
// code: the letterhead and the mail sender are taken from it. The own
// agency is the one P_AGT names, not code 001 as such; another user's own
// agency (the user settings' AGT_NR) is refused as a code in use.
TEST(AgencyScreen, TheOwnAgencyIsNotDeleted) {
  struct Case {
    const char* own;
    const char* other;  // another user's own agency, or nullptr
    const char* code;   // searched for, then deleted
    const char* message;
    std::vector<std::string> left;
  } cases[] = {
      {"001", nullptr, "1", "Eigene Agentur ! Loeschen nicht moeglich !", {"002", "001", "003"}},
      {"002", nullptr, "2", "Eigene Agentur ! Loeschen nicht moeglich !", {"002", "001", "003"}},
      {"002", nullptr, "1", "Eintrag geloescht ! Bitte eine Taste druecken !", {"002", "003"}},
      {"001", "003", "3", "AGT-CODE in Benutzereinstellungen ! Loeschen nicht moeglich !", {"002", "001", "003"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("own ") + c.own + ", deleting " + c.code);
    auto cs = testing::station(std::string("{Enter}") + c.code + "{Enter}{Esc}{Enter}{Down*3}{Enter}J{Enter}");
    // The user logged in (the only one of the sample office) has `own`
    // as the settings hold it.
    cs->st.g.P_AGT = c.own;
    {
      const int area = cs->st.areas.free_area();
      ASSERT_TRUE(cs->st.use(area, "EINSTELL", db::OpenMode::Shared, "OWN"));
      db::WorkArea& u = cs->st.areas.area(area);
      ASSERT_EQ(u.lastrec(), 1u);
      u.go_to(1);
      ASSERT_TRUE(u.rlock());
      u.set_text("AGT_NR", c.own);
      u.commit();
      u.unlock();
      cs->st.areas.close(area);
    }
    if (c.other != nullptr) add_records(cs->st, "EINSTELL", {{{"BENUTZER", "BERND"}, {"AGT_NR", c.other}}});
    add_records(cs->st, "AGT", kAgencies);
    EXPECT_THROW(AGT(cs->st), console::ScriptExhausted);  // the message waits for its key
    EXPECT_SCREEN_CONTAINS(cs->hs, c.message);
    cs->st.areas.close_all();
    EXPECT_EQ(rows_of(cs->st, "AGT", {"AGT_CODE"}), c.left);
  }
}

TEST(OwnAgencyScreen, EditsOnlyTheContactNumbersOfTheOwnAgency) {
  // The own agency is not the first record of the table.
  auto cs = testing::station("{Enter}{Ctrl+Y}0211 555{Enter}{Enter}{Enter}{Enter}www.sonne.de{PgDn}{Esc}");
  add_records(cs->st, "AGT", kAgencies);
  AGT_E(cs->st);
  EXPECT_EQ(rows_of(cs->st, "AGT", {"AGT_CODE", "AGENTUR", "TELEFON", "INTERNET"}),
            (std::vector<std::string>{"002|FREMDE AGENTUR||", "001|EIGENE AGENTUR|0211 555|www.sonne.de",
                                      "003|GESPERRTE||"}));
  EXPECT_FALSE(cs->st.areas.area(kAgencyArea).used());
}

TEST(OwnAgencyScreen, AnEmptyTableIsSeededFromTheCompanyData) {
  auto cs = testing::station();
  cs->hs.type("");
  EXPECT_THROW(AGT_E(cs->st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "[Enter]:Aendern  [Esc]:Ende");
  EXPECT_EQ(cs->hs.screen().text_at(6, 15, 3), "001");
  EXPECT_EQ(rows_of(cs->st, "AGT", {"AGT_CODE"}), (std::vector<std::string>{"001"}));
}

TEST(AgencyLookup, HidingBlockedAgenciesLeavesTheScreensFilterAsItWas) {
  auto cs = testing::station();
  cs->st.settings.put(kHideBlockedAgencies, true);
  add_records(cs->st, "AGT", kAgencies);
  core::Station& st = cs->st;
  ASSERT_TRUE(testing::open_master(st, "AGT", kAgencyArea));
  db::WorkArea& agt = st.areas.area(kAgencyArea);
  agt.set_filter("AGT_CODE>\"001\"");
  agt.go_to(1);
  // Ctrl+PgDn to the last agency the look-up shows: not the blocked one.
  cs->hs.type("{Ctrl+PgDn}{Ctrl+Enter}");
  EXPECT_THROW(AGTX(st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "AGENTUR   :002 FREMDE AGENTUR");
  EXPECT_EQ(agt.filter_text(), "AGT_CODE>\"001\"");
  EXPECT_EQ(agt.recno(), 1u);
}

}  // namespace
}  // namespace pelora::masterdata
