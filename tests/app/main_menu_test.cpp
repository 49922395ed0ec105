#include "app/main_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/assembly.h"
#include "app_fixture.h"
#include "bookings/bookings.h"
#include "core/globals.h"
#include "core/tables.h"
#include "office/settings_menu.h"
#include "core/startup.h"
#include "core/toolkit.h"
#include "office/session.h"
#include "platform/console/keys.h"
#include "platform/db/dbf_file.h"
#include "platform/text/strings.h"

namespace pelora::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- The main bar ------------------------------------------------------------------

TEST_F(MenuTest, StartAsksTheOptionQuestionOnceThenHighlightsPaslist) {
  {
    auto cs = station("");
    const ScreenText s = run_until_keys_run_out(*cs, recorder());
    EXPECT_SCREEN_CONTAINS(s, "Buchungen mit Option listen (J/N) ?");
    EXPECT_EQ(s.line(0).substr(0, 3), "╔");  // main frame
  }
  {
    auto cs = station(kAnswerOption);
    const ScreenText s = run_until_keys_run_out(*cs, recorder());
    EXPECT_SCREEN_LACKS(s, "Buchungen mit Option");
    EXPECT_THAT(call_names(), IsEmpty());
    // PASLIST highlighted, its message centred on row 23.
    EXPECT_NE(s.attr(1, 37), s.attr(1, 1));
    EXPECT_EQ(s.attr(1, 1), s.attr(1, 10));
    const std::string msg = "Passagierlisten, Rechnungen, Abrechnungen etc.";
    EXPECT_EQ(s.text_at(23, (80 - static_cast<int>(msg.size())) / 2, static_cast<int>(msg.size())), msg);
    // Status line.
    EXPECT_EQ(s.text_at(24, 1, 4), "ANNA");
    EXPECT_EQ(s.text_at(24, 75, 4), "2026");
  }
  calls_.clear();
  {
    auto cs = station("J{Enter}" + std::string(kLeave));
    run(*cs, recorder());
    EXPECT_THAT(call_names(), ElementsAre("P_OPTION"));
  }
}

TEST_F(MenuTest, MainBarEntriesStandAtTheirColumnsWithTheirMessages) {
  struct Entry {
    int col;
    std::string text, message;
  };
  // 15.01.2026, the virtual clock's day, is a Thursday.
  const std::vector<Entry> bar = {
      {1, "KONTAKTE", "Adressen von Agenturen, Veranstalter, Kunden etc."},
      {10, "KONTINGENTE", "Flugdaten und Platzangebot der Fluege"},
      {22, "PREISE", "Flug- und Hotelpreise"},
      {29, "BUCHUNG", "Buchungen fuer Charter- und Pauschal-Fluege"},
      {37, "PASLIST", "Passagierlisten, Rechnungen, Abrechnungen etc."},
      {45, "BCHHALT.", "Buchaltung (Kassen)"},
      {54, "EXTRAS", "Texteditor, Benutzercode, Einstellungen, Reorganisation der Daten etc."},
      {61, "ENDE", "Programm-Ausgang"},
      {66, "*", "Speicherplatz, OS Version"},
      {67, " ", "Buchungen mit Option"},
      {68, "15.01.26 Do", "Kalender und Uhr"},
  };
  for (std::size_t i = 0; i < bar.size(); ++i) {
    SCOPED_TRACE(bar[i].text);
    auto cs = station(std::string(kAnswerOption) + "{Home}" + repeat("{Right}", static_cast<int>(i)));
    const ScreenText s = run_until_keys_run_out(*cs, recorder());
    const int len = static_cast<int>(bar[i].text.size());
    EXPECT_EQ(s.text_at(1, bar[i].col, len), bar[i].text);
    EXPECT_NE(s.attr(1, bar[i].col), s.attr(1, i == 0 ? 10 : 1)) << "highlighted";
    const int mlen = static_cast<int>(bar[i].message.size());
    EXPECT_EQ(s.text_at(23, (80 - mlen) / 2, mlen), bar[i].message);
  }
}

