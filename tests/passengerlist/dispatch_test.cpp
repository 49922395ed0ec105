// The key dispatch of the passenger-list browses, with a recording stub in
// place of every editor: which row a key, column, line and user reach, in
// each layout, and the supervisor code of the name and request-mark rows.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "passengerlist/editor_keys.h"

namespace pelora::passengerlist {
namespace {

using testing::d;
using testing::EditorStation;
namespace key = console::key;
using Fields = masterdata::testing::Fields;

constexpr std::string_view kSurcharges =
    "ZUSCHLAG+ZUSCHLAG_2+ZUSCHLAG_3+ZUSCHLAG_4+ZUSCHLAG_5+SG_OW+SG_RT+PTA_GEB+TRANS_PRS";

// The editors as a log: name, leg or number argument, and the order in
// force when it ran.
struct Recorder {
  std::vector<std::string> calls;
  int codes_asked = 0;
  bool code_answer = true;
  Editors editors() {
    return Editors{[this](EditorCall& c) {
                     std::string s(editor_name(c.row.editor));
                     if (c.row.leg) s += std::string(" ") + c.row.leg;
                     if (c.row.arg) s += " " + std::to_string(c.row.arg);
                     calls.push_back(s + " @" + std::to_string(c.st.areas.area(1).order()));
                   },
                   [this](core::Station&) {
                     ++codes_asked;
                     return code_answer;
                   }};
  }
};

struct Who {
  std::string variant = "V1", user = "ANNA";
  int without_right = 0;  // a flag B1..B20 taken away
  bool supervisor = false;
};

struct DispatchCase {
  const char* name;
  Layout layout;
  int k;
  std::string column;
  Fields line;        // beyond an active line booked on both legs, unpaid
  Who who;
  std::string calls;  // what ran, "" none
};

TEST(Dispatch, RowsReachTheirEditors) {
  const Fields storno{{"BEMERKUNG", "STORNO"}}, marked{{"BEMERKUNG", "LOESCHEN"}};
  const Fields paid{{"BEZ_VER", "+"}, {"BEZ_KND", "+"}};
  const DispatchCase cases[] = {
      // Raw cell edit: the named user only, plain fields only, layout 1 only.
      {"Ctrl+F10 by the raw-edit user", Layout::T1, key::kCtrlF10, "NAME", {}, {"V1", "KORAX"}, "P_AENDX @2"},
      {"Ctrl+F10 by another user", Layout::T1, key::kCtrlF10, "NAME", {}, {}, ""},
      {"Ctrl+F10 on a computed column", Layout::T1, key::kCtrlF10, "VER_CODE+' '+VERANST", {}, {"V1", "KORAX"},
       ""},
      {"Ctrl+F10 in layout 2", Layout::T2, key::kCtrlF10, "NAME", {}, {"V1", "KORAX"}, ""},
      {"Ctrl+F10 in layout 3", Layout::T3, key::kCtrlF10, "NAME", {}, {"V1", "KORAX"}, ""},
      // Permissions.
      {"operator with B2", Layout::T1, key::kEnter, "VER_CODE+' '+VERANST", {}, {}, "P_VER @2"},
      {"operator without B2", Layout::T1, key::kEnter, "VER_CODE+' '+VERANST", {}, {"V1", "ANNA", 2}, ""},
      {"ticket number without B13", Layout::T1, key::kEnter, "E_TIX_NR", {}, {"V1", "ANNA", 13}, ""},
      {"paid flags need B7 and B8", Layout::T1, key::kEnter, "BEZ_KND", {}, {"V1", "ANNA", 8}, ""},
      // Line status of the price columns.
      {"F_P active", Layout::T1, key::kEnter, "F_P", {}, {}, "P_PRS @2"},
      {"F_P cancelled, layout 1", Layout::T1, key::kEnter, "F_P", storno, {}, "P_PRS @2"},
      {"F_P marked, layout 1", Layout::T1, key::kEnter, "F_P", marked, {}, ""},
      {"F_P cancelled, layout 2", Layout::T2, key::kEnter, "F_P", storno, {}, ""},
      {"F_P paid", Layout::T1, key::kEnter, "F_P", paid, {}, ""},
      {"surcharges marked, layout 3", Layout::T3, key::kEnter, std::string(kSurcharges), marked, {}, ""},
      {"commission flags cancelled, layout 2", Layout::T2, key::kEnter, "VER_TP+VER_ZP+VER_MW+AGT_TP+AGT_ZP+AGT_MW",
       storno, {}, "P_PROVS @2"},
      {"cancellation fee of an active line", Layout::T1, key::kEnter, "STORNO_GEB", {}, {}, ""},
      {"cancellation fee of a cancelled line", Layout::T2, key::kEnter, "STORNO_GEB", storno, {}, "P_STR @2"},
      {"rebooking fee in layout 2", Layout::T2, key::kEnter, "UMBCH_GEB", storno, {}, ""},
      // Refunds: any flags in layout 1, both flags paid in layout 2.
      {"refunds unpaid, layout 1", Layout::T1, key::kEnter, "RCKERST1+RCKERST2+RCKERST3", {}, {}, "P_RCK @2"},
      {"refunds unpaid, layout 2", Layout::T2, key::kEnter, "RCKERST1+RCKERST2+RCKERST3", {}, {}, ""},
      {"refunds paid, layout 2", Layout::T2, key::kEnter, "RCKERST1+RCKERST2+RCKERST3", paid, {}, "P_RCK @2"},
      {"surcharges paid, layout 1", Layout::T1, key::kEnter, std::string(kSurcharges), paid, {}, "P_ZUSCHL @2"},
      {"surcharges paid, layout 2", Layout::T2, key::kEnter, std::string(kSurcharges), paid, {}, ""},
      // Two rows on one key and column: the line's leg state picks.
      {"booked outbound remark", Layout::T1, key::kEnter, "H_BEM", {}, {}, "P_HR_OP H @0"},
      {"open outbound remark", Layout::T1, key::kEnter, "H_BEM", {{"H_BEM", "OPEN"}, {"H_ABFLGDAT", ""}}, {},
       "P_OP_HR H @0"},
      {"Del anywhere", Layout::T1, key::kDel, "NAME", storno, {}, "P_STOR @0"},
      {"Del without B6", Layout::T1, key::kDel, "NAME", {}, {"V1", "ANNA", 6}, ""},
      // Legs: layout 3 reaches every leg and keeps the sort order.
      {"intermediate leg, layout 1", Layout::T1, key::kEnter, "S_BEM", {{"S_ABFLGDAT", "20260710"}}, {}, ""},
      {"intermediate leg, layout 3", Layout::T3, key::kEnter, "S_BEM", {{"S_ABFLGDAT", "20260710"}}, {},
       "P_HR_OP S @2"},
      {"return leg, layout 3", Layout::T3, key::kEnter, "R_FLG_CODE+' '+R_FLG_NR", {}, {}, "P_HR_AE R @2"},
      // The two leg shortcuts need an active line and B9.
      {"Shift+F5", Layout::T1, key::kShiftF5, "NAME", {}, {}, "FLG_WECH 1 @0"},
      {"Shift+F5 on a cancelled line", Layout::T1, key::kShiftF5, "NAME", storno, {}, ""},
      {"Shift+F6 without B9", Layout::T1, key::kShiftF6, "NAME", {}, {"V1", "ANNA", 9}, ""},
      {"Shift+F6", Layout::T1, key::kShiftF6, "NAME", {}, {}, "HR_WECH @0"},
      {"Shift+F6 in layout 2", Layout::T2, key::kShiftF6, "NAME", {}, {}, ""},
      {"free baggage in layout 2", Layout::T2, key::kEnter, "H_FG", {}, {}, ""},
      // Business variants.
      {"Ctrl+F4 in V1: the hot key's", Layout::T1, key::kCtrlF4, "NAME", {}, {}, ""},
      {"Ctrl+F4 in V3", Layout::T2, key::kCtrlF4, "NAME", storno, {"V3"}, "P_FLG_KE @2"},
      {"Ctrl+F4 in A", Layout::T1, key::kCtrlF4, "NAME", {}, {"A"}, "P_FLG_KE @2"},
      {"agency in A", Layout::T1, key::kEnter, "AGT_CODE+' '+AGENTUR", {}, {"A"}, ""},
      {"incoming agency, layout 2", Layout::T2, key::kEnter, "AGT_I_CODE+' '+AGENTUR_I", {}, {}, "P_AGT_I @2"},
      {"hotel 2, layout 2", Layout::T2, key::kEnter, "HOTEL_2", {}, {}, "P_HTL 2 @2"},
      {"hotel 2, layout 3", Layout::T3, key::kEnter, "HTL_CODE_2+' '+HOTEL_2", {}, {}, "P_HTL 2 @2"},
      {"hotel name column of layout 2 in layout 3", Layout::T3, key::kEnter, "HOTEL_2", {}, {}, ""},
      {"ID in layout 1", Layout::T1, key::kEnter, "ID", {}, {}, "P_AEND @0"},
      {"ID in layout 2", Layout::T2, key::kEnter, "ID", {}, {}, ""},
      // Any line, and the e-ticket only for active ones.
      {"customer look-up on a cancelled line", Layout::T1, key::kCtrlEnter, "KND_NR", storno, {}, "KNDADR @0"},
      {"F9 on a cancelled line", Layout::T1, key::kF9, "NAME", storno, {}, ""},
      {"F7", Layout::T1, key::kF7, "NAME", storno, {}, "GEFUNDEN @0"},
      {"Ctrl+F8", Layout::T1, key::kCtrlF8, "NAME", {}, {}, "GEFUNDEN 1 @2"},
      {"a key without a row", Layout::T1, key::kF2, "NAME", {}, {}, ""},
  };
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s(c.who.variant);
    Fields f{{"BEZ_VER", "-"}, {"BEZ_KND", "-"}};
    for (const auto& [k, v] : c.line) f[k] = v;
    s.add_line(d(2026, 7, 6), d(2026, 7, 20), f);
    core::Globals& g = s.st().g;
    g.P_BENUTZER = text::padr(c.who.user, 10);
    if (c.who.without_right) g.B(c.who.without_right) = false;
    g.P_SV = c.who.supervisor;
    s.pl().set_order(2);
    KeyState state;
    state.layout = c.layout;
    state.order = 2;
    state.AKTFELD = c.column;
    Recorder rec;
    const int result = DB_PL_T(s.st(), state, c.k, nullptr, rec.editors());
    EXPECT_EQ(rec.calls.empty() ? "" : rec.calls.front(), c.calls);
    EXPECT_EQ(result, c.calls.empty() ? 1 : 2);
    // Area 1 in the browse's order again, whatever the editor left.
    EXPECT_EQ(s.st().areas.selected(), 1);
    EXPECT_EQ(s.pl().order(), 2);
  }
}

// A row reaches its columns only through the ids the layouts' columns
// carry: every id a row names is on a column of some layout (the currency
// row's column is shown by none), and the grid's id, not the entry text,
// picks the row.
TEST(Dispatch, RowsNameColumnsTheLayoutsCarry) {
  std::set<Column> shown;
  for (Layout layout : {Layout::T1, Layout::T2, Layout::T3})
    for (const core::BrowseCol& c : layout_columns(layout)) shown.insert(static_cast<Column>(c.editor));
  for (Layout layout : {Layout::T1, Layout::T2, Layout::T3}) {
    for (const KeyRow& r : key_rows(layout)) {
      for (Column c : r.columns) {
        if (c == Column::Currency) continue;
        EXPECT_TRUE(shown.count(c)) << "layout " << static_cast<int>(layout) << ", row " << r.n << ", column "
                                    << static_cast<int>(c);
      }
    }
  }
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20), {{"BEZ_VER", "-"}, {"BEZ_KND", "-"}});
  KeyState state;
  state.AKTFELD = "NAME";
  state.column = Column::Taxes;
  Recorder rec;
  EXPECT_EQ(DB_PL_T(s.st(), state, key::kEnter, nullptr, rec.editors()), 2);
  EXPECT_EQ(rec.calls, std::vector<std::string>{"P_TAX @0"});
}

