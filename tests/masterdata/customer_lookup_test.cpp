// The customer look-up of bookings and invoices: a passenger without a
// customer record gets the capture form at once; a customer captured with
// the passenger's names keeps them as its address, one captured with other
// names (the payer) keeps the address as its second one, which the look-up
// then hands back; Esc hands back nothing and clears the line's number.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/tables.h"
#include "masterdata/masterdata_defs.h"
#include "masterdata_fixture.h"
#include "platform/console/keys.h"
#include "platform/text/cp850.h"

namespace pelora::masterdata {
namespace {

using testing::add_records;
using testing::Fields;
using testing::rows_of;

using testing::cp850;

CustomerQuery passenger(double knd_nr = 0) {
  CustomerQuery q;
  q.title = "MR";
  q.name = cp850("MÜLLER");
  q.vorname = "JOERG";
  q.knd_nr = knd_nr;
  return q;
}

TEST(CustomerLookup, APassengerWithoutRecordGetsTheCaptureFormAtOnce) {
  auto cs = testing::station("{F10}");
  add_records(cs->st, "KND", {{{"KND_NR", "7"}, {"NAME", "ZANDER"}, {"VORNAME", "OLE"}}});
  pelora::testing::ScreenText s = cs->hs.screen();
  cs->hs.console.bind_hot_key(console::key::kF10, [&] { s = cs->hs.screen(); });
  EXPECT_THROW(KNDADR(cs->st, passenger()), console::ScriptExhausted);
  EXPECT_EQ(s.text_at(4, 11, 16), "Nicht gefunden !") << s.dump();
  EXPECT_EQ(s.text_at(6, 51, 1), "8") << s.dump();  // the number it would get
  EXPECT_EQ(s.text_at(7, 51, 6), "HERRN ") << s.dump();
  EXPECT_EQ(s.text_at(8, 51, 6), "MÜLLER") << s.dump();  // the screen reads as UTF-8
  EXPECT_EQ(s.text_at(9, 51, 5), "JOERG") << s.dump();
}

TEST(CustomerLookup, CapturedWithThePassengersNamesItIsTheMainAddress) {
  // Town only, then Enter on the new customer.
  auto cs = testing::station("{Enter*5}Köln{PgDn}{Enter}");
  const CustomerAddress a = KNDADR(cs->st, passenger());
  EXPECT_TRUE(a.chosen);
  EXPECT_EQ(a.K_KND_NR, 1);
  EXPECT_EQ(text::rtrim(a.K_NAME), cp850("MÜLLER"));
  EXPECT_EQ(text::rtrim(a.K_ORT), cp850("KÖLN"));
  EXPECT_EQ(text::rtrim(a.X_ORT), cp850("KÖLN"));
  EXPECT_EQ(rows_of(cs->st, "KND", {"KND_NR", "ANREDE", "NAME", "VORNAME", "ORT", "RNAME"}),
            (std::vector<std::string>{cp850("1|HERRN|MÜLLER|JOERG|KÖLN|")}));
  // The caller's area is selected again; the customers stay open.
  EXPECT_TRUE(cs->st.areas.area(kCustomerArea).used());
}

TEST(CustomerLookup, RightAfterTheCaptureTheListShowsTheNewCustomerWithoutTheNote) {
  // Town only, stored; at the next key the list stands on the new
  // customer: its panel with the mark (not the passed number 0), and
  // "Nicht gefunden !" gone from the heading's row.
  auto cs = testing::station("{Enter*5}Köln{PgDn}{F10}");
  pelora::testing::ScreenText s = cs->hs.screen();
  cs->hs.console.bind_hot_key(console::key::kF10, [&] { s = cs->hs.screen(); });
  EXPECT_THROW(KNDADR(cs->st, passenger()), console::ScriptExhausted);
  EXPECT_EQ(s.text_at(4, 3, 35), "NAME ..:" + std::string(27, ' ')) << s.dump();
  EXPECT_EQ(s.text_at(6, 40, 29), "KND-NR.   :1         <<<<<<<<") << s.dump();
  EXPECT_EQ(s.text_at(8, 40, 17), "NAME      :MÜLLER") << s.dump();
}

// The capture while another station holds the customer table (its own
// capture or insertion under way): the refusal names the table, nothing is
// stored and no customer is handed back.
TEST(CustomerLookup, CapturedWhileAnotherStationHoldsTheTableNothingIsStoredAndTheTableIsNamed) {
  auto cs = testing::station("{Enter*5}Köln{PgDn}{F10}{Enter}{Esc}");
  add_records(cs->st, "KND", {{{"KND_NR", "7"}, {"NAME", "ZANDER"}, {"VORNAME", "OLE"}}});
  core::testing::OtherStation other(cs->st.data_dir());
  ASSERT_TRUE(other.areas.use(1, "KND", db::OpenMode::Shared));
  ASSERT_TRUE(other.areas.area(1).flock());
  std::optional<pelora::testing::ScreenText> shot;
  cs->hs.console.bind_hot_key(console::key::kF10, [&] { shot.emplace(cs->hs.screen()); });
  const CustomerAddress a = KNDADR(cs->st, passenger());
  ASSERT_TRUE(shot);
  EXPECT_SCREEN_CONTAINS(*shot, "Offene Datei, Zugriff zur Zeit nicht moeglich ! (KND.DBF)");
  EXPECT_FALSE(a.chosen);
  other.areas.close_all();
  EXPECT_EQ(rows_of(cs->st, "KND", {"KND_NR", "NAME"}), (std::vector<std::string>{"7|ZANDER"}));
}

// F7 (the address) and F8 (the second address, typed before the record's
// lock is asked for) on a customer another station holds: the refusal
// names the table and says that nothing was changed, and nothing is.
TEST(CustomerLookup, ChangesOfACustomerHeldElsewhereAreRefusedNamingTheTable) {
  struct Case {
    const char* what;
    const char* keys;
  };
  for (const Case& c : {Case{"F7", "{F7}{F10}{Enter}{Esc}"}, Case{"F8", "{F8}{Enter*5}Köln{PgDn}{F10}{Enter}{Esc}"}}) {
    SCOPED_TRACE(c.what);
    auto cs = testing::station(c.keys);
    add_records(cs->st, "KND", {{{"KND_NR", "7"}, {"NAME", cp850("MÜLLER")}, {"VORNAME", "JOERG"}, {"ORT", "BONN"}}});
    core::testing::OtherStation other(cs->st.data_dir());
    ASSERT_TRUE(other.areas.use(1, "KND", db::OpenMode::Shared));
    other.areas.area(1).go_to(1);
    ASSERT_TRUE(other.areas.area(1).rlock());
    std::optional<pelora::testing::ScreenText> shot;
    cs->hs.console.bind_hot_key(console::key::kF10, [&] { shot.emplace(cs->hs.screen()); });
    const CustomerAddress a = KNDADR(cs->st, passenger());
    ASSERT_TRUE(shot);
    EXPECT_SCREEN_CONTAINS(*shot, "Offene Datei, Zugriff zur Zeit nicht moeglich ! (KND.DBF)");
    EXPECT_SCREEN_CONTAINS(*shot, "Aenderung nicht moeglich !");
    EXPECT_FALSE(a.chosen);
    other.areas.close_all();
    EXPECT_EQ(rows_of(cs->st, "KND", {"KND_NR", "ORT", "RNAME", "RORT"}), (std::vector<std::string>{"7|BONN||"}));
  }
}

TEST(CustomerLookup, CapturedWithOtherNamesTheAddressIsTheSecondOneAndIsHandedBack) {
  auto cs = testing::station(
      "{Enter}{Ctrl+Y}schulz{Enter}{Ctrl+Y}eva{Enter}Ring 1{Enter}{Enter}Bonn{Enter}0228 1{Enter}0228 2{PgDn}"
      "{Enter}");
  const CustomerAddress a = KNDADR(cs->st, passenger());
  EXPECT_EQ(rows_of(cs->st, "KND",
                    {"KND_NR", "NAME", "VORNAME", "STRASSE", "RNAME", "RVORNAME", "RSTRASSE", "RORT",
                     "RTELEFON", "RTELEFON_2"}),
            (std::vector<std::string>{"1|SCHULZ|EVA||SCHULZ|EVA|RING 1|BONN|0228 1|0228 2"}));
  EXPECT_EQ(a.K_KND_NR, 1);
  EXPECT_EQ(text::rtrim(a.K_STRASSE), "RING 1");
  EXPECT_EQ(text::rtrim(a.K_TELEFON2), "0228 2");
  EXPECT_EQ(text::rtrim(a.X_STRASSE), "");  // the main address has none
}

TEST(CustomerLookup, SecondAddressWithF8AndEscInItsFormChangesNothing) {
  const std::vector<Fields> kOne = {
      {{"KND_NR", "3"}, {"ANREDE", "HERR"}, {"NAME", cp850("MÜLLER")}, {"VORNAME", "JOERG"}, {"ORT", "KIEL"}}};
  {
    auto cs = testing::station("{F8}{Enter*3}Weg 2{Esc}{Enter}");
    add_records(cs->st, "KND", kOne);
    const CustomerAddress a = KNDADR(cs->st, passenger(3));
    EXPECT_EQ(rows_of(cs->st, "KND", {"ANREDE", "RNAME", "RSTRASSE"}), (std::vector<std::string>{"HERR||"}));
    EXPECT_EQ(text::rtrim(a.K_ORT), "KIEL");
  }
  {
    // Stored: the customer keeps its salutation; the documents get the
    // second address.
    auto cs = testing::station("{F8}{Enter*3}Weg 2{Enter}{Enter}Ulm{PgDn}{Enter}");
    add_records(cs->st, "KND", kOne);
    const CustomerAddress a = KNDADR(cs->st, passenger(3));
    EXPECT_EQ(rows_of(cs->st, "KND", {"ANREDE", "ORT", "RANREDE", "RNAME", "RSTRASSE", "RORT"}),
              (std::vector<std::string>{cp850("HERR|KIEL|HERRN|MÜLLER|WEG 2|ULM")}));
    EXPECT_EQ(text::rtrim(a.K_ORT), "ULM");
    EXPECT_EQ(text::rtrim(a.X_ORT), "KIEL");
  }
}

TEST(CustomerLookup, TheMarkStandsBesideEveryCustomerButThePassedOne) {
  const std::vector<Fields> kTwo = {{{"KND_NR", "3"}, {"NAME", "ADAM"}, {"VORNAME", "A"}},
                                    {{"KND_NR", "4"}, {"NAME", "BERG"}, {"VORNAME", "B"}}};
  for (const auto& [keys, mark] : std::vector<std::pair<std::string, std::string>>{
           {"", "        "}, {"{Down}", "<<<<<<<<"}}) {
    auto cs = testing::station(keys + "{F10}");
    add_records(cs->st, "KND", kTwo);
    pelora::testing::ScreenText s = cs->hs.screen();
    cs->hs.console.bind_hot_key(console::key::kF10, [&] { s = cs->hs.screen(); });
    EXPECT_THROW(KNDADR(cs->st, passenger(3)), console::ScriptExhausted);
    EXPECT_EQ(s.text_at(6, 61, 8), mark) << s.dump();
  }
}

TEST(CustomerLookup, WriteBackPutsTheChosenNumberOnTheLineAndEscClearsIt) {
  for (const auto& [keys, number] : std::vector<std::pair<std::string, double>>{{"{Enter}", 3}, {"{Esc}", 0}}) {
    auto cs = testing::station(keys);
    core::Station& st = cs->st;
    st.apply_directories();
    add_records(st, "KND", {{{"KND_NR", "3"}, {"NAME", cp850("MÜLLER")}, {"VORNAME", "JOERG"}}});
    db::WorkArea* pl = core::open_table(st, {.table = "PL_"}, false);
    ASSERT_NE(pl, nullptr);
    ASSERT_TRUE(pl->append_blank());
    pl->set_num("KND_NR", 9);
    pl->unlock();
    CustomerQuery q = passenger(3);
    q.write_back = true;
    const CustomerAddress a = KNDADR(st, q);
    EXPECT_EQ(a.K_KND_NR, number);
    EXPECT_EQ(pl->num("KND_NR"), number);
    EXPECT_EQ(st.areas.selected(), 1);
  }
}

}  // namespace
}  // namespace pelora::masterdata