TEST_F(MenuTest, DateItemHasTheTwoLettersOfTheDayName) {
  EXPECT_EQ(date_item_text(*text::Date::from_ymd(2026, 12, 13)), "13.12.26 So");
  EXPECT_EQ(date_item_text(*text::Date::from_ymd(2026, 12, 14)), "14.12.26 Mo");
}

TEST_F(MenuTest, EscMovesToEndeAndEnterOnEndeLeaves) {
  auto cs = station(std::string(kAnswerOption) + "{Esc}");
  const ScreenText s = run_until_keys_run_out(*cs, recorder());
  EXPECT_NE(s.attr(1, 61), s.attr(1, 1));
  EXPECT_SCREEN_CONTAINS(s, "Programm-Ausgang");

  auto cs2 = station(std::string(kAnswerOption) + kLeave);
  run(*cs2, recorder());
  EXPECT_THAT(call_names(), IsEmpty());
}

TEST_F(MenuTest, EntriesOfTheMainBarRunAtOnce) {
  const std::vector<std::pair<int, std::string>> cases = {
      {5, "PL"}, {6, "BH"}, {9, "INFO"}, {11, "KALENDER"}};
  for (const auto& [entry, name] : cases) {
    SCOPED_TRACE(name);
    calls_.clear();
    auto cs = station(std::string(kAnswerOption) + choose_main(entry) + std::string(kLeave));
    run(*cs, recorder());
    EXPECT_THAT(call_names(), ElementsAre(name));
  }
  // The " " entry asks the option question again, then PASLIST is next.
  calls_.clear();
  auto cs = station(std::string(kAnswerOption) + choose_main(10) + "J{Enter}{Enter}" + std::string(kLeave));
  run(*cs, recorder());
  EXPECT_THAT(call_names(), ElementsAre("P_OPTION", "PL"));
}

TEST_F(MenuTest, EveryPassClosesTheTablesAndSharesTheOpenMode) {
  std::vector<std::string> seen;
  auto leave_mess = [](core::Station& st, const EntryArgs&) {
    st.areas.set_default_mode(db::OpenMode::Exclusive);
    ASSERT_TRUE(st.use(3, "T", db::OpenMode::Shared));
    st.areas.select(3);
  };
  auto look = [&seen](core::Station& st, const EntryArgs&) {
    seen.push_back(std::to_string(st.areas.selected()) + (st.areas.area(3).used() ? " open" : " closed") +
                   (st.areas.default_mode() == db::OpenMode::Shared ? " shared" : " exclusive"));
  };
  auto cs = station(std::string(kAnswerOption) + choose_main(5) + choose_main(6) + choose_main(1) +
                    choose_sub(2) + "{Left}{Enter}{Esc}" + std::string(kLeave));
  db::DbfFile::create(cs->st.data_dir() / "T.DBF", {{"NAME", db::FieldType::Character, 10, 0}});
  run(*cs, recorder({{"PL", leave_mess}, {"BH", look}, {"VER", leave_mess}, {"AGT", look}}));
  EXPECT_THAT(call_names(), ElementsAre("PL", "BH", "VER", "AGT"));
  // Between two calls of one sub-menu too, every entry starts on area 1
  // with nothing open.
  EXPECT_THAT(seen, ElementsAre("1 closed shared", "1 closed exclusive"));
}

// ---- Sub-menus per variant ---------------------------------------------------------

// What an item does in variants "A", "V1", "V2", "V3": the entry it calls,
// or "!" and the message it shows instead.
struct SubCase {
  int main, sub, col;
  std::string text;
  std::string does[4];
};

const std::string kNotV1V2 = "!Nur in Veranstalter-Version (V1/V2) verfuegbar !";
const std::string kNotV1V2Htl = "!Nur in Veranstalter-Version (V1/V2+HTL) verfuegbar !";
const std::string kNotA = "!Nur in Vermittler/Veranstalter-Version (V1/V2/V3+HTL) verfuegbar !";

