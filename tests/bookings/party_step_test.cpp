// The operator and agency steps of booking entry driven by keys: the three
// ways to find a record, blocked records, new records with their drawn
// codes (also two stations at once), the contact window, and the credit
// check with worked numbers.

#include "bookings/party_step.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../masterdata/masterdata_fixture.h"
#include "booking_fixture.h"
#include "core/catalogue.h"
#include "core/tables.h"
#include "platform/console/headless_backend.h"
#include "platform/console/keys.h"
#include "platform/db/dbf_file.h"
#include "platform/sys/clock.h"
#include "support/processes.h"

namespace pelora::bookings {
namespace {

using masterdata::testing::add_records;
using masterdata::testing::Fields;
using masterdata::testing::rows_of;

constexpr int kPartyRow = 4;

// Operators 010 SONNE (blocked 020 between them in record order) and
// agencies 001 own agency, 005 MEER with a limit, 007 blocked.
std::unique_ptr<core::testing::CoreStation> party_station(std::string_view script) {
  auto cs = masterdata::testing::station(script);
  add_records(cs->st, "VER",
              {{{"VER_CODE", "030"}, {"VERANST", "SONNENTOURS"}, {"VER_PROV", "10"}, {"STRASSE", "Weg 3"}},
               {{"VER_CODE", "020"}, {"VERANST", "SONNENBLOCK"}, {"VER_PROV", "8"}, {"VER_BEM", "J"}},
               {{"VER_CODE", "010"}, {"VERANST", "ALPENSONNE"}, {"VER_PROV", "12.5"}}});
  add_records(cs->st, "AGT",
              {{{"AGT_CODE", "001"}, {"AGENTUR", "EIGENES BUERO"}, {"AGT_PROV", "0"}},
               {{"AGT_CODE", "005"}, {"AGENTUR", "MEERBLICK"}, {"AGT_PROV", "9"}, {"AGT_LIM", "1000"},
                {"AGT_MW", "J"}},
               {{"AGT_CODE", "007"}, {"AGENTUR", "GESPERRT"}, {"AGT_BEM", "J"}}});
  EXPECT_TRUE(core::open_tables(cs->st, {{"VER"}, {"AGT"}}));
  return cs;
}

using testing::Shot;

struct Outcome {
  bool ended = true;  // false: the step waited for more keys
  PartyVars x;
};

using Step = void (*)(core::Station&, int, PartyVars&, const PartySettings&);

Outcome run(Step step, core::Station& st, const PartySettings& s) {
  Outcome o;
  try {
    step(st, kPartyRow, o.x, s);
  } catch (const console::ScriptExhausted&) {
    o.ended = false;
  }
  return o;
}
Outcome run_ver(core::Station& st, const PartySettings& s = {}) { return run(BCH_VER, st, s); }
Outcome run_agt(core::Station& st, const PartySettings& s = {}) { return run(BCH_AGT, st, s); }

TEST(OperatorStep, FindsByCodeByNameFragmentAndThroughThePicker) {
  struct Case {
    const char* keys;
    const char* code;
    double prov;
  } cases[] = {
      // Code, commission kept / typed over.
      {"010{Enter}{Enter}", "010", 12.5},
      {"10{Enter}", "", 0},  // sought as typed, padded: "10 " is no code
      {"030{Enter}07.50{Enter}", "030", 7.5},
      // The first name holding the fragment in record order: SONNENTOURS
      // stands before ALPENSONNE although it sorts after it.
      {"{Enter}SONNE{Enter}{Enter}", "030", 10},
      {"{Enter}ALPEN{Enter}{Enter}", "010", 12.5},
      // Neither: the picker, in code order; Enter on 010.
      {"{Enter}{Enter}{Enter}{Enter}", "010", 12.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto cs = party_station(c.keys);
    const Outcome o = run_ver(cs->st);
    if (*c.code == 0) {
      // Not found: the question for a new operator waits.
      EXPECT_FALSE(o.ended);
      EXPECT_SCREEN_CONTAINS(cs->hs, "Veranstalter nicht gefunden !  Neuer Veranstalter (J/N) ?");
      continue;
    }
    ASSERT_TRUE(o.ended);
    EXPECT_TRUE(o.x.X_VER_WAHL);
    EXPECT_EQ(o.x.X_VER_CODE, c.code);
    EXPECT_DOUBLE_EQ(o.x.X_VER_PROV, c.prov);
    EXPECT_EQ(cs->hs.screen().text_at(kPartyRow, 13, 3), c.code);
  }
}

TEST(OperatorStep, BlockedEscapedAndCancelledAreNotChosen) {
  {
    // A blocked operator by code: silently back at the code prompt.
    auto cs = party_station("020{Enter}");
    const Outcome o = run_ver(cs->st);
    EXPECT_FALSE(o.ended);
    EXPECT_FALSE(o.x.X_VER_WAHL);
    EXPECT_SCREEN_CONTAINS(cs->hs, "Veranstalter-Code eingeben !");
  }
  {
    // Enter on the blocked operator in the picker (code order: 010, 020).
    auto cs = party_station("{Enter}{Enter}{Down}{Enter}");
    const Outcome o = run_ver(cs->st);
    EXPECT_TRUE(o.ended);
    EXPECT_FALSE(o.x.X_VER_WAHL);
  }
  {
    // Esc in the picker.
    auto cs = party_station("{Enter}{Enter}{Esc}");
    const Outcome o = run_ver(cs->st);
    EXPECT_TRUE(o.ended);
    EXPECT_FALSE(o.x.X_VER_WAHL);
  }
  {
    auto cs = party_station("{Esc}");
    EXPECT_FALSE(run_ver(cs->st).ended);
    EXPECT_SCREEN_CONTAINS(cs->hs, "Ohne Veranstalter-Eingabe ist keine Buchung moeglich !");
  }
  {
    auto cs = party_station("007{Enter}");
    const Outcome o = run_agt(cs->st);
    EXPECT_FALSE(o.ended);
    EXPECT_FALSE(o.x.X_AGT_WAHL);
    EXPECT_SCREEN_CONTAINS(cs->hs, "Agentur-Code eingeben !");
  }
}

TEST(AgencyStep, TakesLimitAndVatFlag) {
  auto cs = party_station("001{Enter}{Enter}");
  const Outcome o = run_agt(cs->st);
  ASSERT_TRUE(o.ended);
  EXPECT_TRUE(o.x.X_AGT_WAHL);
  EXPECT_EQ(o.x.X_AGENTUR, "EIGENES BUERO           ");
  EXPECT_EQ(o.x.X_AGT_MW, "N");  // empty flag
  EXPECT_DOUBLE_EQ(o.x.X_AGT_LIM, 0);
}

TEST(NewParty, OperatorAndAgencyGetTheNextCodeAgencyOnlyWithItsRight) {
  {
    auto cs = party_station("999{Enter}J{Enter}NORDLICHT{Enter}11{Enter}");
    const Outcome o = run_ver(cs->st);
    ASSERT_TRUE(o.ended);
    EXPECT_TRUE(o.x.X_VER_WAHL);
    EXPECT_EQ(o.x.X_VER_CODE, "031");
    EXPECT_DOUBLE_EQ(o.x.X_VER_PROV, 11);
    EXPECT_EQ(rows_of(cs->st, "VER", {"VER_CODE", "VERANST", "VER_PROV"}).back(), "031|NORDLICHT|11.00");
  }
  for (bool right : {true, false}) {
    SCOPED_TRACE(right);
    auto cs = party_station("999{Enter}J{Enter}KUESTE{Enter}{Enter}");
    cs->st.g.B(1) = right;
    const Outcome o = run_agt(cs->st);
    const auto rows = rows_of(cs->st, "AGT", {"AGT_CODE", "AGENTUR"});
    if (right) {
      ASSERT_TRUE(o.ended);
      EXPECT_TRUE(o.x.X_AGT_WAHL);
      EXPECT_EQ(o.x.X_AGT_CODE, "008");
      EXPECT_EQ(rows.back(), "008|KUESTE");
    } else {
      // Back at the code prompt; nothing stored.
      EXPECT_FALSE(o.ended);
      EXPECT_FALSE(o.x.X_AGT_WAHL);
      EXPECT_EQ(rows.size(), 3u);
    }
  }
  {
    // Esc in the name: nothing stored, back at the code prompt.
    auto cs = party_station("999{Enter}J{Enter}{Esc}");
    EXPECT_FALSE(run_ver(cs->st).ended);
    EXPECT_EQ(rows_of(cs->st, "VER", {"VER_CODE"}).size(), 3u);
  }
}

// A code that lines or an account book still use (their agency or operator
// deleted before such a delete was refused) is not given to a new one typed
// on the booking row: it would own those lines and that money.
TEST(NewParty, ACodeOthersStillUseIsNotGivenAgain) {
  {
    auto cs = party_station("999{Enter}J{Enter}KUESTE{Enter}{Enter}");
    masterdata::testing::plant_uses(cs->st, {{.table = "PL_", .year = 2026, .row = {{"AGT_CODE", "008"}}}});
    const Outcome o = run_agt(cs->st);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.x.X_AGT_CODE, "009");
    EXPECT_EQ(rows_of(cs->st, "AGT", {"AGT_CODE", "AGENTUR"}).back(), "009|KUESTE");
  }
  {
    auto cs = party_station("999{Enter}J{Enter}NORDLICHT{Enter}{Enter}");
    masterdata::testing::plant_uses(cs->st, {{.table = "V031", .year = 2026, .row = {{"BETRAG", "10"}}, .book = true}});
    const Outcome o = run_ver(cs->st);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.x.X_VER_CODE, "032");
  }
}

// A workstation on the real clock, so that lock retries really wait.
struct RealStation {
  RealStation(const std::filesystem::path& root, std::string_view script)
      : backend(vclock, script), console(backend, clock), st(console, clock, root) {
    masterdata::testing::log_in(st);
  }
  sys::VirtualClock vclock;
  console::HeadlessBackend backend;
  sys::SystemClock clock;
  console::Console console;
  core::Station st;
};

TEST(NewParty, TwoStationsCreatingAgenciesAtOnceGetDifferentCodes) {
  auto cs = party_station("");
  cs->st.areas.close_all();
  const std::filesystem::path root = cs->st.paths.root();
  constexpr int kEach = 15;
  const bool finished = pelora::testing::run_in_processes(2, [&](int n) {
    RealStation s(root, "");
    if (!core::open_tables(s.st, {{"VER"}, {"AGT"}})) return 1;
    for (int i = 0; i < kEach; ++i) {
      s.backend.type("999{Enter}J{Enter}" + std::string(1, static_cast<char>('A' + n)) +
                     std::to_string(100 + i) + "{Enter}{Enter}");
      PartyVars x;
      BCH_AGT(s.st, kPartyRow, x, {});
      if (!x.X_AGT_WAHL) return 2;
    }
    return 0;
  });
  EXPECT_TRUE(finished);
  const auto rows = rows_of(cs->st, "AGT", {"AGT_CODE"});
  ASSERT_EQ(rows.size(), 3u + 2 * kEach);
  const std::set<std::string> codes(rows.begin(), rows.end());
  EXPECT_EQ(codes.size(), rows.size());
  EXPECT_EQ(*codes.rbegin(), "037");
}

TEST(ContactWindow, ShowsTheRecordMovesAndRefusesABlockedOne) {
  PartySettings s;
  s.contact_window = ContactWindow::AfterTypedEntry;
  {
    auto cs = party_station("030{Enter}{F12}");
    Shot shot(*cs);
    EXPECT_FALSE(run_ver(cs->st, s).ended);
    ASSERT_TRUE(shot.seen);
    EXPECT_SCREEN_CONTAINS(*shot.seen, "VER-CODE : 030");
    EXPECT_SCREEN_CONTAINS(*shot.seen, "STRASSE  : WEG 3");
    EXPECT_SCREEN_CONTAINS(*shot.seen, "VER-SPER.:");
  }
  {
    // 030 is the last in code order: Down stays, Up is 020.
    auto cs = party_station("030{Enter}{Down}{Up}{F12}");
    Shot shot(*cs);
    EXPECT_FALSE(run_ver(cs->st, s).ended);
    ASSERT_TRUE(shot.seen);
    EXPECT_SCREEN_CONTAINS(*shot.seen, "VER-CODE : 020");
  }
  {
    auto cs = party_station("030{Enter}{Up}{Up}{Enter}{Enter}");
    const Outcome o = run_ver(cs->st, s);
    ASSERT_TRUE(o.ended);
    EXPECT_TRUE(o.x.X_VER_WAHL);
    EXPECT_EQ(o.x.X_VER_CODE, "010");  // the record the window ended on
  }
  {
    // Enter on the blocked 020: not accepted, the step ends unchosen.
    auto cs = party_station("030{Enter}{Up}{Enter}");
    const Outcome o = run_ver(cs->st, s);
    EXPECT_TRUE(o.ended);
    EXPECT_FALSE(o.x.X_VER_WAHL);
  }
  {
    // After the picker only with its setting; the agency lines.
    PartySettings p;
    p.contact_window = ContactWindow::AfterPicker;
    auto cs = party_station("{Enter}{Enter}{Down}{Enter}{F12}");
    Shot shot(*cs);
    EXPECT_FALSE(run_agt(cs->st, p).ended);
    ASSERT_TRUE(shot.seen);
    EXPECT_SCREEN_CONTAINS(*shot.seen, "AGT-CODE : 005");
    EXPECT_SCREEN_CONTAINS(*shot.seen, "AGT-LIMIT:   1000.00");
  }
  {
    // The settings in force on the station.
    auto cs = party_station("");
    EXPECT_EQ(party_settings(cs->st).contact_window, ContactWindow::Never);
    cs->st.settings.declare(kContactWindowAtPick.def());
    ASSERT_TRUE(cs->st.settings.put(kContactWindowAtPick.def(), "after the picker"));
    cs->st.settings.put(kOwnAgencyAccounting, true);
    EXPECT_EQ(party_settings(cs->st).contact_window, ContactWindow::AfterPicker);
    EXPECT_TRUE(party_settings(cs->st).own_agency_accounting);
  }
  EXPECT_EQ(contact_window_of("after the picker"), ContactWindow::AfterPicker);
  EXPECT_EQ(contact_window_of("After typed entry "), ContactWindow::AfterTypedEntry);
  EXPECT_EQ(contact_window_of("never"), ContactWindow::Never);
  EXPECT_EQ(contact_window_of("sometimes"), ContactWindow::Never);
}

// ---- Credit check ---------------------------------------------------------------------

using testing::m;
text::Date day(int y, int mo, int d) { return *text::Date::from_ymd(y, mo, d); }

TEST(CreditRule, BalanceAndOpenLinesWorkedNumbers) {
  const text::Date today = day(2026, 7, 15);
  // Book: an invoice amount 800, income 300 (150 of it on the own-agency
  // code 2050), a credit 50, an expense 20.
  //   balance = 800 - 300 - 50 + 20 = 470; with own-agency accounting the
  //   2050 income does not count: 800 - 150 - 50 + 20 = 620.
  const AccountRow rows[] = {{"", m(800), {}, {}, {}},
                             {"1000", {}, m(150), {}, {}},
                             {"2050", {}, m(150), {}, {}},
                             {"", {}, {}, {}, m(50)},
                             {"", {}, {}, m(20), {}}};
  // A line: net 400, taxes 30+10, surcharge 15, fee 5, insurance 12,
  // agency VAT 19, discount 6, surcharge 5 of 25 (own agency only):
  //   400 + 40 + 15 + 5 + 12 - 19 - 6 = 447 (472 for the own agency).
  // The net price has the agency's VAT taken off already, so it is taken
  // off twice: with a list price 500, 18 % commission (90) and 19 % VAT on
  // it (17.10), NETTO is 392.90 and the line adds 392.90 - 17.10 = 375.80
  // where the amount owed is 392.90. Kept as the cost report counts.
  OpenLine line{"005", "-", day(2026, 7, 1), "", m(400), m(30), m(10), {}, m(15), {}, {}, {}, m(25),
                m(5), {}, {}, m(12), {}, {}, m(19), m(6)};
  struct Case {
    bool own_agency, own_accounting;
    double balance, per_line;
  } cases[] = {{false, false, 470, 447}, {false, true, 620, 447}, {true, false, 470, 472}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.own_agency << c.own_accounting);
    CreditCheck k("005", m(1000), today, c.own_agency, c.own_accounting);
    for (const AccountRow& r : rows) k.add_row(r);
    EXPECT_EQ(k.balance(), m(c.balance));
    k.start_open();
    EXPECT_EQ(k.line_amount(line), m(c.per_line));
  }

