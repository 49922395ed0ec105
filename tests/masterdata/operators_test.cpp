// The master screen on the tour operators: search, viewer, change, insert,
// delete, reindex and print, and the operator picker and look-up.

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
namespace key = console::key;

const std::vector<Fields> kOperators = {
    {{"VER_CODE", "001"}, {"VERANST", "ALPHA REISEN"}, {"NAME", "MUELLER"}, {"PLZ", "40210"},
     {"ORT", "DUESSELDORF"}, {"BEMERKUNG", "(A) TOP KUNDE"}},
    {{"VER_CODE", "002"}, {"VERANST", "BETA TOURS"}, {"NAME", "MEIER"}, {"PLZ", "40211"},
     {"ORT", "DUESSELDORF"}, {"BEMERKUNG", "NORMAL"}},
    {{"VER_CODE", "003"}, {"VERANST", "GAMMA TRAVEL"}, {"NAME", "OBERMEIER"}, {"PLZ", "50667"},
     {"ORT", "KOELN"}, {"BEMERKUNG", "(B)"}},
    {{"VER_CODE", "004"}, {"VERANST", "ALPHA BETA"}, {"NAME", "SCHMIDT"}, {"PLZ", "50667"},
     {"ORT", "KOELN"}},
};

// The codes the operator area shows under its filter, in its order; the
// record stays where it was.
std::vector<std::string> visible_codes(core::Station& st) {
  // The hot key runs while the viewer is showing, so the walk must leave the area on the record
  // the screen stands on; go_top and skip see only records the screen's filter lets through.
  db::WorkArea& a = st.areas.area(kOperatorArea);
  const std::uint32_t recno = a.recno();
  std::vector<std::string> out;
  for (a.go_top(); !a.eof(); a.skip()) out.emplace_back(text::rtrim(a.text("VER_CODE")));
  a.go_to(recno);
  return out;
}

struct OperatorSearch {
  const char* what;
  const char* form_keys;  // typed into the search form
  std::vector<std::string> found;
};

// The number of Enters before the typed text picks the form field: none for the code, one for the
// operator name, two for the surname, four for the postcode, five for the town and six for the
// remark. For example, "{Enter}ALPHA" fills the name and finds 001 ALPHA REISEN and 004 ALPHA
// BETA.
TEST(OperatorScreen, SearchFormBecomesAFilterOverTheFormVariables) {
  const std::vector<OperatorSearch> cases = {
      {"code contained", "2{Enter}{Esc}", {"002"}},
      {"name contained", "{Enter}ALPHA{Enter}{Esc}", {"001", "004"}},
      {"first letters of a surname", "{Enter*2}MEI{Enter}{Esc}", {"002", "003"}},
      {"postcode whole", "{Enter*4}40210{Enter}{Esc}", {"001"}},
      {"town contained", "{Enter*5}DUESS{Enter}{Esc}", {"001", "002"}},
      {"remark tag", "{Enter*6}A{Enter}", {"001"}},
      {"name and town", "{Enter}ALPHA{Enter*4}KOELN{Enter}{Esc}", {"004"}},
      {"nothing filled", "{Esc}", {"001", "002", "003", "004"}},
  };
  // Each case gets its own station and table, so no filter or record position carries over from
  // the case before.
  for (const OperatorSearch& c : cases) {
    SCOPED_TRACE(c.what);
    auto cs = testing::station();
    add_records(cs->st, "VER", kOperators);
    std::vector<std::string> seen;
    std::string filter;
    // F10 is bound before the keys run, so it captures what the viewer shows under the live
    // filter, while that filter's variables still exist.
    cs->hs.console.bind_hot_key(key::kF10, [&] {
      seen = visible_codes(cs->st);
      filter = cs->st.areas.area(kOperatorArea).filter_text();
    });
    // The leading Enter opens Suchen. After the form keys, F10 takes the snapshot, and Enter and
    // Esc leave the viewer and the screen, so VER returns instead of running out of keys.
    cs->hs.type(std::string("{Enter}") + c.form_keys + "{F10}{Enter}{Esc}");
    VER(cs->st);
    EXPECT_EQ(seen, c.found);
    // The filter names the form variables, never the typed text.
    EXPECT_EQ(filter.find('"'), std::string::npos) << filter;
    // The screen's filter ends with it: its variables are gone.
    EXPECT_EQ(cs->st.areas.area(kOperatorArea).filter_text(), "");
  }
}