const std::vector<SubCase> kSubCases = {
    // KONTAKTE: one blank between the items.
    {1, 1, 2, "Agenturen", {"AGT_E", "AGT", "AGT", "AGT"}},
    {1, 2, 12, "Veranstalter", {"VER", "VER", "VER", "VER"}},
    {1, 3, 25, "Flugges.", {"FLGGES", "FLGGES", "FLGGES", "FLGGES"}},
    {1, 4, 34, "Hotels", {"HTL", "HTL", "HTL", "HTL"}},
    {1, 5, 41, "Kunden", {"KND", "KND", "KND", "KND"}},
    {1, 6, 48, "Privat", {"ADR", "ADR", "ADR", "ADR"}},
    {1, 7, 55, "Flughaefen", {"FLGHAFEN", "FLGHAFEN", "FLGHAFEN", "FLGHAFEN"}},
    {1, 8, 66, "Agt.(Inc.)", {kNotA, "AGT_I", "AGT_I", "AGT_I"}},
    // KONTINGENTE: two blanks.
    {2, 1, 2, "Fluege (Gesamt)", {"FLGKONTG", "FLGKONTG", "FLGKONTG", "FLGKONTG"}},
    {2, 2, 19, "Fluege (Einzeln)", {"FLGKONT", "FLGKONT", "FLGKONT", "FLGKONT"}},
    {2, 3, 37, "AGT-Kont.", {kNotV1V2, "FLGKONTA", "FLGKONTA", kNotV1V2}},
    {2, 4, 48, "Hotel-Kontingente/Preise", {kNotV1V2Htl, "HTL_KP", "HTL_KP", kNotV1V2Htl}},
    // PREISE
    {3, 1, 2, "Flugpreise", {"FLGPRS", "FLGPRS", "FLGPRS", "FLGPRS"}},
    {3, 2, 14, "Flugtaxe", {"FLGTAX", "FLGTAX", "FLGTAX", "FLGTAX"}},
    {3, 3, 24, "Flugzuschlaege", {"FLGZUS", "FLGZUS", "FLGZUS", "FLGZUS"}},
    {3, 4, 40, "Hotel-Kontingente/Preise", {kNotV1V2Htl, "HTL_KP", "HTL_KP", kNotV1V2Htl}},
    // EXTRAS ("Fussnoten" asks first; "Archiv" with P_B20 here).
    {7, 1, 2, "Text", {"TXT", "TXT", "TXT", "TXT"}},
    {7, 3, 19, "Benutzer", {"BC", "BC", "BC", "BC"}},
    {7, 4, 29, "Einstellung", {"EINSTELL", "EINSTELL", "EINSTELL", "EINSTELL"}},
    {7, 5, 42, "Reorg.", {"REORG", "REORG", "REORG", "REORG"}},
    {7, 6, 50, "Loeschliste", {"STOR_LST", "STOR_LST", "STOR_LST", "STOR_LST"}},
    {7, 7, 63, "Archiv", {"ARCHIV", "ARCHIV", "ARCHIV", "ARCHIV"}},
};

TEST_F(MenuTest, EverySubMenuItemPerVariant) {
  for (int v = 0; v < 4; ++v) {
    for (const SubCase& c : kSubCases) {
      const std::string& does = c.does[v];
      SCOPED_TRACE(std::string(kVariants[v]) + " " + c.text + " -> " + does);
      calls_.clear();
      const std::string to_item = std::string(kAnswerOption) + choose_main(c.main) + choose_sub(c.sub);
      if (does[0] == '!') {
        // The message, then the same sub-menu again.
        auto cs = station(to_item, kVariants[v]);
        const ScreenText s = run_until_keys_run_out(*cs, recorder());
        EXPECT_SCREEN_CONTAINS(s, does.substr(1));
        EXPECT_EQ(s.text_at(3, c.col, static_cast<int>(c.text.size())), c.text);
        calls_.clear();
        auto cs2 = station(to_item + "{Enter}{Home}{Enter}{Esc}" + std::string(kLeave), kVariants[v]);
        run(*cs2, recorder());
        const SubCase& first = *std::find_if(kSubCases.begin(), kSubCases.end(),
                                             [&c](const SubCase& o) { return o.main == c.main && o.sub == 1; });
        EXPECT_THAT(call_names(), ElementsAre(first.does[v]));
        continue;
      }
      auto cs = station(to_item + "{Esc}" + std::string(kLeave), kVariants[v]);
      cs->st.g.P_B20 = true;
      run(*cs, recorder());
      ASSERT_THAT(call_names(), ElementsAre(does));
      const ScreenText& s = calls_[0].screen;
      if (c.text == "Text") {
        // The text editor gets the whole work area and the sub-menu row.
        EXPECT_EQ(s.text_at(3, 1, 78), std::string(78, ' '));
        continue;
      }
      // The item stands at its column on row 3, highlighted while it runs.
      EXPECT_EQ(s.text_at(3, c.col, static_cast<int>(c.text.size())), c.text);
      EXPECT_NE(s.attr(3, c.col), s.attr(3, c.sub == 1 ? c.col + 30 : 2));
    }
  }
}