  // Which lines count: the agency's, unpaid, travelled before today or
  // without a date, active.
  CreditCheck k("005", m(1000), today, false, false);
  struct Line {
    const char* what;
    OpenLine l;
    bool counts;
  } lines[] = {
      {"open", line, true},
      {"other agency", [&] { auto l = line; l.agt_code = "006"; return l; }(), false},
      {"paid", [&] { auto l = line; l.bez_knd = "+"; return l; }(), false},
      {"today", [&] { auto l = line; l.h_abflgdat = today; return l; }(), false},
      {"no date", [&] { auto l = line; l.h_abflgdat = {}; return l; }(), true},
      {"cancelled", [&] { auto l = line; l.bemerkung = "STORNO"; return l; }(), false},
  };
  for (const Line& l : lines) EXPECT_EQ(k.counts(l.l), l.counts) << l.what;

  // Limit 1000, balance 470: the first line makes 917 (within), the
  // second 1364 (over): the walk stops there.
  for (const AccountRow& r : rows) k.add_row(r);
  k.start_open();
  EXPECT_TRUE(k.add_line(line));
  EXPECT_EQ(k.open(), m(917));
  EXPECT_FALSE(k.add_line(line));
  EXPECT_EQ(k.open(), m(1364));
  EXPECT_TRUE(k.exceeded());
}