TEST(Dispatch, EscLeavesAndTheSortMenuKeepsItsChoice) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20));
  KeyState state;
  Recorder rec;
  EXPECT_EQ(DB_PL_T(s.st(), state, key::kEsc, nullptr, rec.editors()), 0);
  // The real sort menu: "Name/Vorname" is the third item.
  EXPECT_TRUE(s.run("{Down}{Down}{Enter}", [&] {
    EXPECT_EQ(DB_PL_T(s.st(), state, key::kF10, nullptr, real_editors()), 2);
  }));
  EXPECT_EQ(state.order, 2);
  EXPECT_EQ(s.pl().order(), 2);
}

TEST(Dispatch, SupervisorCodeOfTheNameRowIsAskedOnceAndAgainAfterACancellation) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20));
  KeyState state;
  state.AKTFELD = "NAME";
  Recorder rec;
  auto enter = [&] { return DB_PL_T(s.st(), state, key::kEnter, nullptr, rec.editors()); };

  // Setting off: anyone edits names, nothing is asked.
  EXPECT_EQ(enter(), 2);
  EXPECT_EQ(rec.codes_asked, 0);

  s.st().settings.put(kSupervisorCodeForNames, true);
  // Not a supervisor: refused without asking.
  EXPECT_EQ(enter(), 1);
  EXPECT_EQ(rec.codes_asked, 0);

  s.st().g.P_SV = true;
  rec.code_answer = false;  // refused: the edit too, and asked again next time
  EXPECT_EQ(enter(), 1);
  rec.code_answer = true;
  EXPECT_EQ(enter(), 2);
  EXPECT_EQ(enter(), 2);
  EXPECT_EQ(rec.codes_asked, 2);
  EXPECT_TRUE(state.X_SVR);

  // The cancellation forgets it.
  state.AKTFELD = "VORNAME";
  EXPECT_EQ(DB_PL_T(s.st(), state, key::kDel, nullptr, rec.editors()), 2);
  EXPECT_FALSE(state.X_SVR);
  EXPECT_EQ(enter(), 2);
  EXPECT_EQ(rec.codes_asked, 3);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"P_NAME @0", "P_NAME @0", "P_NAME @0", "P_STOR @0", "P_NAME @0"}));
}