TEST_F(MenuTest, SubMenuKeepsItsPositionWhileItRepeatsAndStartsOnItsFirstItemAgain) {
  // KONTAKTE: Kunden, Enter again (still Kunden), Esc; KONTAKTE again: Enter
  // is "Agenturen".
  auto cs = station(std::string(kAnswerOption) + choose_main(1) + choose_sub(5) + "{Enter}{Esc}" +
                    choose_main(1) + "{Enter}{Esc}" + std::string(kLeave));
  run(*cs, recorder());
  EXPECT_THAT(call_names(), ElementsAre("KND", "KND", "AGT"));
}

TEST_F(MenuTest, ArchivWithoutPermissionDoesNothingAndStaysInExtras) {
  auto cs = station(std::string(kAnswerOption) + choose_main(7) + choose_sub(7) + "{Left}{Enter}{Esc}" +
                    std::string(kLeave));
  cs->st.g.P_B20 = false;
  run(*cs, recorder());
  EXPECT_THAT(call_names(), ElementsAre("STOR_LST"));
}

TEST_F(MenuTest, FootnoteQuestionChoosesTheText) {
  {
    auto cs = station(std::string(kAnswerOption) + choose_main(7) + choose_sub(2));
    const ScreenText s = run_until_keys_run_out(*cs, recorder());
    EXPECT_SCREEN_CONTAINS(s, "(F)ussnoten / (R)eisebedingungen / (B)ankverbindungen ?:");
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"F{Enter}", {"FUSSNOTE"}}, {"r{Enter}", {"RECH_FN"}}, {"B{Enter}", {"BANK_FN"}},
      {"X{Enter}", {}},           {"{Esc}", {}},
  };
  for (const auto& [answer, expected] : cases) {
    SCOPED_TRACE(answer);
    calls_.clear();
    auto cs = station(std::string(kAnswerOption) + choose_main(7) + choose_sub(2) + answer + "{Esc}" +
                      std::string(kLeave));
    run(*cs, recorder());
    EXPECT_EQ(call_names(), expected);
  }
}

// ---- The booking menu ----------------------------------------------------------------

TEST_F(MenuTest, BookingMenuBoxWithItsGroups) {
  for (bool exchange : {false, true}) {
    SCOPED_TRACE(exchange);
    auto cs = station(std::string(kAnswerOption) + choose_main(4));
    cs->st.settings.put(kBookingPackageExchange, exchange);
    const ScreenText s = run_until_keys_run_out(*cs, recorder());
    const std::string dashes(29, '-');
    const std::vector<std::string> rows = {
        "Buchung [Camping]", "Buchung [Camping Erweitert]", dashes, "Buchung [Pauschal]",
        "Buchung [Pauschal Erweitert]", dashes, "Buchung [Hotel]", dashes, "Buchung [Bahn]", dashes,
        "Buchung [ONLINE]", dashes, "Buchung [AMS]"};
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(s.text_at(6 + static_cast<int>(i), 30, 29), text::padr(rows[i], 29)) << "row " << 6 + i;
    EXPECT_EQ(s.text_at(5, 29, 1), "┌");
    EXPECT_EQ(s.text_at(exchange ? 21 : 19, 59, 1), "┘");
    if (exchange) {
      EXPECT_EQ(s.text_at(19, 30, 29), dashes);
      EXPECT_EQ(s.text_at(20, 30, 29), text::padr("Buchungen [Senden/Empfangen]", 29));
    }
    EXPECT_NE(s.attr(6, 30), s.attr(7, 30));  // the first item highlighted
  }
}