// Appends rows to the open table in `area`: numbers, dates (yyyymmdd) and
// texts by the field's type.
void append_rows(db::WorkArea& a, const std::vector<Fields>& rows) {
  for (const Fields& row : rows) {
    ASSERT_TRUE(a.append_blank());
    for (const auto& [name, value] : row) {
      switch (a.field_desc(a.field(name)).type) {
        case db::FieldType::Numeric: a.set_num(name, std::stod(value)); break;
        case db::FieldType::Date: a.set_date(name, text::from_dtos(value)); break;
        default: a.set_text(name, value);
      }
    }
    a.commit();
    a.unlock();
  }
}

// The agency's account book made as the cash books make it, with rows;
// the area it stays open in.
int make_account_book(core::Station& st, std::string_view code, const std::vector<Fields>& rows) {
  const std::filesystem::path file = st.data_dir() / ("A" + std::string(code) + "2026.DBF");
  db::DbfFile::create(file, core::to_field_specs(core::find_table("KX")->fields));
  const int area = st.areas.free_area();
  EXPECT_TRUE(st.use(area, file.stem().string(), db::OpenMode::Shared, "BOOK"));
  append_rows(st.areas.area(area), rows);
  return area;
}

// Passenger-list lines of the working year.
void add_lines(core::Station& st, const std::vector<Fields>& rows) {
  const int area = st.areas.free_area();
  db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = area, .alias = "SEEDPL"}, false);
  ASSERT_NE(pl, nullptr);
  append_rows(*pl, rows);
  st.areas.close(area);
}

