// The field editors of a passenger line: the raw cell edit and the editors
// with their refusals and follow-up rules.

#include <gtest/gtest.h>

#include "cell_browse.h"
#include "editor_fixture.h"
#include "passengerlist/passengerlist.h"

namespace pelora::passengerlist {
namespace {

using testing::browse_cells;
using testing::d;
using testing::EditorStation;
using testing::OtherPl;

// A plain name field, a computed sum of three taxes and a single tax field: only the first and
// last are fields the raw edit can write.
const std::vector<core::BrowseCol> kRawCols = {
    {"NAME", "NAME", "@!"}, {"TAXEN", "TAX_1+TAX_2+TAX_3", "9999.99"}, {"TAX-H", "TAX_1", "9999.99"}};

TEST(RawCellEdit, PlainFieldIsEditedComputedColumnNever) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20), {{"TAX_1", "10"}, {"TAX_2", "5"}});
  bool changed = false;
  // Name: typed over the cell; the sum column: refused; the tax: typed.
  s.cs->hs.type("{Enter}SCH{Enter}{Right}{Enter}77{Enter}{Right}{Enter}12.5{Enter}{Esc}");
  // P_AENDX is evaluated before the ||, so every cell is still edited after one has already
  // reported a change.
  browse_cells(s, kRawCols, [&](const Cell& c) { changed = P_AENDX(s.st(), c) || changed; });
  // The line is read back from the table before the checks, not from what the browse last showed.
  s.pl().go_bottom();
  EXPECT_TRUE(changed);
  EXPECT_EQ(s.field("NAME"), "SCHLLER");
  EXPECT_DOUBLE_EQ(s.pl().num("TAX_1"), 12.5);
  // TAX_2 still 5 and TAX_3 still 0 show that the 77 typed on the sum column reached none of its
  // parts.
  EXPECT_DOUBLE_EQ(s.pl().num("TAX_2"), 5);
  EXPECT_DOUBLE_EQ(s.pl().num("TAX_3"), 0);
}

TEST(RawCellEdit, LockedLineIsNotEdited) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20));
  // A second passenger list at the same record whose lock stays held for the whole edit; the
  // ASSERT makes sure the lock was really taken.
  OtherPl other(s, s.pl().recno());
  db::RecordLock held(other.pl());
  ASSERT_TRUE(held);
  // Starts true and is assigned, not or-ed, so EXPECT_FALSE proves that the last cell reported no
  // change.
  bool changed = true;
  s.cs->hs.type("{Enter}SCH{Enter}{Esc}");
  browse_cells(s, kRawCols, [&](const Cell& c) { changed = P_AENDX(s.st(), c); });
  EXPECT_FALSE(changed);
  // The lock is released before reading back, so the unchanged MUELLER shows that SCH was never
  // written.
  held.release();
  s.pl().go_bottom();
  EXPECT_EQ(s.field("NAME"), "MUELLER");
}

}  // namespace
}  // namespace pelora::passengerlist

namespace pelora::passengerlist {
namespace {

}  // namespace
}  // namespace pelora::passengerlist

