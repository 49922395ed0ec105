// Codes other records still use: a master record whose lines, account
// book, settlements, allotments or price tables carry its code is not
// deleted and the refusal says where; a new record never gets a code a
// record holds or other records use, past 999 neither.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "masterdata/masterdata_defs.h"
#include "masterdata_fixture.h"
#include "support/box_check.h"

namespace pelora::masterdata {
namespace {

using testing::add_records;
using testing::Fields;
using testing::plant_uses;
using testing::rows_of;
using testing::UseSeed;

// The master records of each screen; the one each case deletes is the
// second of its table (code 2, "004" for the agencies).
const std::vector<Fields> kUseOperators = {{{"VER_CODE", "001"}, {"VERANST", "ALPHA REISEN"}},
                                        {{"VER_CODE", "002"}, {"VERANST", "BETA TOURS"}}};
// The agency to delete has code 004, so its account book is A004 and its search types 4.
const std::vector<Fields> kUseAgencies = {{{"AGT_CODE", "001"}, {"AGENTUR", "EIGENE AGENTUR"}},
                                       {{"AGT_CODE", "004"}, {"AGENTUR", "REISEBUERO OST"}}};
const std::vector<Fields> kUseIncoming = {{{"AGT_I_CODE", "001"}, {"AGENTUR_I", "ALPHA INC"}},
                                       {{"AGT_I_CODE", "002"}, {"AGENTUR_I", "BETA INC"}}};
const std::vector<Fields> kUseHotels = {{{"HTL_CODE", "H1"}, {"HOTEL", "AMBAR"}},
                                     {{"HTL_CODE", "H2"}, {"HOTEL", "BELLAVISTA"}}};
const std::vector<Fields> kUseCustomers = {{{"KND_NR", "1"}, {"NAME", "ADLER"}},
                                        {{"KND_NR", "2"}, {"NAME", "BRAUN"}}};

// Ties a master table to its screen function, its two sample records, the field that holds their
// code and the message the screen shows after a deletion that goes through. deletion_keys and
// insertion_keys pick their keys by comparing this object's address with the five constants below,
// so a copy of one of them would get the default keys.
struct KindScreen {
  const char* table;
  void (*run)(core::Station&);
  const std::vector<Fields>* records;
  const char* code_field;
  const char* deleted;  // the screen's message after a deletion
};
const KindScreen kVerKind{"VER", VER, &kUseOperators, "VER_CODE", "Eintrag geloescht ! Bitte eine Taste druecken !"};
const KindScreen kAgtKind{"AGT", AGT, &kUseAgencies, "AGT_CODE", "Eintrag geloescht ! Bitte eine Taste druecken !"};
const KindScreen kAgtIKind{"AGT_I", AGT_I, &kUseIncoming, "AGT_I_CODE", "Eintrag geloescht ! Bitte eine Taste druecken !"};
// Only the hotel screen says "Geloescht" without "Eintrag".
const KindScreen kHtlKind{"HTL", HTL, &kUseHotels, "HTL_CODE", "Geloescht ! Bitte eine Taste druecken !"};
const KindScreen kKndKind{"KND", KND, &kUseCustomers, "KND_NR", "Eintrag geloescht ! Bitte eine Taste druecken !"};

// Suchen by the code (a contained text, or the customer number), take the
// record, Loeschen, J: the keys run out on the message that follows.
std::string deletion_keys(const KindScreen& s) {
  // Agencies search for 4 (their code is 004) and hotels for H2. The others type 2, which 002
  // contains as a part and which equals customer number 2.
  const std::string code = &s == &kAgtKind ? "4" : &s == &kHtlKind ? "H2" : "2";
  return "{Enter}" + code + "{Enter}{Esc}{Enter}{Down*3}{Enter}J{Enter}";
}

// Each seed is planted by plant_uses into a table named from its prefix and year: PL_ with 2025
// gives PL_2025, and year 0 is used for tables without a year. Account books carry the code in
// their name (V002, A004). In these cases, the first flag set marks the planted row as deleted, as
// the case names say.
struct InUseCase {
  const char* what;
  const KindScreen* screen;
  std::vector<UseSeed> seeds;
  const char* refusal;  // nullptr: deleted
};

TEST(DeleteInUse, ARecordOthersUseStaysAndTheRefusalSaysWhere) {
  // Uses are found in the years before and after the working year (2025, 2027) as well as in it.
  // The cases with nullptr show that rows marked deleted, and uses by other codes, do not block a
  // deletion.
  const std::vector<InUseCase> cases = {
      // Operators.
      {"operator: its lines", &kVerKind, {{"PL_", 2026, {{"VER_CODE", "002"}}}},
       "VER-CODE in Buchungen 2026 ! Loeschen nicht moeglich !"},
      {"operator: last year's lines", &kVerKind, {{"PL_", 2025, {{"VER_CODE", "002"}}}},
       "VER-CODE in Buchungen 2025 ! Loeschen nicht moeglich !"},
      {"operator: its account book", &kVerKind, {{"V002", 2026, {{"EINNAHME", "50"}}, false, true}},
       "VER-CODE in VER-KASSE (002) 2026 ! Loeschen nicht moeglich !"},
      {"operator: its settlements", &kVerKind, {{"ABRV", 2026, {{"ABR_V_NR", "7"}, {"VER_CODE", "002"}}}},
       "VER-CODE in Abrechnungen 2026 ! Loeschen nicht moeglich !"},
      {"operator: fares", &kVerKind, {{"FLGPRS", 0, {{"VER_CODE", "002"}, {"VON", "DUS"}}}},
       "VER-CODE in Flugpreisen ! Loeschen nicht moeglich !"},
      {"operator: airport taxes", &kVerKind, {{"FLGTAX", 0, {{"VER_CODE", "002"}}}},
       "VER-CODE in Flugtaxen ! Loeschen nicht moeglich !"},
      {"operator: surcharges", &kVerKind, {{"FLGZUS", 0, {{"VER_CODE", "002"}}}},
       "VER-CODE in Flugzuschlaegen ! Loeschen nicht moeglich !"},
      {"operator: only another operator's lines, a book with a row marked deleted", &kVerKind,
       {{"PL_", 2026, {{"VER_CODE", "001"}}}, {"V002", 2026, {{"EINNAHME", "50"}}, true, true}}, nullptr},
      // Agencies.
      {"agency: its lines", &kAgtKind, {{"PL_", 2026, {{"AGT_CODE", "004"}, {"BCH_NR", "1"}}}},
       "AGT-CODE in Buchungen 2026 ! Loeschen nicht moeglich !"},
      {"agency: a receipt in its account book", &kAgtKind, {{"A004", 2026, {{"EINNAHME", "1490"}}, false, true}},
       "AGT-CODE in AGT-KASSE (004) 2026 ! Loeschen nicht moeglich !"},
      {"agency: last year's settlement", &kAgtKind, {{"ABRA", 2025, {{"ABR_A_NR", "3"}, {"AGT_CODE", "004"}}}},
       "AGT-CODE in Abrechnungen 2025 ! Loeschen nicht moeglich !"},
      {"agency: an allotment", &kAgtKind, {{"FLGKONTA", 0, {{"AGT_CODE", "004"}, {"FLG_CODE", "LH"}}}},
       "AGT-CODE in Flugkontingenten ! Loeschen nicht moeglich !"},
      {"agency: lines of the year after the working year", &kAgtKind, {{"PL_", 2027, {{"AGT_CODE", "004"}}}},
       "AGT-CODE in Buchungen 2027 ! Loeschen nicht moeglich !"},
      {"agency: another agency's lines, a line of its own marked deleted", &kAgtKind,
       {{"PL_", 2026, {{"AGT_CODE", "001"}}}, {"PL_", 2026, {{"AGT_CODE", "004"}}, true}}, nullptr},
      // Incoming agencies.
      {"incoming agency: its lines", &kAgtIKind, {{"PL_", 2026, {{"AGT_I_CODE", "002"}}}},
       "AGENTUR-CODE in Buchungen 2026 ! Loeschen nicht moeglich !"},
      {"incoming agency: a hotel it serves", &kAgtIKind, {{"HTL", 0, {{"HTL_CODE", "H9"}, {"AGT_I_CODE", "002"}}}},
       "AGENTUR-CODE in Hotels ! Loeschen nicht moeglich !"},
      {"incoming agency: nothing", &kAgtIKind, {{"HTL", 0, {{"HTL_CODE", "H9"}, {"AGT_I_CODE", "001"}}}}, nullptr},
      // Hotels.
      {"hotel: its price sheet", &kHtlKind, {{"HTL_KP", 0, {{"HTL_CODE", "H2"}}}},
       "HOTEL-CODE in Hotelpreisen ! Loeschen nicht moeglich !"},
      {"hotel: lines with it as the second hotel", &kHtlKind, {{"PL_", 2026, {{"HTL_CODE_2", "H2"}}}},
       "HOTEL-CODE in Buchungen 2026 ! Loeschen nicht moeglich !"},
      {"hotel: another hotel's price sheet", &kHtlKind, {{"HTL_KP", 0, {{"HTL_CODE", "H1"}}}}, nullptr},
      // Customers.
      {"customer: its lines", &kKndKind, {{"PL_", 2026, {{"KND_NR", "2"}}}},
       "KUNDEN-NR in Buchungen 2026 ! Loeschen nicht moeglich !"},
      {"customer: another customer's lines", &kKndKind, {{"PL_", 2026, {{"KND_NR", "1"}}}}, nullptr},
  };
  for (const InUseCase& c : cases) {
    SCOPED_TRACE(c.what);
    const KindScreen& s = *c.screen;
    auto cs = testing::station(deletion_keys(s));
    add_records(cs->st, s.table, *s.records);
    plant_uses(cs->st, c.seeds);
    EXPECT_THROW(s.run(cs->st), console::ScriptExhausted);  // the message waits for its key
    EXPECT_SCREEN_CONTAINS(cs->hs, c.refusal != nullptr ? c.refusal : s.deleted);
    cs->st.areas.close_all();
    // Refused: both records there, neither marked; deleted: packed away.
    std::vector<std::string> expected;
    for (const Fields& r : *s.records) expected.push_back(r.at(s.code_field));
    if (c.refusal == nullptr) expected.pop_back();
    EXPECT_EQ(rows_of(cs->st, s.table, {s.code_field}), expected);
  }
}

// The lines planted here carry 001, not 004, so the refusal comes only from PL_2025 being held
// exclusively by another station: the check cannot read it, names the file, and nothing is
// deleted.
TEST(DeleteInUse, APlaceAnotherStationHoldsIsNamedAndNothingIsDeleted) {
  auto cs = testing::station(deletion_keys(kAgtKind));
  add_records(cs->st, "AGT", kUseAgencies);
  plant_uses(cs->st, {{"PL_", 2025, {{"AGT_CODE", "001"}}}});
  core::testing::OtherStation other(cs->st.data_dir());
  ASSERT_TRUE(other.areas.use(1, "PL_2025", db::OpenMode::Exclusive));
  EXPECT_THROW(AGT(cs->st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "Offene Datei, Zugriff zur Zeit nicht moeglich ! (PL_2025.DBF)");
  EXPECT_SCREEN_CONTAINS(cs->hs, "Loeschen nicht moeglich !") << "what was not done";
  cs->st.areas.close_all();
  EXPECT_EQ(rows_of(cs->st, "AGT", {"AGT_CODE"}), (std::vector<std::string>{"001", "004"}));
}

// After the refusal the record is still chosen and shown, the side menu
// back, and nothing of the message left on the screen.
TEST(DeleteInUse, AfterTheRefusalTheScreenIsWhole) {
  // The extra Enter dismisses the refusal, so the keys run out back in the menu, where the screen
  // can be checked.
  auto cs = testing::station(deletion_keys(kAgtKind) + "{Enter}");
  add_records(cs->st, "AGT", kUseAgencies);
  plant_uses(cs->st, {{"PL_", 2026, {{"AGT_CODE", "004"}}}});
  pelora::testing::BoxCheck check(cs->hs.console);
  EXPECT_THROW(AGT(cs->st), console::ScriptExhausted);
  // BoxCheck records every message box shown: no faults in drawing them, and the last one was the
  // refusal.
  EXPECT_TRUE(check.faults().empty()) << check.report();
  EXPECT_EQ(check.seen().back(), "AGT-CODE in Buchungen 2026 ! Loeschen nicht moeglich !");
  // The message is gone, record 004 is still shown with its name, and the side menu and form
  // labels are back.
  EXPECT_SCREEN_LACKS(cs->hs, "nicht moeglich");
  EXPECT_EQ(cs->hs.screen().text_at(6, 16, 3), "004");
  EXPECT_EQ(cs->hs.screen().text_at(6, 32, 14), "REISEBUERO OST");
  EXPECT_SCREEN_CONTAINS(cs->hs, "Loeschen");
  EXPECT_SCREEN_CONTAINS(cs->hs, "AGT.-BANK  :");
}

struct NewCodeCase {
  const char* what;
  const KindScreen* screen;
  std::vector<Fields> records;  // the screen's table
  std::vector<UseSeed> seeds;
  const char* code;  // the new record's code
};

// "Eingeben" with a name, stored (PgDn), the screen left.
std::string insertion_keys(const KindScreen& s) {
  // The customer form's name is its third field, hence the two Enters before NEUMANN; on the other
  // screens NEU goes into the first field.
  return &s == &kKndKind ? "{Down*2}{Enter}{Enter}{Enter}NEUMANN{PgDn}{Esc}" : "{Down*2}{Enter}NEU{PgDn}{Esc}";
}

TEST(CodeOfANewRecord, NeverOneARecordHoldsOrOthersUseAlsoPast999) {
  const auto agencies = [](std::vector<const char*> codes) {
    std::vector<Fields> out;
    for (const char* c : codes) out.push_back({{"AGT_CODE", c}, {"AGENTUR", std::string("AGENTUR ") + c}});
    return out;
  };
  // Worked cases: with 001–004 held, the next code is 005. With 001–003 held but 004 used by lines
  // and book A004, 004 is skipped, giving 005. With 999 held, the search goes back to 001 and
  // takes the first code not held and not used: 003, then 005 once 002, 003 and 004 are used.
  // Customer numbers carry no zero padding, so the result is 4.
  const std::vector<NewCodeCase> cases = {
      {"the highest + 1", &kAgtKind, agencies({"001", "002", "003", "004"}), {}, "005"},
      {"the highest + 1 carried by lines of a deleted agency: the next", &kAgtKind, agencies({"001", "002", "003"}),
       {{"PL_", 2026, {{"AGT_CODE", "004"}}}, {"A004", 2026, {{"EINNAHME", "1490"}}, false, true}}, "005"},
      {"past 999: the first code free", &kAgtKind, agencies({"001", "002", "999"}), {}, "003"},
      {"past 999: codes used by lines, a book, an allotment are passed over", &kAgtKind, agencies({"001", "999"}),
       {{"PL_", 2025, {{"AGT_CODE", "002"}}},
        {"A003", 2026, {{"EINNAHME", "10"}}, false, true},
        {"FLGKONTA", 0, {{"AGT_CODE", "004"}}}},
       "005"},
      {"past 999, operators", &kVerKind, {{{"VER_CODE", "999"}, {"VERANST", "LETZTER"}}},
       {{"ABRV", 2026, {{"VER_CODE", "001"}}}}, "002"},
      {"past 999, incoming agencies", &kAgtIKind,
       {{{"AGT_I_CODE", "001"}, {"AGENTUR_I", "A"}}, {{"AGT_I_CODE", "999"}, {"AGENTUR_I", "Z"}}},
       {{"HTL", 0, {{"HTL_CODE", "H1"}, {"AGT_I_CODE", "002"}}}}, "003"},
      {"customers: a number lines carry is passed over", &kKndKind,
       {{{"KND_NR", "1"}, {"NAME", "ADLER"}}, {{"KND_NR", "2"}, {"NAME", "BRAUN"}}},
       {{"PL_", 2026, {{"KND_NR", "3"}}}}, "4"},
  };
  for (const NewCodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const KindScreen& s = *c.screen;
    auto cs = testing::station(insertion_keys(s));
    add_records(cs->st, s.table, c.records);
    plant_uses(cs->st, c.seeds);
    s.run(cs->st);
    // No keys left means the screen used every key and returned through Esc, with no message
    // waiting.
    EXPECT_EQ(cs->hs.backend.keys_left(), 0u);
    const std::vector<std::string> codes = rows_of(cs->st, s.table, {s.code_field});
    // Exactly one record was added, and it sorts last in the table.
    ASSERT_EQ(codes.size(), c.records.size() + 1);
    EXPECT_EQ(codes.back(), c.code);
  }
}

// The code shown while the form is typed is the one stored.
TEST(CodeOfANewRecord, TheCodeShownIsTheOneStored) {
  // Only Eingeben is chosen, so the keys run out while the form waits. With 001 and 999 held and
  // 002 used by lines, the form shows 003, and the first test of this name shows it is also the
  // code stored.
  auto cs = testing::station("{Down*2}{Enter}");
  add_records(cs->st, "AGT", {{{"AGT_CODE", "001"}, {"AGENTUR", "EIGENE"}}, {{"AGT_CODE", "999"}, {"AGENTUR", "Z"}}});
  plant_uses(cs->st, {{"PL_", 2026, {{"AGT_CODE", "002"}}}});
  EXPECT_THROW(AGT(cs->st), console::ScriptExhausted);
  EXPECT_EQ(cs->hs.screen().text_at(6, 16, 3), "003");
}

// Every code held or used: nothing is stored, and the refusal says why.
TEST(CodeOfANewRecord, WhenEveryCodeIsHeldOrUsedNothingIsStored) {
  auto cs = testing::station("{Down*2}{Enter}");
  std::vector<Fields> operators;
  // Odd codes 001 to 999 are held as records (500 of them), and even codes 002 to 998 are used in
  // lines (499 seeds), so all 999 codes are taken.
  for (int n = 1; n <= 999; n += 2) {
    char code[4];
    std::snprintf(code, sizeof code, "%03d", n);
    operators.push_back({{"VER_CODE", code}, {"VERANST", std::string("VER ") + code}});
  }
  add_records(cs->st, "VER", operators);
  std::vector<UseSeed> lines;
  for (int n = 2; n <= 998; n += 2) {
    char code[4];
    std::snprintf(code, sizeof code, "%03d", n);
    lines.push_back({"PL_", 2026, {{"VER_CODE", code}}});
  }
  plant_uses(cs->st, lines);
  EXPECT_THROW(VER(cs->st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "Keine freie Nummer mehr ! Bitte eine Taste druecken !");
  // Still 500 operators: the refused insertion stored nothing.
  EXPECT_EQ(rows_of(cs->st, "VER", {"VER_CODE"}).size(), 500u);
}

}  // namespace
}  // namespace pelora::masterdata