TEST(CreditCheck, BoxAboveTheLimitNothingBelowIt) {
  // Balance 800 - 300 = 500; two open lines of 300 (net 320, agency VAT 20)
  // travelled before today, one paid and one in the future that do not count.
  struct Case {
    double limit;
    bool refused;
    double open;  // 500 + 300 = 800 within 1200; 500 + 300 > 700 stops at 800
  } cases[] = {{1200, false, 1100}, {700, true, 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    auto cs = party_station("");
    cs->hs.clock.set_local({2026, 7, 15, 9, 0, 0});
    const int book = make_account_book(cs->st, "005", {{{"BETRAG", "800"}}, {{"EINNAHME", "300"}}});
    const Fields open{{"AGT_CODE", "005"}, {"BEZ_KND", "-"}, {"NETTO", "320"}, {"AGT_MWST", "20"},
                      {"H_ABFLGDAT", "20260701"}};
    Fields paid = open;
    paid["BEZ_KND"] = "+";
    Fields later = open;
    later["H_ABFLGDAT"] = "20260801";
    add_lines(cs->st, {open, paid, later, open});
    PartyVars x;
    x.X_AGT_CODE = "005";
    x.X_AGT_LIM = c.limit;
    x.X_AGT_WAHL = true;
    Shot shot(*cs);
    cs->hs.type("{F12}x");
    const double result = credit_check(cs->st, cs->st.areas.area(book), x, {});
    EXPECT_EQ(x.X_AGT_WAHL, !c.refused);
    if (c.refused) {
      ASSERT_TRUE(shot.seen);
      EXPECT_SCREEN_CONTAINS(*shot.seen, "AGT-LIMIT ................:    700.00");
      EXPECT_SCREEN_CONTAINS(*shot.seen, "AGT-KASSE ................:    500.00");
      EXPECT_SCREEN_CONTAINS(*shot.seen, "OFFENE POSTEN (mindestens):    800.00");
      EXPECT_SCREEN_CONTAINS(*shot.seen, "Offene Posten ueberschreiten das Agentur-Abrechnungslimit !");
    } else {
      EXPECT_FALSE(shot.seen);  // no box, no key waited for
    }
    EXPECT_DOUBLE_EQ(result, c.open);
  }
}

TEST(CreditCheck, TheAgencyStepRefusesAnAgencyOverItsLimit) {
  // Agency 005, limit 1000, a new (empty) account book: lines of 300 each;
  // three make 900 (chosen), four make 1200 (the box, not chosen).
  for (int lines : {3, 4}) {
    SCOPED_TRACE(lines);
    auto cs = party_station("005{Enter}{Enter}{F12}x");
    cs->hs.clock.set_local({2026, 7, 15, 9, 0, 0});
    const Fields open{{"AGT_CODE", "005"}, {"BEZ_KND", "-"}, {"NETTO", "300"},
                      {"H_ABFLGDAT", "20260701"}};
    add_lines(cs->st, std::vector<Fields>(lines, open));
    Shot shot(*cs);
    const Outcome o = run_agt(cs->st);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.x.X_AGT_WAHL, lines == 3);
    EXPECT_EQ(shot.seen.has_value(), lines == 4);
    if (shot.seen) {
      EXPECT_SCREEN_CONTAINS(*shot.seen, "OFFENE POSTEN (mindestens):   1200.00");
    }
  }
}

TEST(CreditCheck, BuildsNoBookNameFromACodeTheAgencyTableDoesNotHold) {
  for (const char* code : {"../", "A1 ", "999", "5  "}) {
    SCOPED_TRACE(code);
    auto cs = party_station("");
    PartyVars x;
    x.X_AGT_CODE = code;
    x.X_AGT_LIM = 100;
    x.X_AGT_WAHL = true;
    const auto files = [&] {
      std::set<std::filesystem::path> f;
      for (const auto& e : std::filesystem::recursive_directory_iterator(cs->st.paths.root()))
        f.insert(e.path());
      return f;
    };
    const auto before = files();
    EXPECT_DOUBLE_EQ(ABRA_OPK(cs->st, x, {}), 0);
    EXPECT_FALSE(x.X_AGT_WAHL);
    EXPECT_EQ(files(), before);
  }
}

}  // namespace
}  // namespace pelora::bookings