TEST_F(MenuTest, BookingMenuItemsCallTheBookingEntries) {
  const std::vector<std::string> expected = {"BCH(C,S)", "BCH(C,E)", "BCH(P,S)", "BCH(P,E)", "BCH(H,H)",
                                             "BCH(B,S)", "",         "BCH_AMS",  "BCH_SE"};
  for (int item = 1; item <= 9; ++item) {
    if (item == 7) continue;  // the directory switch, below
    SCOPED_TRACE(item);
    calls_.clear();
    auto cs = station(std::string(kAnswerOption) + choose_main(4) + repeat("{Down}", item - 1) + "{Enter}" +
                      std::string(kLeave));
    cs->st.settings.put(kBookingPackageExchange, item == 9);
    run(*cs, recorder());
    EXPECT_THAT(call_names(), ElementsAre(expected[static_cast<std::size_t>(item - 1)]));
  }
  // Esc in the booking menu goes back to the main bar.
  calls_.clear();
  auto cs = station(std::string(kAnswerOption) + choose_main(4) + "{Esc}" + std::string(kLeave));
  run(*cs, recorder());
  EXPECT_THAT(call_names(), IsEmpty());
}

TEST_F(MenuTest, BookingWithAnOutdatedYearWarnsFirst) {
  {
    auto cs = station(std::string(kAnswerOption) + choose_main(4));
    cs->st.g.P_JAHR = "2025";
    const ScreenText s = run_until_keys_run_out(*cs, recorder());
    EXPECT_SCREEN_CONTAINS(s, "Vorsicht !  Die Passagierliste ist nicht aktuell !");
  }
  // Closed with Esc: back to the main bar, no booking menu.
  {
    auto cs = station(std::string(kAnswerOption) + choose_main(4) + "{Esc}");
    cs->st.g.P_JAHR = "2025";
    const ScreenText s = run_until_keys_run_out(*cs, recorder());
    EXPECT_SCREEN_LACKS(s, "Buchung [Camping]");
    EXPECT_SCREEN_LACKS(s, "Vorsicht");
  }
  // Closed with another key: the booking menu.
  auto cs = station(std::string(kAnswerOption) + choose_main(4) + "x{Enter}" + std::string(kLeave));
  cs->st.g.P_JAHR = "2025";
  run(*cs, recorder());
  EXPECT_THAT(call_names(), ElementsAre("BCH(C,S)"));
}

TEST_F(MenuTest, BookingMenuCompanySettings) {
  {
    auto cs = station(std::string(kAnswerOption) + choose_main(4) + "{Enter}" + std::string(kLeave));
    cs->st.settings.put(kBookingMenuStartsOnImport, true);
    run(*cs, recorder());
    EXPECT_THAT(call_names(), ElementsAre("BCH_AMS"));
  }
  calls_.clear();
  auto cs = station(std::string(kAnswerOption) + choose_main(4) + std::string(kLeave));
  cs->st.settings.put(kDirectCampingBooking, true);
  run(*cs, recorder());
  ASSERT_THAT(call_names(), ElementsAre("BCH(C,S)"));
  EXPECT_FALSE(calls_[0].screen.contains("Buchung [Camping]"));
}

// ---- The program's table ------------------------------------------------------------