TEST(Dispatch, RequestMarkNeedsASupervisorAndTheCodeUnlessTheSettingSaysOtherwise) {
  EditorStation s;
  s.add_line(d(2026, 7, 6), d(2026, 7, 20));
  KeyState state;
  state.AKTFELD = "BCH_BEM";
  Recorder rec;
  auto enter = [&] { return DB_PL_T(s.st(), state, key::kEnter, nullptr, rec.editors()); };
  EXPECT_EQ(enter(), 1);  // not a supervisor
  s.st().g.P_SV = true;
  s.st().settings.put(kRequestMarkWithoutCode, true);
  EXPECT_EQ(enter(), 2);
  EXPECT_EQ(rec.codes_asked, 0);
  s.st().settings.put(kRequestMarkWithoutCode, false);
  EXPECT_EQ(enter(), 2);
  EXPECT_EQ(enter(), 2);
  EXPECT_EQ(rec.codes_asked, 1);
}

TEST(Dispatch, BookingCountCountsTheBookingsLinesTheFilterLetsThrough) {
  EditorStation s;
  s.add_lines({{{"BCH_NR", "100"}, {"NAME", "A"}},
               {{"BCH_NR", "101"}, {"NAME", "B"}},
               {{"BCH_NR", "100"}, {"NAME", "C"}, {"BEMERKUNG", "STORNO"}},
               {{"BCH_NR", "100"}, {"NAME", "D"}}});
  s.pl().go_to(4);
  KeyState state;
  EXPECT_FALSE(s.run("", [&] { DB_PL_T(s.st(), state, key::kAltF6, nullptr, real_editors()); }));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "Passagierzahl in der Buchung :3");

  s.pl().set_filter("empty(BEMERKUNG)");
  s.pl().go_to(4);
  s.st().g.P_LANG = "NL";
  EXPECT_TRUE(s.run("x", [&] { DB_PL_T(s.st(), state, key::kAltF6, nullptr, real_editors()); }));
  EXPECT_EQ(s.pl().recno(), 4u);
  EXPECT_FALSE(s.run("", [&] { DB_PL_T(s.st(), state, key::kAltF6, nullptr, real_editors()); }));
  EXPECT_SCREEN_CONTAINS(s.cs->hs, "Passagiersaantal in de boeking:2");
}

}  // namespace
}  // namespace pelora::passengerlist