namespace pelora::passengerlist {
namespace {

using masterdata::testing::Fields;

// Each case opens the operator editor (P_VER) or the agency editor (P_AGT) and checks the first
// screen. The operator editor refuses on ABR_V_NR and ignores ABR_A_NR. The agency editor refuses
// on ABR_A_NR or a customer-paid line (BEZ_KND "+") and ignores ABR_V_NR. The
// kAgencyChangeOnPaidLines setting turns the customer-paid refusal into the question.
TEST(OperatorAgencyChange, RefusalsAndTheQuestion) {
  struct Case {
    const char* name;
    void (*editor)(core::Station&);
    Fields line;
    bool paid_setting;
    const char* shows;
  };
  const Case cases[] = {
      {"operator settled", P_VER, {{"ABR_V_NR", "5"}}, false,
       "Veranstalter-Abrechnung erstellt ! Aenderung nicht moeglich !"},
      {"operator open", P_VER, {{"ABR_A_NR", "5"}}, false, "Veranstalter aendern (J/N) ?"},
      {"agency settled", P_AGT, {{"ABR_A_NR", "5"}}, false, "Agentur-Abrechnung erstellt ! Aenderung nicht moeglich !"},
      {"agency on a customer-paid line", P_AGT, {{"BEZ_KND", "+"}}, false, "Agentur-Abrechnung erstellt !"},
      {"agency on a customer-paid line with the setting", P_AGT, {{"BEZ_KND", "+"}}, true, "Agentur aendern (J/N) ?"},
      {"agency open", P_AGT, {{"BEZ_KND", "-"}, {"ABR_V_NR", "5"}}, false, "Agentur aendern (J/N) ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    s.add_line(d(2026, 7, 6), d(2026, 7, 20), c.line);
    // Written for every case, so a true from one case never carries into the next.
    s.st().settings.put(kAgencyChangeOnPaidLines, c.paid_setting);
    // A run that ends on F12 returns false and leaves that screen in s.seen.
    EXPECT_FALSE(s.run("{F12}", [&] { c.editor(s.st()); }));
    ASSERT_TRUE(s.seen);
    EXPECT_SCREEN_CONTAINS(*s.seen, c.shows);
  }
}

TEST(OperatorAgencyChange, PickWritesCodeNameAndRateOnlyForAnUnblockedOperator) {
  struct Case {
    const char* name;
    std::vector<Fields> operators;
    std::string keys;
    const char* code;
    double rate;
  };
  // J answers the change question and the Enters pick in the chooser. An operator with VER_BEM "J"
  // is blocked, an empty table offers nothing, and Esc leaves the chooser. In the last three cases
  // the line keeps OLD and rate 3.
  const Case cases[] = {
      {"picked", {{{"VER_CODE", "V01"}, {"VERANST", "SONNENREISEN"}, {"VER_PROV", "12"}}}, "J{Enter}{Enter}{Enter}",
       "V01", 12},
      {"blocked pick ignored",
       {{{"VER_CODE", "V02"}, {"VERANST", "GESPERRT"}, {"VER_PROV", "9"}, {"VER_BEM", "J"}}},
       "J{Enter}{Enter}",
       "OLD",
       3},
      {"empty table", {}, "J{Enter}{Enter}", "OLD", 3},
      {"Esc in the picker", {{{"VER_CODE", "V01"}, {"VERANST", "SONNENREISEN"}, {"VER_PROV", "12"}}}, "J{Esc}", "OLD",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    // The VER table is only filled when the case has operators; the empty-table case leaves it
    // without records.
    if (!c.operators.empty()) masterdata::testing::add_records(s.st(), "VER", c.operators);
    s.add_line(d(2026, 7, 6), d(2026, 7, 20), {{"VER_CODE", "OLD"}, {"VERANST", "ALT"}, {"VER_PROV", "3"}});
    s.run(c.keys, [&] { P_VER(s.st()); });
    // Area 1 is selected before the line is read back, after the editor has run its operator
    // chooser.
    s.st().areas.select(1);
    s.pl().go_bottom();
    EXPECT_EQ(s.field("VER_CODE"), c.code);
    EXPECT_DOUBLE_EQ(s.pl().num("VER_PROV"), c.rate);
    EXPECT_EQ(s.st().areas.selected(), 1);
  }
}

// The booking number edit reverts to 100 on a customer-paid or settled (ABR_V_NR) line. The
// request mark reverts unless right B(4) is on.
TEST(BookingDataEdit, FollowUpRules) {
  struct Case {
    const char* name;
    Fields line;
    bool b4;
    std::string keys;
    const char* bch_nr;
    const char* bch_bem;
  };
  // Columns: booking number, then the request mark.
  const Case cases[] = {
      {"booking number of an unpaid line stays", {}, false, "{Enter}555{Enter}", "555", "OK"},
      {"booking number of a customer-paid line goes back", {{"BEZ_KND", "+"}}, false, "{Enter}555{Enter}", "100", "OK"},
      {"booking number of a settled line goes back", {{"ABR_V_NR", "4"}}, false, "{Enter}555{Enter}", "100", "OK"},
      {"request mark without B4 goes back", {}, false, "{Right}{Enter}REQ-H{Enter}", "100", "OK"},
      {"request mark with B4 stays", {}, true, "{Right}{Enter}REQ-H{Enter}", "100", "REQ-H"},
  };
  const std::vector<core::BrowseCol> cols = {{"BCH-NR", "BCH_NR", "9999999"}, {"BEM", "BCH_BEM", "@!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    // Defaults BEZ_KND to "-" and BCH_BEM to "OK"; emplace lets a case's "+" win. BCH_NR 100 is
    // the line's own, as the expectations show.
    Fields f = c.line;
    f.emplace("BEZ_KND", "-");
    f.emplace("BCH_BEM", "OK");
    s.add_line(d(2026, 7, 6), d(2026, 7, 20), f);
    s.st().g.B(4) = c.b4;
    s.cs->hs.type(c.keys + "{Esc}");
    browse_cells(s, cols, [&](const Cell& cell) { P_AEND(s.st(), cell); });
    s.pl().go_bottom();
    // alltrim because the numeric picture pads the stored booking number.
    EXPECT_EQ(text::alltrim(s.field("BCH_NR")), c.bch_nr);
    EXPECT_EQ(s.field("BCH_BEM"), c.bch_bem);
  }
}

// Slot 1 edits HTL_CODE/HOTEL and slot 2 edits HTL_CODE_2/HOTEL_2. Typing uppercases the name
// (meer gives MEER), a "J" to the clear question blanks both, and "N" or Esc keeps H1/SONNE. The
// price and room kind never change.
TEST(HotelSlot, TypeClearAndEscKeepOnlyCodeAndName) {
  struct Case {
    const char* name;
    int slot;
    std::string keys;
    const char* code;
    const char* hotel;
  };
  const Case cases[] = {
      {"typed into slot 2", 2, "{Down}{Enter}NEU{Enter}meer{Enter}", "NEU", "MEER"},
      {"typing left with Esc writes what was there", 1, "{Down}{Enter}{Esc}", "H1", "SONNE"},
      {"cleared", 1, "{Down}{Down}{Enter}J{Enter}", "", ""},
      {"clearing answered N", 1, "{Down}{Down}{Enter}N{Enter}", "H1", "SONNE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    s.add_line(d(2026, 7, 6), d(2026, 7, 20),
               {{"HTL_CODE", "H1"}, {"HOTEL", "SONNE"}, {"HTL_PRS", "300"}, {"ZIM_ART", "DZ"}});
    s.run(c.keys, [&] { P_HTL(s.st(), c.slot); });
    s.pl().go_bottom();
    // Slot 2's code field takes the suffix _2, but its name field is HOTEL_2, so the two names are
    // built differently.
    const std::string p = c.slot == 2 ? "_2" : "";
    EXPECT_EQ(s.field("HTL_CODE" + p), c.code);
    EXPECT_EQ(s.field(c.slot == 2 ? "HOTEL_2" : "HOTEL"), c.hotel);
    EXPECT_DOUBLE_EQ(s.pl().num("HTL_PRS"), 300);
    EXPECT_EQ(s.field("ZIM_ART"), "DZ");
  }
}

// Choosing clear on a line without an incoming agency first shows the name prompt without the
// clear question. Once a name is typed (neu, stored as NEU), the clear question follows.
TEST(IncomingAgency, ClearingWithoutOneAsksTheNameFirstThenTheQuestion) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20));
  EXPECT_FALSE(s.run("{Down}{Down}{Enter}{F12}", [&] { P_AGT_I(s.st()); }));
  ASSERT_TRUE(s.seen);
  EXPECT_SCREEN_CONTAINS(*s.seen, "AGENTUR (Inc.):");
  EXPECT_FALSE(s.seen->contains("loeschen (J/N)"));

  EditorStation t;
  t.add_line(d(2026, 7, 6), d(2026, 7, 20));
  EXPECT_FALSE(t.run("{Down}{Down}{Enter}neu{Enter}{F12}", [&] { P_AGT_I(t.st()); }));
  ASSERT_TRUE(t.seen);
  EXPECT_SCREEN_CONTAINS(*t.seen, "AGENTUR (Inc.) loeschen (J/N) ?");
  t.pl().go_bottom();
  EXPECT_EQ(t.field("AGENTUR_I"), "NEU");
}

// Esc on a line that has an incoming agency returns true with nothing asked and the name
// unchanged. Clearing with J blanks both the code and the name.
TEST(IncomingAgency, EscWithANamedAgencyAsksNothingAndClearingBlanksBoth) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20), {{"AGT_I_CODE", "I01"}, {"AGENTUR_I", "KRETA TOURS"}});
  EXPECT_TRUE(s.run("{Esc}", [&] { P_AGT_I(s.st()); }));
  EXPECT_EQ(s.field("AGENTUR_I"), "KRETA TOURS");
  EXPECT_TRUE(s.run("{Down}{Down}{Enter}J{Enter}", [&] { P_AGT_I(s.st()); }));
  s.pl().go_bottom();
  EXPECT_EQ(s.field("AGT_I_CODE"), "");
  EXPECT_EQ(s.field("AGENTUR_I"), "");
}

// The note is written when the field is left: "neu " reads back as "neu", and the ticket remark is
// uppercased (vip gives VIP). P_LANG "NL" swaps the remark label for the Dutch one.
TEST(NoteAndTicketRemark, WrittenWhenLeftAndTheDutchLabel) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20), {{"NOTIZ", "alt"}});
  EXPECT_TRUE(s.run("neu {Enter}", [&] { P_NOTIZ(s.st()); }));
  s.pl().go_bottom();
  EXPECT_EQ(s.field("NOTIZ"), "neu");
  EXPECT_TRUE(s.run("vip{Enter}", [&] { P_TX_BEM(s.st()); }));
  s.pl().go_bottom();
  EXPECT_EQ(s.field("TIX_BEM"), "VIP");
  s.st().g.P_LANG = "NL";
  EXPECT_FALSE(s.run("{F12}", [&] { P_TX_BEM(s.st()); }));
  EXPECT_SCREEN_CONTAINS(*s.seen, " Ticket omerking : ");
}

}  // namespace
}  // namespace pelora::passengerlist