TEST_F(MenuTest, EveryItemOfTheProgramTableReturnsToItsMenu) {
  // Every entry not built yet shows its message and comes back; the walk
  // ends on "ENDE" with every key used. The station has no tables, so the
  // built agency and operator screens show the open-error message instead.
  const std::string ok = "{Enter}";  // closes the message
  std::string script(kAnswerOption);
  script += choose_main(1);
  for (int i = 1; i <= 8; ++i) script += (i == 1 ? "" : "{Right}") + std::string("{Enter}") + ok;
  // KONTINGENTE: "Fluege (Einzeln)" shows its menu first (Esc leaves it).
  script += "{Esc}" + choose_main(2);
  for (int i = 1; i <= 4; ++i)
    script += (i == 1 ? "" : "{Right}") + std::string("{Enter}") + (i == 2 ? "{Esc}" : ok);
  // PREISE: the fare, tax and surcharge screens are built (Esc leaves their
  // menu); the hotel prices show the message.
  script += "{Esc}" + choose_main(3);
  for (int i = 1; i <= 3; ++i) script += (i == 1 ? "" : "{Right}") + std::string("{Enter}{Esc}");
  script += "{Right}{Enter}" + ok;
  // EXTRAS: Text, Fussnoten "F", Benutzer, Einstellung, Reorg. (its menu is
  // left with Esc), Loeschliste, Archiv (no P_B20).
  script += "{Esc}" + choose_main(7) + "{Enter}" + ok + "{Right}{Enter}F{Enter}" + ok;
  for (int i = 3; i <= 6; ++i) script += "{Right}{Enter}" + (i == 5 ? std::string("{Esc}") : ok);
  script += "{Right}{Enter}{Esc}";
  for (int item = 1; item <= 8; ++item) {
    if (item == 7) continue;
    script += choose_main(4) + repeat("{Down}", item - 1) + "{Enter}" + ok;
  }
  // PASLIST is built: its menu is left with Esc.
  script += choose_main(5) + "{Esc}";
  // BCHHALT. shows its message; "*" (system information) closes on any
  // key, the calendar of the date item on Esc.
  for (int e : {6, 9}) script += choose_main(e) + ok;
  script += choose_main(11) + "{Esc}";
  script += choose_main(10) + "J{Enter}" + ok;
  script += kLeave;
  auto cs = station(script, "V1");
  run(*cs, std::make_shared<Entries>(standard_entries()));

  // KONTAKTE / Flugges. is built: without tables it says its table is missing.
  auto shown = station(std::string(kAnswerOption) + choose_main(1) + choose_sub(3));
  const ScreenText s = run_until_keys_run_out(*shown, std::make_shared<Entries>(standard_entries()));
  EXPECT_SCREEN_CONTAINS(s, "Datei FLGGES.DBF fehlt !");
}

TEST(ProgramTest, LoginRunsTheMainMenuAndEndeGoesBackToTheLogin) {
  CoreStation office;
  core::testing::install_sample(office.st);
  // Log in, say "N" to the option question, open KONTAKTE / Agenturen and
  // leave its side menu, leave with ENDE, end at the login prompt.
  CoreStation cs(office, "geheim1{Enter}{Enter}{Home}{Enter}{Enter}{Esc}{Esc}{Esc}{Enter}{Esc}x");
  assemble(cs.st);
  EXPECT_EQ(office::PELORA(cs.st), 0);
  EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
}

// A station of the first user was stopped right after the lines of its
// booking reached the list, before the invoice record: the next login of
// any station writes it.
TEST(ProgramTest, LoginFinishesTheCommitAStoppedStationLeft) {
  CoreStation office;
  core::testing::install_sample(office.st);
  const auto invoices = [&] {
    core::testing::OtherStation o(office.st.data_dir());
    EXPECT_TRUE(o.areas.use(1, "RECH2026", db::OpenMode::Shared));
    return o.areas.area(1).lastrec();
  };
  {
    CoreStation stopped(office, "");
    core::Globals& g = stopped.st.g;
    g.P_JAHR = "2026";
    g.P_BC_NR = 1;
    core::set_year_names(g);
    core::set_user_names(g);
    ASSERT_NE(core::open_table(stopped.st, {"PL_"}), nullptr);
    db::WorkArea* work = bookings::open_work_table(stopped.st, bookings::WorkTableStart::Fresh);
    ASSERT_NE(work, nullptr);
    ASSERT_TRUE(work->append_blank());
    work->set_text("NAME", "MEIER");
    work->set_text("BCH_ART", "C");
    work->set_num("LST_PRS", 300);
    work->commit();
    const bookings::CommitResult r =
        bookings::commit_work_table(stopped.st.areas.area(1), *work, db::WaitPolicy::once());
    ASSERT_EQ(r.status, bookings::CommitStatus::Stored);
  }
  ASSERT_EQ(invoices(), 0u);
  // Log in as another station, "N" to the option question, ENDE, Esc at
  // the prompt and a key for the backup reminder.
  CoreStation cs(office, "geheim1{Enter}{Enter}{Esc}{Enter}{Esc}x");
  assemble(cs.st);
  EXPECT_EQ(office::PELORA(cs.st), 0);
  EXPECT_EQ(invoices(), 1u);
}

