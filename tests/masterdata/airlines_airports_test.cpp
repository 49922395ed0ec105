// Airlines and airports on the master screen: what differs from the
// operators (search rules, typed codes, no rights, texts, address list).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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
namespace key = console::key;

const std::vector<Fields> kAirlines = {
    {{"FLG_CODE", "LH"}, {"FLGGES", "LUFTHANSA"}, {"PLZ", "50679"}, {"ORT", "KOELN"},
     {"BEMERKUNG", "(S) STAR"}},
    {{"FLG_CODE", "AB"}, {"FLGGES", "AIR BERLIN"}, {"PLZ", "13627"}, {"ORT", "BERLIN"}},
    {{"FLG_CODE", "LX"}, {"FLGGES", "SWISS AIR LINES"}, {"PLZ", "4002"}, {"ORT", "BASEL"},
     {"BEMERKUNG", "(S)"}},
};

const std::vector<Fields> kAirports = {
    {{"FH_CODE", "FRA"}, {"ORT", "FRANKFURT"}, {"LAND_CODE", "D"}, {"LAND", "DEUTSCHLAND"},
     {"BEMERKUNG", "DREHKREUZ"}},
    {{"FH_CODE", "HHN"}, {"ORT", "FRANKFURT HAHN"}, {"LAND_CODE", "D"}, {"LAND", "DEUTSCHLAND"}},
    {{"FH_CODE", "PMI"}, {"ORT", "PALMA"}, {"LAND_CODE", "E"}, {"LAND", "SPANIEN"},
     {"BEMERKUNG", "DREHKREUZ SUED"}},
};

// The codes an area shows under its filter; the record stays where it was.
std::vector<std::string> visible(core::Station& st, int area, std::string_view field) {
  // Walks the area from go_top to eof under whatever filter the screen has set, trims trailing
  // blanks from each code, then goes back to the saved record number so the screen carries on from
  // the record it had when the hot key fired.
  db::WorkArea& a = st.areas.area(area);
  const std::uint32_t recno = a.recno();
  std::vector<std::string> out;
  for (a.go_top(); !a.eof(); a.skip()) out.emplace_back(text::rtrim(a.text(field)));
  a.go_to(recno);
  return out;
}

// One search on the airline or airport screen: form_keys is typed after the opening Enter, and
// each Enter inside it moves one form field on, so "{Enter*3}" reaches the fourth field (town for
// airlines, country for airports).
struct SearchCase {
  const char* what;
  bool airports;
  const char* form_keys;  // typed into the search form
  std::vector<std::string> found;
};