// A quote and a logical constant are typed into the name field. If the text were spliced into the
// filter, it would match every record. Here it is compared as a plain value and finds none, so the
// script ends on the message's key wait.
TEST(OperatorScreen, TypedQuotesAndOperatorsStayValues) {
  auto cs = testing::station("{Enter}{Enter}\"+.T.+\"{Enter}{Esc}");
  add_records(cs->st, "VER", kOperators);
  EXPECT_THROW(VER(cs->st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "Nicht gefunden ! Bitte eine Taste druecken !");
}

// The search finds only 001 and one record is marked deleted, yet F6 reports 5. The count
// therefore ignores both the filter and the deletion mark.
TEST(OperatorScreen, CountInTheViewerIsEveryRecordOfTheTable) {
  auto cs = testing::station("{Enter}1{Enter}{Esc}{F6}");
  add_records(cs->st, "VER", kOperators);
  add_records(cs->st, "VER", {{{"VER_CODE", "005"}, {"VERANST", "WEG"}}}, true);
  EXPECT_THROW(VER(cs->st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "Anzahl der Eintraege: 5");
}

TEST(OperatorScreen, ViewerStepsThroughTheFoundRecordsAndStopsAtTheEnds) {
  // Found: 001, 004. Up at the first stays, Down past the last stays.
  auto cs = testing::station("{Enter}{Enter}ALPHA{Enter}{Esc}{Up}{Down*3}");
  add_records(cs->st, "VER", kOperators);
  EXPECT_THROW(VER(cs->st), console::ScriptExhausted);
  // The viewer shows the code at column 16 and the operator name at column 32 of screen row 6.
  EXPECT_EQ(cs->hs.screen().text_at(6, 16, 3), "004");
  EXPECT_EQ(cs->hs.screen().text_at(6, 32, 10), "ALPHA BETA");
}

TEST(OperatorScreen, OnAnEmptyTableOnlyInsertActsAndTheFirstCodeIsOne) {
  // Suchen, Aendern, Loeschen, Reindex, Drucken do nothing; Eingeben stores.
  auto cs = testing::station(
      "{Enter}{Down}{Enter}{Down*2}{Enter}{Down}{Enter}{Down}{Enter}"
      "{Up*3}{Enter}NEU REISEN{PgDn}{Esc}");
  // With no record to find, the other menu entries return to the side menu. Up three times from
  // Reindex reaches Eingeben, and PgDn stores the form.
  VER(cs->st);
  // Fields the form leaves untouched are stored with their defaults: N, N and 0.00 with the
  // field's two decimals.
  EXPECT_EQ(rows_of(cs->st, "VER", {"VER_CODE", "VERANST", "VER_MW", "VER_BEM", "VER_T_PR"}),
            (std::vector<std::string>{"001|NEU REISEN|N|N|0.00"}));
}

TEST(OperatorScreen, InsertDrawsTheNextCodeAndRefusesADuplicateName) {
  // Down twice from Suchen selects Eingeben. DELTA gets 005, the code after the highest. The
  // second insert, with the existing name ALPHA REISEN, is refused, and Enter then Esc leave
  // without a sixth record.
  auto cs = testing::station("{Down*2}{Enter}DELTA{PgDn}{Enter}ALPHA REISEN{PgDn}{Enter}{Esc}");
  add_records(cs->st, "VER", kOperators);
  VER(cs->st);
  const auto rows = rows_of(cs->st, "VER", {"VER_CODE", "VERANST"});
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.back(), "005|DELTA");
}

TEST(OperatorScreen, DuplicateNameWarnsAndEscStoresNothing) {
  {
    // The duplicate name's warning waits for a key the script does not give, and the table still
    // holds only the four seeded records.
    auto cs = testing::station("{Down*2}{Enter}ALPHA REISEN{PgDn}");
    add_records(cs->st, "VER", kOperators);
    EXPECT_THROW(VER(cs->st), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(cs->hs, "VERANSTALTER schon vergeben ! Bitte korrigieren !");
    EXPECT_EQ(rows_of(cs->st, "VER", {"VER_CODE"}).size(), 4u);
  }
  {
    // Enter only moves on in the form, and PgDn is what stores it, so the two Escs abandon OMEGA.
    auto cs = testing::station("{Down*2}{Enter}OMEGA{Enter}{Esc}{Esc}");
    add_records(cs->st, "VER", kOperators);
    VER(cs->st);
    EXPECT_EQ(rows_of(cs->st, "VER", {"VER_CODE"}).size(), 4u);
  }
}

TEST(OperatorScreen, AfterTheLastCodeTheFirstFreeOneIsTaken) {
  // The highest code is 999, so the next number would overflow three digits. The insert takes the
  // lowest free code, 001, which is appended after 999 in record order.
  auto cs = testing::station("{Down*2}{Enter}NEU{PgDn}{Esc}");
  add_records(cs->st, "VER", {{{"VER_CODE", "999"}, {"VERANST", "LETZTER"}}});
  VER(cs->st);
  EXPECT_EQ(rows_of(cs->st, "VER", {"VER_CODE"}), (std::vector<std::string>{"999", "001"}));
}

// Search for operator 001 and take it: the side menu then stands on Suchen.
constexpr std::string_view kTakeFirst = "{Enter}1{Enter}{Esc}{Enter}";
// Both sequences search by the code's digit, take the single found record, and leave the side menu
// standing on Suchen, so Down then counts from there.
constexpr std::string_view kTakeSecond = "{Enter}2{Enter}{Esc}{Enter}";

TEST(OperatorScreen, ChangeWritesTheFieldsLeftUnderTheRecordLock) {
  // Down selects Aendern. The first Enter opens the form and the next moves to the name field.
  // Ctrl+Y clears that field before NEUER NAME is typed, and X lands in AGT_CODE_1.
  auto cs = testing::station(std::string(kTakeFirst) +
                             "{Down}{Enter}{Enter}{Ctrl+Y}NEUER NAME{Enter}X{PgDn}{Esc}{Esc}");
  add_records(cs->st, "VER", kOperators);
  VER(cs->st);
  const auto rows = rows_of(cs->st, "VER", {"VER_CODE", "VERANST", "AGT_CODE_1"});
  EXPECT_EQ(rows[0], "001|NEUER NAME|X");
  // The neighbouring record is compared to show that only the locked, chosen record was written.
  EXPECT_EQ(rows[1], "002|BETA TOURS|");
}

TEST(OperatorScreen, ChangeDoesNothingWhileAnotherStationHoldsTheRecord) {
  auto cs = testing::station(std::string(kTakeFirst) + "{Down}{Enter}");
  add_records(cs->st, "VER", kOperators);
  // A second station on the same data directory locks record 1, the record kTakeFirst chooses, so
  // Aendern cannot take the record lock.
  core::testing::OtherStation other(cs->st.data_dir());
  ASSERT_TRUE(other.areas.use(1, "VER", db::OpenMode::Shared));
  other.areas.area(1).go_to(1);
  ASSERT_TRUE(other.areas.area(1).rlock());
  EXPECT_THROW(VER(cs->st), console::ScriptExhausted);
  // Still in the side menu: no edit form, no key help of the edit loop.
  EXPECT_SCREEN_LACKS(cs->hs, "[Enter]:OK");
}

TEST(OperatorScreen, ACodeCanOnlyBeChangedToThreeDigitsNoOtherRecordHas) {
  struct Case {
    const char* typed;
    const char* message;
  };
  // Each case is refused, the first for a code record 002 holds and the second for a code with a
  // letter and a blank. The script ends on the message's key wait.
  for (const Case& c : {Case{"002", "VER-CODE schon vergeben ! Bitte korrigieren !"},
                        Case{"A1 ", "VER-CODE: nur Ziffern ! Bitte korrigieren !"}}) {
    SCOPED_TRACE(c.typed);
    auto cs = testing::station(std::string(kTakeFirst) + "{Down}{Enter}{Ctrl+Y}" + c.typed + "{Enter}");
    add_records(cs->st, "VER", kOperators);
    EXPECT_THROW(VER(cs->st), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(cs->hs, c.message);
  }
  // A free code is taken.
  auto cs = testing::station(std::string(kTakeFirst) + "{Down}{Enter}{Ctrl+Y}077{PgDn}{Esc}{Esc}");
  add_records(cs->st, "VER", kOperators);
  VER(cs->st);
  EXPECT_EQ(rows_of(cs->st, "VER", {"VER_CODE"})[0], "077");
}

TEST(OperatorScreen, DeleteMarksAndPacks) {
  // Down three times from Suchen selects Loeschen, and J confirms. The record is both marked and
  // packed away, so 002 no longer appears, not even with a star.
  auto cs = testing::station(std::string(kTakeSecond) + "{Down*3}{Enter}J{Enter}{Enter}{Esc}");
  add_records(cs->st, "VER", kOperators);
  VER(cs->st);
  EXPECT_EQ(rows_of(cs->st, "VER", {"VER_CODE"}), (std::vector<std::string>{"001", "003", "004"}));
}

TEST(OperatorScreen, DeleteWhileAnotherStationHasTheTableOpenKeepsTheMarkAndEndsTheScreen) {
  auto cs = testing::station(std::string(kTakeSecond) + "{Down*3}{Enter}J{Enter}");
  add_records(cs->st, "VER", kOperators);
  core::testing::OtherStation other(cs->st.data_dir());
  // The other station only keeps the table open, without a lock, so the record can be marked but
  // the table cannot be packed.
  ASSERT_TRUE(other.areas.use(1, "VER", db::OpenMode::Shared));
  EXPECT_THROW(VER(cs->st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "Offene Datei, Zugriff zur Zeit nicht moeglich !");
  EXPECT_SCREEN_LACKS(cs->hs, "geloescht");
  // rows_of prefixes a deleted record with "*". 002 keeps its mark because the pack never ran.
  EXPECT_EQ(rows_of(cs->st, "VER", {"VER_CODE"}),
            (std::vector<std::string>{"001", "*002", "003", "004"}));
}

TEST(OperatorScreen, DeleteWithoutTheRecordLockMarksNothingAndSaysSo) {
  auto cs = testing::station(std::string(kTakeSecond) + "{Down*3}{Enter}J{Enter}");
  add_records(cs->st, "VER", kOperators);
  core::testing::OtherStation other(cs->st.data_dir());
  ASSERT_TRUE(other.areas.use(1, "VER", db::OpenMode::Shared));
  // Here record 2 itself is locked elsewhere, so not even the deletion mark can be set.
  other.areas.area(1).go_to(2);
  ASSERT_TRUE(other.areas.area(1).rlock());
  EXPECT_THROW(VER(cs->st), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs->hs, "Offene Datei, Zugriff zur Zeit nicht moeglich !");
  // Both stations close their areas before the table is read back for the check.
  other.areas.close_all();
  cs->st.areas.close_all();
  EXPECT_EQ(rows_of(cs->st, "VER", {"VER_CODE"}),
            (std::vector<std::string>{"001", "002", "003", "004"}));
}

// Each refusal for a lock another station holds names the table and, for
// a record held, what was not done; nothing changes. Aendern used to
// return to the side menu without a word.
TEST(OperatorScreen, LockRefusalsNameTheTableHeldElsewhere) {
  struct Case {
    const char* what;
    std::string keys;
    bool whole_file;       // the other station's file lock, else record 2's
    const char* not_done;  // the line under the reason, or nullptr
  };
  // Aendern, Loeschen and Reindex face a record lock on 002, while Eingeben faces the other
  // station's file lock. Only the two record actions also print a line saying what was not done.
  const Case cases[] = {
      {"Aendern", std::string(kTakeSecond) + "{Down}{Enter}", false, "Aenderung nicht moeglich !"},
      {"Loeschen", std::string(kTakeSecond) + "{Down*3}{Enter}J{Enter}", false, "Loeschen nicht moeglich !"},
      {"Eingeben", "{Down*2}{Enter}NEU{PgDn}", true, nullptr},
      {"Reindex", "{Down*4}{Enter}", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cs = testing::station(c.keys);
    add_records(cs->st, "VER", kOperators);
    core::testing::OtherStation other(cs->st.data_dir());
    ASSERT_TRUE(other.areas.use(1, "VER", db::OpenMode::Shared));
    if (c.whole_file) {
      ASSERT_TRUE(other.areas.area(1).flock());
    } else {
      other.areas.area(1).go_to(2);
      ASSERT_TRUE(other.areas.area(1).rlock());
    }
    EXPECT_THROW(VER(cs->st), console::ScriptExhausted);
    // The reason names the file it could not lock, here VER.DBF.
    EXPECT_SCREEN_CONTAINS(cs->hs, "Offene Datei, Zugriff zur Zeit nicht moeglich ! (VER.DBF)");
    if (c.not_done != nullptr) {
      EXPECT_SCREEN_CONTAINS(cs->hs, c.not_done);
    }
    // No case opens the edit loop, whose key help would show "[Enter]:OK".
    EXPECT_SCREEN_LACKS(cs->hs, "[Enter]:OK");
    other.areas.close_all();
    cs->st.areas.close_all();
    // Every case leaves the four seeded records as they were.
    EXPECT_EQ(rows_of(cs->st, "VER", {"VER_CODE", "VERANST"}),
              (std::vector<std::string>{"001|ALPHA REISEN", "002|BETA TOURS", "003|GAMMA TRAVEL", "004|ALPHA BETA"}));
  }
}

// Whether the name index of the operators finds `name`.
bool name_indexed(core::Station& st, std::string_view name) {
  // A separate station is used, so the check neither moves nor reopens the screen's areas. Order 2
  // is the second index file named, VERANST, and the seek must match exactly.
  core::testing::OtherStation o(st.data_dir());
  EXPECT_TRUE(o.areas.use(1, "VER", db::OpenMode::Shared));
  EXPECT_TRUE(o.areas.set_index(1, {"VER", "VERANST"}));
  o.areas.area(1).set_order(2);
  return o.areas.area(1).seek(name, db::SeekMode::Exact);
}

TEST(OperatorScreen, ReindexRebuildsBothIndexesOnlyWithTheFileLock) {
  // The refused reindex's message, then the side menu left.
  auto cs = testing::station("{Down*4}{Enter}{Esc}{Esc}");
  add_records(cs->st, "VER", kOperators);
  // A record the indexes do not know.
  {
    // The other station appends without opening any index, so the new record 005 ZULU is in the
    // table but in no index.
    core::testing::OtherStation o(cs->st.data_dir());
    ASSERT_TRUE(o.areas.use(1, "VER", db::OpenMode::Shared));
    ASSERT_TRUE(o.areas.area(1).append_blank());
    o.areas.area(1).set_text("VER_CODE", "005");
    o.areas.area(1).set_text("VERANST", "ZULU");
    o.areas.area(1).unlock();
  }
  ASSERT_FALSE(name_indexed(cs->st, "ZULU"));
  {
    // A record lock held elsewhere is enough to refuse the reindex, so the rebuild needs the whole
    // file.
    core::testing::OtherStation other(cs->st.data_dir());
    ASSERT_TRUE(other.areas.use(1, "VER", db::OpenMode::Shared));
    other.areas.area(1).go_to(1);
    ASSERT_TRUE(other.areas.area(1).rlock());
    VER(cs->st);
    EXPECT_FALSE(name_indexed(cs->st, "ZULU"));
  }
  // The scope has ended and the other station's lock is gone. Closing this station's areas lets
  // VER open the table afresh for the second run.
  cs->st.areas.close_all();
  cs->hs.type("{Down*4}{Enter}{Esc}");
  VER(cs->st);
  EXPECT_TRUE(name_indexed(cs->st, "ZULU"));
}

TEST(OperatorScreen, WithoutTheRightOrAChosenRecordChangeInsertAndDeleteDoNothing) {
  struct Case {
    const char* what;
    bool right;
    std::string keys;
  };
  const Case cases[] = {
      {"insert without right", false, "{Down*2}{Enter}X{PgDn}{Esc}"},
      {"change without right", false, std::string(kTakeFirst) + "{Down}{Enter}{Ctrl+Y}ZZ{PgDn}{Esc}"},
      {"delete without right", false, std::string(kTakeFirst) + "{Down*3}{Enter}J{Enter}{Esc}"},
      {"change before a search", true, "{Down}{Enter}{Ctrl+Y}ZZ{PgDn}{Esc}"},
      {"delete after Esc in the viewer", true, "{Enter}1{Enter}{Esc}{Esc}{Down*3}{Enter}J{Enter}{Esc}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cs = testing::station(c.keys);
    // With P_B2 false, the first three cases lack the right. The last two keep it but never have a
    // chosen record: one never searched, and one left the viewer with Esc instead of taking the
    // record.
    cs->st.g.P_B2 = c.right;
    add_records(cs->st, "VER", kOperators);
    VER(cs->st);
    EXPECT_EQ(rows_of(cs->st, "VER", {"VER_CODE", "VERANST"}),
              (std::vector<std::string>{"001|ALPHA REISEN", "002|BETA TOURS", "003|GAMMA TRAVEL",
                                        "004|ALPHA BETA"}));
  }
}

}  // namespace
}  // namespace pelora::masterdata