TEST(ProgramTest, AfterEndeNoHotKeyRunsAndEveryKeyBelongsToTheCodeOrEndsThePause) {
  CoreStation office;
  core::testing::install_sample(office.st);
  // Log in, "N" to the option question, ENDE; then the keys at the prompt.
  const std::string logout = "geheim1{Enter}{Enter}{Esc}{Enter}";
  // F12 (no hot key of the program) takes a look at the screen.
  const auto at_prompt = [&](const std::string& keys) {
    CoreStation cs(office, logout + keys + "{F12}");
    assemble(cs.st);
    std::optional<ScreenText> seen;
    cs.hs.console.bind_hot_key(console::key::kF12, [&] { seen = cs.hs.screen(); });
    EXPECT_THROW(office::PELORA(cs.st), console::ScriptExhausted);
    EXPECT_TRUE(seen);
    return seen.value_or(cs.hs.screen());
  };
  const ScreenText typed = at_prompt("{F1}{F3}{Alt+F10}");
  EXPECT_EQ(typed.text_at(23, 4, 24), "Benutzer-Code ? ¦¦¦.....") << typed.dump();
  // No window (help text, look-up message, year box) and no name of the
  // user who left on the status line.
  EXPECT_EQ(typed.trimmed(24), "╚" + repeat("═", 78) + "╝") << typed.dump();
  EXPECT_FALSE(typed.contains("verfuegbar")) << typed.dump();
  EXPECT_FALSE(typed.contains("PASSAGIERLISTE")) << typed.dump();

  // In the pause F3 ends the pause; the prompt begins again, empty.
  const ScreenText woken = at_prompt("{Timeout}{F3}");
  EXPECT_EQ(woken.text_at(23, 4, 24), "Benutzer-Code ? ........") << woken.dump();
  EXPECT_FALSE(woken.contains("P A U S E")) << woken.dump();
  EXPECT_FALSE(woken.contains("verfuegbar")) << woken.dump();
}

TEST(ProgramTest, TheYearQuestionOpensTheSettingsInTheStillFrame) {
  CoreStation cs("");
  core::testing::install_sample(cs.st);
  assemble(cs.st);
  cs.st.g.P_BC_NR = 1;
  cs.st.g.P_BENUTZER = "ANNA";
  cs.st.g.P_JAHR = "2025";
  ASSERT_TRUE(cs.st.hooks.settings_menu);
  EXPECT_THROW(cs.st.hooks.settings_menu(cs.st), console::ScriptExhausted);
  EXPECT_EQ(cs.hs.screen().text_at(1, 1, 75),
            "KONTAKTE KONTINGENTE PREISE BUCHUNG PASLIST BCHHALT. EXTRAS ENDE * 15.01.26");
  EXPECT_EQ(cs.hs.screen().text_at(3, 3, 67),
            "Text  Fussnoten  Benutzer  Einstellung  Reorg.  Loeschliste  Archiv");
  for (int row = 6; row <= 11; ++row) {
    const std::string_view item = office::settings_text::kMenu[row - 6];
    EXPECT_EQ(cs.hs.screen().text_at(row, 30, static_cast<int>(item.size())), item) << row;
  }
  EXPECT_EQ(cs.hs.screen().text_at(8, 45, 1), "►");
}

TEST(EntriesTest, UnknownNamesAreRefusedAndBuiltRoutinesAreMarked) {
  Entries e;
  EXPECT_THROW(e.set("NO_SUCH", not_available), std::invalid_argument);
  EXPECT_FALSE(e.available("VER"));
  const Entries program = standard_entries();
  for (std::string_view name : {"DOSPRNX", "PL_X", "HILFE", "BC", "AGT", "AGT_E", "VER", "AGTX", "VERX",
                                "FLGGES", "FLGHAFEN", "TXT", "FUSSNOTE", "RECH_FN", "BANK_FN", "P_OPTION"})
    EXPECT_TRUE(program.available(name)) << name;
}

}  // namespace
}  // namespace pelora::app::testing