TEST(AirlineAirportScreens, SearchRules) {
  // Airport cities and countries match only as whole texts: FRANKFURT finds FRA but not HHN
  // (FRANKFURT HAHN), and FRANK finds nothing. Airline names and towns match any part, so AIR
  // finds AIR BERLIN and SWISS AIR LINES. The remark field takes a tag: S finds the two airlines
  // whose remark starts with "(S)".
  const std::vector<SearchCase> cases = {
      {"airline: part of a name", false, "{Enter}AIR{Enter}{Esc}", {"AB", "LX"}},
      {"airline: part of a code", false, "L{Enter}{Esc}", {"LH", "LX"}},
      {"airline: postcode whole", false, "{Enter*2}4002{Enter}{Esc}", {"LX"}},
      {"airline: part of a town", false, "{Enter*3}ERL{Enter}{Esc}", {"AB"}},
      {"airline: remark tag", false, "{Enter*4}S{Enter}", {"LH", "LX"}},
      {"airport: city whole, not its beginning", true, "{Enter}FRANKFURT{Enter}{Esc}", {"FRA"}},
      {"airport: beginning of a city finds nothing", true, "{Enter}FRANK{Enter}{Esc}", {}},
      {"airport: country whole", true, "{Enter*3}DEUTSCHLAND{Enter}{Esc}", {"FRA", "HHN"}},
      {"airport: country code", true, "{Enter*2}E{Enter}{Esc}", {"PMI"}},
      {"airport: remark as a whole", true, "{Enter*4}DREHKREUZ{Enter}", {"FRA"}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto cs = testing::station();
    const int area = c.airports ? kAirportArea : kAirlineArea;
    const char* field = c.airports ? "FH_CODE" : "FLG_CODE";
    add_records(cs->st, c.airports ? "FLGHAFEN" : "FLGGES", c.airports ? kAirports : kAirlines);
    // The sentinel tells "F10 never reached the hot key" apart from "the hot key saw an empty
    // list"; when nothing is expected, either one passes.
    std::vector<std::string> seen = {"not searched"};
    // The list is taken inside the F10 handler, while the screen's menu is waiting, so it reflects
    // the filter the search left set and not the state after the screen returns.
    cs->hs.console.bind_hot_key(key::kF10, [&] { seen = visible(cs->st, area, field); });
    // Nothing found: the warning takes a key, then the menu gets F10.
    cs->hs.type(std::string("{Enter}") + c.form_keys + "{F10}{Enter}{Esc}");
    if (c.airports)
      FLGHAFEN(cs->st);
    else
      FLGGES(cs->st);
    if (c.found.empty())
      EXPECT_TRUE(seen.empty() || seen == std::vector<std::string>{"not searched"});
    else
      EXPECT_EQ(seen, c.found);
  }
}

TEST(AirlineAirportScreens, InsertStoresWhenCodeOrNameIsFilledWithoutRights) {
  struct Case {
    const char* what;
    bool airports;
    const char* keys;
    std::vector<std::string> rows;
  };
  // An empty rows list means nothing was stored: a record with neither code nor name, or one left
  // with Esc, is dropped. The last case shows that a second LH is stored next to the one already
  // there instead of being refused as a duplicate.
  const std::vector<Case> cases = {
      {"airport with code and no city", true, "XYZ{PgDn}", {"XYZ|"}},
      {"airport with city and no code", true, "{Enter}PALMA{PgDn}", {"|PALMA"}},
      {"airport with neither", true, "{PgDn}", {}},
      {"airport left with Esc", true, "ABC{Enter}ORT{Esc}", {}},
      {"airline: a second LH is no duplicate", false, "LH{Enter}LUFTHANSA{PgDn}",
       {"LH|LUFTHANSA", "LH|LUFTHANSA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cs = testing::station(std::string("{Down*2}{Enter}") + c.keys + "{Esc}");
    // Nobody holds a right: these tables need none.
    for (int n = 1; n <= 20; ++n) cs->st.g.B(n) = false;
    // Only the airline case needs an existing LH record, so the second LH has something to collide
    // with.
    if (!c.airports) add_records(cs->st, "FLGGES", {kAirlines[0]});
    if (c.airports) {
      FLGHAFEN(cs->st);
      EXPECT_EQ(rows_of(cs->st, "FLGHAFEN", {"FH_CODE", "ORT"}), c.rows);
    } else {
      FLGGES(cs->st);
      EXPECT_EQ(rows_of(cs->st, "FLGGES", {"FLG_CODE", "FLGGES"}), c.rows);
    }
  }
}

TEST(AirlineAirportScreens, ANewRecordIsNotChosenSoChangeNeedsASearch) {
  // Eingeben, then Aendern at once: nothing is offered, the typed "Q" goes
  // nowhere.
  auto cs = testing::station("{Down*2}{Enter}FRA{PgDn}{Up}{Enter}Q{Esc}");
  FLGHAFEN(cs->st);
  EXPECT_EQ(rows_of(cs->st, "FLGHAFEN", {"FH_CODE"}), (std::vector<std::string>{"FRA"}));
}

TEST(AirlineAirportScreens, DeleteSaysGeloescht) {
  // Search with PALMA in the second form field, take the record, choose Loeschen (three entries
  // down) and confirm with J; the keys run out on the message, which waits for a key.
  auto cs = testing::station("{Enter}{Enter}PALMA{Enter}{Esc}{Enter}{Down*3}{Enter}J{Enter}");
  add_records(cs->st, "FLGHAFEN", kAirports);
  EXPECT_THROW(FLGHAFEN(cs->st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "Geloescht ! Bitte eine Taste druecken !");
  // The screen's areas are closed first, so the rows are read back from the table files alone.
  cs->st.areas.close_all();
  EXPECT_EQ(rows_of(cs->st, "FLGHAFEN", {"FH_CODE"}), (std::vector<std::string>{"FRA", "HHN"}));
}

TEST(AirlineAirportScreens, ReindexRebuildsTheCodeIndex) {
  struct Case {
    const char* table;
    const char* field;
    void (*screen)(core::Station&);
  };
  for (const Case& c : {Case{"FLGGES", "FLG_CODE", FLGGES}, Case{"FLGHAFEN", "FH_CODE", FLGHAFEN}}) {
    SCOPED_TRACE(c.table);
    auto cs = testing::station("{Down*4}{Enter}{Esc}");
    add_records(cs->st, c.table, {{{c.field, "AAA"}}});
    // Each check opens the table and its index from a new second station, sets order 1 and seeks
    // ZZZ exactly, so the result shows what the index file on disk holds.
    const auto indexed = [&] {
      core::testing::OtherStation o(cs->st.data_dir());
      EXPECT_TRUE(o.areas.use(1, c.table, db::OpenMode::Shared));
      EXPECT_TRUE(o.areas.set_index(1, {c.table}));
      o.areas.area(1).set_order(1);
      return o.areas.area(1).seek("ZZZ", db::SeekMode::Exact);
    };
    {  // A record the index does not know.
      core::testing::OtherStation o(cs->st.data_dir());
      ASSERT_TRUE(o.areas.use(1, c.table, db::OpenMode::Shared));
      ASSERT_TRUE(o.areas.area(1).append_blank());
      o.areas.area(1).set_text(c.field, "ZZZ");
      o.areas.area(1).unlock();
    }
    ASSERT_FALSE(indexed());
    // "{Down*4}{Enter}" chooses the fifth menu entry, the reindex; afterwards the same seek finds
    // ZZZ.
    c.screen(cs->st);
    EXPECT_TRUE(indexed());
  }
}

TEST(AirlineAirportScreens, ReindexTexts) {
  EXPECT_EQ(airline_def().reindex_message, "Datei <FLUGGESELSCHAFTEN> wird indiziert !");
  EXPECT_EQ(airport_def().reindex_message, "Datei <FLUGHAEFEN> wird indiziert !");
}

TEST(AirlineAirportScreens, AirportAddressListToThePrinterFile) {
  // Drucken, format 1, "(A)nzeigen / (D)rucken ?" D, no letterhead.
  auto cs = testing::station("{Down*5}{Enter}{Enter}D{Enter}{Enter}{Esc}");
  core::Station& st = cs->st;
  const std::filesystem::path printer = cs->hs.root.path() / "spool.txt";
  // P_DOSPRN points the printer at a file under the test root, so the printed list can be read
  // back; it is read in binary so the bytes stay exactly as written.
  st.g.P_DOSPRN = printer.string();
  add_records(st, "FLGHAFEN", kAirports);
  FLGHAFEN(st);
  std::ifstream in(printer, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string out = bytes.str();
  EXPECT_NE(out.find("FLUGHAFEN"), std::string::npos) << out;
  EXPECT_NE(out.find("*----------------------*"), std::string::npos);
  for (const char* s : {"FRA", "FRANKFURT", "PALMA", "SPANIEN", "DEUTSCHLAND", "LAND"})
    EXPECT_NE(out.find(s), std::string::npos) << s;
  // The airport address list has no fax column, so TELEFAX must not appear anywhere in the output.
  EXPECT_EQ(out.find("TELEFAX"), std::string::npos);
}

}  // namespace
}  // namespace pelora::masterdata
