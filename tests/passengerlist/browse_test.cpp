// The passenger-list browse, its filter and sort menu, and the menu PL on a
// fixture year, run by key scripts on a headless station.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/form_vars.h"
#include "passengerlist/browse.h"
#include "office/passenger_list_menu.h"
#include "pl_station.h"
#include "platform/console/headless_backend.h"

namespace pelora::passengerlist {
namespace {

using office::PL;
using office::kDirectStandardList;

using testing::day;
using testing::PlStation;

using testing::last_screen;

// Five lines: three active ones (requests and open legs), a cancelled one
// and one marked for the purge.
void filter_fixture(PlStation& s) {
  // AKTIV has an operator code, agency A01, request H, an open outbound leg and an option date, so
  // more filter fields select it than any other line.
  s.line([](db::WorkArea& a) {
    a.set_text("NAME", "AKTIV");
    a.set_text("VER_CODE", "V01");
    a.set_text("AGT_CODE", "A01");
    a.set_text("BCH_BEM", "REQ-H");
    a.set_text("H_BEM", "OPEN");
    a.set_date("OPTION", day(2026, 5, 1));
  });
  s.line([](db::WorkArea& a) {
    a.set_text("NAME", "BEIDE");
    a.set_text("AGT_CODE", "A02");
    a.set_text("BCH_BEM", "REQ-HR");
  });
  s.line([](db::WorkArea& a) {
    a.set_text("NAME", "RUECK");
    a.set_text("BCH_BEM", "REQ-R");
    a.set_text("R_BEM", "OPEN");
  });
  // STORNIERT shares agency A01 but has no request or open leg. It shows under the agency and
  // cancelled filters and drops out of the active one.
  s.line([](db::WorkArea& a) {
    a.set_text("NAME", "STORNIERT");
    a.set_text("AGT_CODE", "A01");
    a.set_text("BEMERKUNG", "STORNO");
  });
  // MARKIERT matches agency A01 and has an option date like AKTIV. The agency and option cases
  // still leave it out, which shows that a marked line drops out even when its fields match.
  s.line([](db::WorkArea& a) {
    a.set_text("NAME", "MARKIERT");
    a.set_text("AGT_CODE", "A01");
    a.set_text("BEMERKUNG", "LOESCHEN");
    a.set_date("OPTION", day(2026, 6, 1));
  });
}

TEST(FilterTest, EachFieldSelectsItsLinesAndMarkedLinesNeverShow) {
  // Each case fills some filter fields and names the NAME values the filtered walk must yield;
  // comparing sets makes the walk's order irrelevant.
  struct Case {
    const char* what;
    std::function<void(FilterVars&)> fill;
    std::set<std::string> names;
  };
  // An empty filter already drops MARKIERT, so every expected set is drawn from the other four. 'H
  // ' yields REQ-H and REQ-HR, 'HR' only REQ-HR, and an unknown letter narrows nothing. F_OPEN_H
  // gives AKTIV for both '+' and '-'.
  const std::vector<Case> cases = {
      {"nothing filled", [](FilterVars&) {}, {"AKTIV", "BEIDE", "RUECK", "STORNIERT"}},
      {"agency", [](FilterVars& f) { f.F_AGT_CODE = "A01"; }, {"AKTIV", "STORNIERT"}},
      {"cancelled, never marked", [](FilterVars& f) { f.F_BEMERKUNG = "+"; }, {"STORNIERT"}},
      {"active", [](FilterVars& f) { f.F_BEMERKUNG = "-"; }, {"AKTIV", "BEIDE", "RUECK"}},
      {"request H finds both legs too", [](FilterVars& f) { f.F_REQUEST = "H "; }, {"AKTIV", "BEIDE"}},
      {"request R", [](FilterVars& f) { f.F_REQUEST = "R "; }, {"RUECK"}},
      {"request HR", [](FilterVars& f) { f.F_REQUEST = "HR"; }, {"BEIDE"}},
      {"request other", [](FilterVars& f) { f.F_REQUEST = "X "; }, {"AKTIV", "BEIDE", "RUECK", "STORNIERT"}},
      {"open outbound +", [](FilterVars& f) { f.F_OPEN_H = "+"; }, {"AKTIV"}},
      {"open outbound -", [](FilterVars& f) { f.F_OPEN_H = "-"; }, {"AKTIV"}},
      {"open return", [](FilterVars& f) { f.F_OPEN_R = "-"; }, {"RUECK"}},
      {"any option", [](FilterVars& f) { f.F_OPTION = any_option_date(); }, {"AKTIV"}},
      {"one option date", [](FilterVars& f) { f.F_OPTION = day(2026, 5, 1); }, {"AKTIV"}},
      {"operator and agency", [](FilterVars& f) { f.F_VER_CODE = "V01"; f.F_AGT_CODE = "A02"; }, {}},
      // Typed text is a value: a quote neither breaks nor widens the filter.
      {"quote in the code", [](FilterVars& f) { f.F_VER_CODE = "X'."; }, {}},
      {"quote in the remark", [](FilterVars& f) { f.F_BCH_BEM = "' .or. 'A'='A"; }, {}},
  };
  PlStation s;
  filter_fixture(s);
  db::WorkArea& pl = s.pl();
  // Order 0 is set once before the loop, and no case changes it.
  pl.set_order(0);
  for (const Case& c : cases) {
    FilterVars f;
    c.fill(f);
    const core::VarList vars = core::vars_of(f);
    // A new scope each pass, given this case's VarList with the station's vars, holds the case's
    // filter text for that pass only.
    core::FilterScope scope(pl, s.st().vars, vars);
    scope.set(filter_text(f));
    std::set<std::string> seen;
    pl.for_each([&] {
      // NAME comes back padded, so it is right-trimmed before it meets the expected names.
      seen.insert(std::string(text::rtrim(pl.text("NAME"))));
      // True on every line, so no line ends the walk early.
      return true;
    });
    // The filter text goes into the failure message, so a wrong expression shows next to its case.
    EXPECT_EQ(seen, c.names) << c.what << ": " << filter_text(f);
  }
}

TEST(BrowseTest, UnfilteredLayoutShowsEveryLineWithTheKeyHelp) {
  // A single Esc is the whole script, so the browse must return normally after drawing its first
  // screen.
  PlStation s("{Esc}");
  filter_fixture(s);
  // With every table closed the call has to open the list itself; area 1 being unused afterwards
  // shows that it closes it again.
  s.st().areas.close_all();
  // Without the filter form all five lines show, including MARKIERT, which no filter case above
  // ever returns.
  PL_T(s.st(), Layout::T1, false);
  const auto screen = s.cs.hs.screen();
  for (const char* name : {"AKTIV", "BEIDE", "RUECK", "STORNIERT", "MARKIERT"})
    EXPECT_SCREEN_CONTAINS(screen, name);
  // Row 23 is compared exactly, after trimming, against the key help text.
  EXPECT_EQ(screen.trimmed(23), "  [F5/Schift+Alt+F5]:Flg.Aend. [F6]:Pas-Zahl [F7]:Info [F8]:Such [F9]:TIX-Druck")
      << screen.dump();
  EXPECT_FALSE(s.st().areas.area(1).used());
}

TEST(BrowseTest, FilterFormNarrowsToTheAgencyAndEscOrNoMatchEndIt) {
  {
    // VER-CODE, BEZ-V, then AGT-CODE; PgDn ends the form.
    PlStation s("{Enter}{Enter}A01{PgDn}{Esc}");
    filter_fixture(s);
    s.st().areas.close_all();
    // With the form and A01 the browse shows the same pair as the agency filter case: AKTIV and
    // STORNIERT.
    PL_T(s.st(), Layout::T1, true);
    const auto screen = s.cs.hs.screen();
    EXPECT_SCREEN_CONTAINS(screen, "AKTIV");
    EXPECT_SCREEN_CONTAINS(screen, "STORNIERT");
    EXPECT_FALSE(screen.contains("BEIDE")) << screen.dump();
    EXPECT_FALSE(screen.contains("MARKIERT")) << screen.dump();
  }
  {
    // A09 matches no line. The message waits for a key the script lacks, so the call throws and
    // the message is read from the last screen.
    PlStation s("{Enter}{Enter}A09{PgDn}");
    filter_fixture(s);
    s.st().areas.close_all();
    EXPECT_THROW(PL_T(s.st(), Layout::T1, true), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(last_screen(s), "Kein Eintrag ! Bitte eine Taste druecken !");
  }
  {
    // The x is a spare key. If anything after the form read a key, keys_left would drop to zero.
    PlStation s("{Esc}x");
    filter_fixture(s);
    s.st().areas.close_all();
    PL_T(s.st(), Layout::T1, true);
    EXPECT_FALSE(s.st().areas.area(1).used());
    EXPECT_EQ(s.cs.hs.backend.keys_left(), 1u);  // no browse after Esc in the form
  }
}

TEST(BrowseTest, EmptyListSaysSo) {
  PlStation s("");
  // No line is added, so the T2 browse finds the list empty.
  s.pl();
  s.st().areas.close_all();
  EXPECT_THROW(PL_T(s.st(), Layout::T2, false), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(last_screen(s), "Liste leer ! Bitte eine Taste druecken !");
}

// The screen rows of three names, top to bottom.
std::vector<int> rows_of(const pelora::testing::ScreenText& screen) {
  // Entries follow the fixed order ZETA, ALPHA, MITTE; a name not found on screen gets -1.
  std::vector<int> rows;
  for (const char* n : {"ZETA", "ALPHA", "MITTE"}) {
    const auto p = screen.find(n);
    rows.push_back(p ? p->row : -1);
  }
  return rows;
}

TEST(BrowseTest, SortMenuOrdersByNameAndEscReturnsToNaturalOrder) {
  // Each run builds a fresh station that appends ZETA, ALPHA, MITTE in that order. It returns the
  // screen as it stood when the keys ran out.
  auto run = [](std::string_view keys) {
    PlStation s(keys);
    for (const char* n : {"ZETA", "ALPHA", "MITTE"}) s.line(n, 1);
    s.st().areas.close_all();
    EXPECT_THROW(PL_T(s.st(), Layout::T1, false), console::ScriptExhausted);
    return s.cs.hs.screen();
  };
  // Item 3 is " Name/Vorname ".
  const auto by_name = run("{F10}{Down}{Down}{Enter}");
  // r[1] is ALPHA, r[2] MITTE and r[0] ZETA, so sorting by name must give rows ALPHA < MITTE <
  // ZETA.
  const std::vector<int> r = rows_of(by_name);
  EXPECT_LT(r[1], r[2]) << by_name.dump();  // ALPHA above MITTE
  EXPECT_LT(r[2], r[0]) << by_name.dump();  // MITTE above ZETA
  // The menu's own title must be gone once an item is chosen.
  EXPECT_FALSE(by_name.contains("SORTIERUNG")) << by_name.dump();

  // Esc in the menu is natural order, not the sort in force before.
  const auto natural = run("{F10}{Down}{Down}{Enter}{F10}{Esc}");
  // Natural order is append order: ZETA (n[0]) above ALPHA (n[1]) above MITTE (n[2]).
  const std::vector<int> n = rows_of(natural);
  EXPECT_LT(n[0], n[1]) << natural.dump();
  EXPECT_LT(n[1], n[2]) << natural.dump();
}

TEST(BrowseTest, KeysReachTheirRowsAndOtherKeysDoNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"{Ctrl+F5}", " LST-PRS :"},  // the price window
      {"{Alt+F6}", "Passagierzahl in der Buchung :1"},
      {"{Ctrl+F6}", "BCH-NR. ......:"},
  };
  // A fresh station for each key, so one window leaves nothing behind for the next case.
  for (const auto& [keys, shows] : cases) {
    PlStation s(keys);
    s.line("EINER", 1);
    s.st().areas.close_all();
    EXPECT_THROW(PL_T(s.st(), Layout::T3, false), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(last_screen(s), shows);
  }
  {
    // Once its message is closed the grid waits: an idle call does not
    // run the last key again.
    PlStation s("{Alt+F6}x");
    s.line("EINER", 1);
    s.st().areas.close_all();
    EXPECT_THROW(PL_T(s.st(), Layout::T1, false), console::ScriptExhausted);
    // If an idle pass replayed Alt+F6 after the x closed its message, "Passagierzahl" would be on
    // the last screen again.
    EXPECT_FALSE(last_screen(s).contains("Passagierzahl")) << last_screen(s).dump();
  }
  {
    // F8 starts the search dialog.
    PlStation f8("{F8}");
    f8.line("EINER", 1);
    f8.st().areas.close_all();
    EXPECT_THROW(PL_T(f8.st(), Layout::T3, false), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(last_screen(f8), "TICKET-NR. ..:");
  }
  // Neither a nor F12 has a row of its own; no text containing "verfuegbar" may appear afterwards.
  PlStation s("a{F12}");
  s.line("EINER", 1);
  s.st().areas.close_all();
  EXPECT_THROW(PL_T(s.st(), Layout::T1, false), console::ScriptExhausted);
  EXPECT_FALSE(last_screen(s).contains("verfuegbar"));
}

TEST(PlMenuTest, ItemsWithTheirHelpAndWhereTheyLead) {
  {
    PlStation s("");
    // With an empty script the menu's first key wait throws, leaving the item bar and the first
    // item's help on screen.
    EXPECT_THROW(PL(s.st()), console::ScriptExhausted);
    const auto screen = last_screen(s);
    // The item order here is what the Right counts in the cases below index into.
    EXPECT_EQ(screen.text_at(3, 2, 75),
              "Suchen/Aendern Loeschen Paslst(H/R) Rechnung Abrechnung Flugaend. Statistik")
        << screen.dump();
    EXPECT_SCREEN_CONTAINS(screen, "Buchungen suchen und aendern");
  }
  {
    // The layout choice.
    PlStation s("{Enter}");
    EXPECT_THROW(PL(s.st()), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(last_screen(s), "Liste 3 [Erweitert] (Camping / Zwischenfluege)");
    EXPECT_SCREEN_CONTAINS(last_screen(s), "Filter  [Standard]");
  }
  {
    // Abrechnung opens the settlement menu.
    PlStation s("{Right}{Right}{Right}{Right}{Enter}");
    EXPECT_THROW(PL(s.st()), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(last_screen(s), "Agentur-Abrechnung");
  }
  {
    // Without the cancel permission "Loeschen" does nothing; the menu stays.
    PlStation s("{Right}{Enter}");
    s.st().g.B(6) = false;
    EXPECT_THROW(PL(s.st()), console::ScriptExhausted);
    EXPECT_FALSE(last_screen(s).contains("Bestaetigung")) << last_screen(s).dump();
  }
  {
    // Esc leaves with every table closed.
    PlStation s("{Esc}");
    s.line("EINER", 1);
    // Esc is the only key, so PL returns normally instead of throwing.
    PL(s.st());
    EXPECT_FALSE(s.st().areas.area(1).used());
  }
}

TEST(PlMenuTest, DirectStandardListSkipsTheLayoutChoice) {
  PlStation s("{Enter}");
  s.line("EINER", 1);
  // With kDirectStandardList on, the same single Enter that showed the layout choice above goes
  // straight to the list.
  s.st().settings.put(kDirectStandardList, true);
  EXPECT_THROW(PL(s.st()), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(last_screen(s), "EINER");
  EXPECT_FALSE(last_screen(s).contains("Liste 3")) << last_screen(s).dump();
}

}  // namespace
}  // namespace pelora::passengerlist
