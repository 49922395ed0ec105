// The flight change of booked passengers: the move of a selection to a
// chosen flight and the shift by days through the screen, the form checks,
// the marks, a run stopped by a key, and a mass change while two other
// processes book and cancel on the same flights; the printout of the
// selection read back from its PDF.
#include "products/flight_change.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../core/core_fixture.h"
#include "../support/processes.h"
#include "flight_desk.h"
#include "platform/db/table_ops.h"
#include "products/flight_change_screen.h"
#include "products/products.h"
#include "products/seats.h"

namespace pelora::products {
namespace {

using testing::Counters;
using testing::day;
using testing::FlightDesk;
using testing::Leg;
using testing::xq812;
using testing::xq813;

// Choice 1, the form: date, airline, number, the rest empty.
std::string outbound_form(const std::string& date) {
  return "{Enter}" + date + "{Enter}XQ{Enter}812{Enter}{Enter*5}";
}

TEST(FlightChange, MovesThreeAdultsAndAnInfantToTheChosenFlight) {
  FlightDesk s;
  const text::Date a = day(2026, 7, 6), b = day(2026, 7, 13);
  const FlightId b_id{"XQ", "814", "DUS", "AYT", "IST"};
  s.flight(a, xq812(), 100, 80);
  s.flight(b, b_id, 100, 50, 9.15, 14.40);
  std::vector<std::uint32_t> moved;
  for (const char* n : {"EINS", "ZWEI", "DREI"}) moved.push_back(s.pax(n, {a, xq812()}));
  moved.push_back(s.pax("KIND", {a, xq812()}, {}, "", "INF"));
  const std::uint32_t storno = s.pax("STORNO", {a, xq812()}, {}, "STORNO");
  s.with("PL_", [&](db::WorkArea& pl) {
    for (std::uint32_t r : moved) {
      pl.go_to(r);
      ASSERT_TRUE(pl.rlock());
      pl.set_text("H_BEM", "OPEN");
      pl.set_text("BCH_MARK", "AB");
    }
  });
  // F8, J, the date 13.7, the chooser on its first flight, Enter.
  ASSERT_TRUE(s.run(FLG_AEND, outbound_form("060726") + "{F8}J{Enter}130726{Enter}{Enter}{Enter}"));
  EXPECT_EQ(s.flight_counters(a, xq812()), (Counters{100, 83}));
  EXPECT_EQ(s.flight_counters(b, b_id), (Counters{100, 47}));
  for (std::uint32_t r : moved) {
    SCOPED_TRACE(r);
    EXPECT_EQ(s.line_field(r, "H_FLG_NR"), "814 ");
    EXPECT_EQ(s.line_field(r, "H_VIA"), "IST");
    EXPECT_EQ(s.line_field(r, "H_ABFLGDAT"), "20260713");
    EXPECT_EQ(s.line_field(r, "H_FLG_TAG"), "MO");
    EXPECT_DOUBLE_EQ(s.line_num(r, "H_ABFLUG"), 9.15);
    EXPECT_EQ(s.line_field(r, "H_BEM"), "    ");
    EXPECT_EQ(s.line_field(r, "BCH_MARK"), "        ");
  }
  EXPECT_EQ(s.line_field(storno, "H_ABFLGDAT"), "20260706");  // only active lines
}

TEST(FlightChange, ShiftLeavesLinesWithoutTargetFlightAndMovesNoSeatForThem) {
  FlightDesk s;
  for (int d : {6, 13, 20}) s.flight(day(2026, 7, d), xq813(), 100, 90);
  const std::uint32_t early = s.pax("FRUEH", {day(2026, 7, 1), xq812()}, {day(2026, 7, 6), xq813()});
  const std::uint32_t baby = s.pax("BABY", {day(2026, 7, 1), xq812()}, {day(2026, 7, 6), xq813()}, "", "INF");
  const std::uint32_t late = s.pax("SPAET", {day(2026, 7, 1), xq812()}, {day(2026, 7, 20), xq813()});
  s.with("PL_", [&](db::WorkArea& pl) {
    pl.go_to(early);
    ASSERT_TRUE(pl.rlock());
    pl.set_text("R_BEM", "OK");
    pl.set_text("BCH_MARK", "AB");
  });
  // Choice 4, the range form, F8, J, "7 Tage vor" (the last), J.
  const std::string form = "{Down*3}{Enter}010726{Enter}310726{Enter}XQ{Enter}813{Enter}AYT{Enter}DUS{Enter}{Enter}";
  ASSERT_TRUE(s.run(FLG_AEND, form + "{F8}J{Enter}{End}{Enter}J{Enter}{Enter}"));
  EXPECT_EQ(s.line_field(early, "R_ABFLGDAT"), "20260713");
  EXPECT_EQ(s.line_field(baby, "R_ABFLGDAT"), "20260713");
  EXPECT_EQ(s.line_field(late, "R_ABFLGDAT"), "20260720");  // 27 July: no flight
  EXPECT_EQ(s.line_field(early, "R_BEM"), "OK  ");          // a shift keeps remark and mark
  EXPECT_EQ(s.line_field(early, "BCH_MARK"), "AB      ");
  EXPECT_EQ(s.flight_counters(day(2026, 7, 6), xq813()), (Counters{100, 91}));
  EXPECT_EQ(s.flight_counters(day(2026, 7, 13), xq813()), (Counters{100, 89}));
  EXPECT_EQ(s.flight_counters(day(2026, 7, 20), xq813()), (Counters{100, 90}));
}

TEST(FlightChange, RefusalsAndMessagesBeforeAnythingChanges) {
  struct Case {
    const char* what;
    const char* variant;
    std::string script;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"range choice in V3", "V3", "{Down*2}{Enter}",
       "Funktion nur bei Veranstalter-Version (V1/V2) verfuegbar !"},
      {"range choice in A", "A", "{Down*3}{Enter}",
       "Funktion nur bei Veranstalter-Version (V1/V2) verfuegbar !"},
      {"F8 without a date", "V1", outbound_form("") + "{F8}",
       "Filter leer ! Flugaenderung kann nicht vorgenommen werden !"},
      {"F8 without a date, second message", "V1", outbound_form("") + "{F8}{Enter}",
       "Flug-Code/-Nr. und Flugdatum eingeben !"},
      {"nothing selected", "V1", outbound_form("130726"), "Kein Eintrag ! Bitte eine Taste druecken !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlightDesk s(c.variant);
    s.flight(day(2026, 7, 6), xq812(), 100, 99);
    const std::uint32_t r = s.pax("EINS", {day(2026, 7, 6), xq812()});
    EXPECT_FALSE(s.run(FLG_AEND, c.script));
    EXPECT_SCREEN_CONTAINS(s.cs.hs, c.message);
    EXPECT_EQ(s.line_field(r, "H_ABFLGDAT"), "20260706");
    EXPECT_EQ(s.flight_counters(day(2026, 7, 6), xq812()), (Counters{100, 99}));
  }
}

TEST(FlightChange, MarksAreSetClearedAndClearedForTheSelectionOnly) {
  FlightDesk s;
  s.flight(day(2026, 7, 6), xq812(), 100, 98);
  const std::uint32_t one = s.pax("EINS", {day(2026, 7, 6), xq812()});
  const std::uint32_t two = s.pax("ZWEI", {day(2026, 7, 6), xq812()});
  const std::uint32_t other = s.pax("ANDERS", {day(2026, 7, 13), xq812()});
  s.with("PL_", [&](db::WorkArea& pl) {
    pl.go_to(other);
    ASSERT_TRUE(pl.rlock());
    pl.set_text("BCH_MARK", "ZZ");
  });
  // Ctrl+Backspace before any mark: nothing asked.
  ASSERT_TRUE(s.run(FLG_AEND, outbound_form("060726") + "{Ctrl+BackSpace}{Esc}"));
  // The first Tab asks the mark (proposed: the time), kept for the visit.
  s.cs.hs.clock.set_local({2026, 7, 1, 9, 5, 0});
  ASSERT_TRUE(s.run(FLG_AEND, outbound_form("060726") + "{Tab}{Enter}{Down}{Tab}{Esc}"));
  EXPECT_EQ(s.line_field(one, "BCH_MARK"), "0905    ");
  EXPECT_EQ(s.line_field(two, "BCH_MARK"), "0905    ");
  // Shift+Tab clears one.
  ASSERT_TRUE(s.run(FLG_AEND, outbound_form("060726") + "{Shift+Tab}{Esc}"));
  EXPECT_EQ(s.line_field(one, "BCH_MARK"), "        ");
  // The mark typed in the form selects the lines carrying it (the other
  // one's mark is on another flight); Ctrl+Backspace clears the
  // selection's marks only.
  ASSERT_TRUE(s.run(FLG_AEND, "{Enter}060726{Enter}XQ{Enter}812{Enter}{Enter*4}0905{Enter}"
                              "{Ctrl+BackSpace}J{Enter}{Esc}"));
  EXPECT_EQ(s.line_field(two, "BCH_MARK"), "        ");
  EXPECT_EQ(s.line_field(other, "BCH_MARK"), "ZZ      ");
}

// The wait messages of the grid stand on its box's bottom line (row 21)
// while they last; the line is whole again afterwards: after the marks
// went (Ctrl+Backspace, "J"), and after a printout left at its sort order.
TEST(FlightChange, WaitMessagesLeaveTheGridsBottomLineWhole) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"marks removed", "{Ctrl+BackSpace}J{Enter}"},
      {"printout left at its sort order", "{F9}P{Enter}{Enter}{Esc}"},
  };
  for (const auto& [what, keys] : cases) {
    SCOPED_TRACE(what);
    FlightDesk s;
    s.flight(day(2026, 7, 6), xq812(), 100, 98);
    s.pax("EINS", {day(2026, 7, 6), xq812()});
    std::vector<pelora::testing::ScreenText> shots;
    s.cs.hs.console.bind_hot_key(console::key::kF12, [&] { shots.push_back(s.cs.hs.screen()); });
    // A mark on the lines first (Tab, the time proposed), so that
    // Ctrl+Backspace has one to remove.
    ASSERT_FALSE(s.run(FLG_AEND, outbound_form("060726") + "{Tab}{Enter}{F12}" + keys + "{F12}"));
    ASSERT_EQ(shots.size(), 2u);
    std::string bottom_line = "└";
    for (int i = 0; i < 76; ++i) bottom_line += "─";
    bottom_line += "┘";
    EXPECT_EQ(shots[0].text_at(21, 1, 78), bottom_line) << shots[0].dump();
    EXPECT_EQ(shots[1].line(21), shots[0].line(21)) << shots[1].dump();
  }
}

// ---- The change on the tables -------------------------------------------------------------

// Opens the flights and the passenger list of a data directory as another
// station would, every index attached.
struct ChangeStore {
  explicit ChangeStore(const std::filesystem::path& data, bool real_time)
      : clock(real_time ? std::unique_ptr<sys::Clock>(new sys::SystemClock)
                        : std::unique_ptr<sys::Clock>(new sys::VirtualClock)),
        areas(*clock, db::ExprContext{&vars, &functions, nullptr}) {
    areas.set_search_path({data});
    EXPECT_TRUE(areas.use(31, "FLGKONT", db::OpenMode::Shared));
    EXPECT_TRUE(areas.set_index(31, {"FLGKONT"}));
    EXPECT_TRUE(areas.use(1, "PL_2026", db::OpenMode::Shared));
    EXPECT_TRUE(areas.set_index(1, {"PL_B2026", "PL_N2026", "PL_T2026", "PL_H2026", "PL_R2026",
                                    "PL_V2026", "PL_O2026"}));
  }
  db::WorkArea& pl() { return areas.area(1); }
  db::WorkArea& flights() { return areas.area(31); }
  std::unique_ptr<sys::Clock> clock;
  expr::Variables vars;
  expr::Functions functions;
  db::WorkAreas areas;
};

// F9 prints the selection as the passenger list of its leg: the list kind
// follows the leg, not the menu number (choice 4 read as a list kind would
// print neither title nor the outbound column of a return list).
TEST(FlightChange, SelectionPrintsAsTheListOfItsLegSortedAsChosen) {
  struct Case {
    const char* what;
    std::string script;  // up to the grid
    const char* title;
    const char* other_leg_column;
  };
  const std::vector<Case> cases = {
      {"choice 1", outbound_form("060726"), "PASSAGIERLISTE(HINFLUG)", "BCH-NR.RUECKFLUG"},
      {"choice 4",
       "{Down*3}{Enter}010726{Enter}310726{Enter}XQ{Enter}813{Enter}AYT{Enter}DUS{Enter}{Enter}",
       "PASSAGIERLISTE(RUECKFLUG)", "BCH-NR.HINFLUG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlightDesk s;
    s.flight(day(2026, 7, 6), xq812(), 100, 97);
    s.flight(day(2026, 7, 20), xq813(), 100, 97);
    const Leg h{day(2026, 7, 6), xq812()}, r{day(2026, 7, 20), xq813()};
    s.pax("ZENZI", h, r);
    s.pax("ANTON", h, r);
    s.pax("STORNIERT", h, r, "STORNO");
    // F9, PDF, the letterhead default, the last sort order (date, name), a
    // key for the message of the finished PDF; the grid goes on: Esc.
    ASSERT_TRUE(s.run(FLG_AEND, c.script + "{F9}P{Enter}{Enter}{End}{Enter}{Enter}{Esc}"))
        << s.cs.hs.screen().dump();
    const auto pdf = s.station().path_of(s.station().g.P_TMPP);
    ASSERT_TRUE(pdf && std::filesystem::exists(*pdf));
    const std::vector<std::string> argv = {"pdftotext", "-layout", "-enc", "UTF-8", pdf->string(), "-"};
    const sys::ProcessResult back = sys::run_process(argv);
    ASSERT_TRUE(back.ok()) << back.stderr_text;
    // Compared without blanks: the converter keeps neither the spaced-out
    // title nor the runs of blanks.
    std::string packed;
    for (char ch : back.stdout_text)
      if (ch != ' ') packed += ch;
    EXPECT_NE(packed.find(c.title), std::string::npos) << back.stdout_text;
    EXPECT_NE(packed.find(c.other_leg_column), std::string::npos) << back.stdout_text;
    const std::size_t anton = packed.find("ANTON"), zenzi = packed.find("ZENZI");
    ASSERT_NE(anton, std::string::npos);
    ASSERT_NE(zenzi, std::string::npos);
    EXPECT_LT(anton, zenzi);  // sorted by name, not in the order of the list
    EXPECT_EQ(packed.find("STORNIERT"), std::string::npos);
  }
}

// F9 while another station of the same user has that user's work table
// TMPA_<n> open (a document run waiting in its options): the refusal names
// the table and says that nothing was printed; the other run's table stays.
TEST(FlightChange, SelectionPrintoutNamesTheWorkTableASecondStationHolds) {
  FlightDesk s;
  s.flight(day(2026, 7, 6), xq812(), 100, 97);
  s.pax("ZENZI", {day(2026, 7, 6), xq812()});
  const std::filesystem::path work = *s.station().path_of(s.station().g.P_TMPA);
  s.with("PL_", [&](db::WorkArea& pl) { db::copy_structure(pl, work); });
  core::testing::OtherStation other(work.parent_path());
  ASSERT_TRUE(other.areas.use_file(1, work, db::OpenMode::Shared));
  std::optional<pelora::testing::ScreenText> shot;
  s.cs.hs.console.bind_hot_key(console::key::kF12, [&] { shot.emplace(s.cs.hs.screen()); });
  s.run(FLG_AEND, outbound_form("060726") + "{F9}{F12}{Enter}");
  ASSERT_TRUE(shot);
  EXPECT_SCREEN_CONTAINS(*shot, "Offene Datei, Zugriff zur Zeit nicht moeglich ! (" +
                                    text::upper(work.filename().string()) + ")");
  EXPECT_SCREEN_CONTAINS(*shot, "Nichts gedruckt !");
  EXPECT_TRUE(other.areas.area(1).used());
}

// KONT_R of each dated flight must be its total less the active
// non-infant outbound legs on it (no return legs, no allotments here).
void expect_counters_follow_the_lines(FlightDesk& s, const std::vector<text::Date>& days) {
  std::map<text::Date, int> held;
  s.with("PL_", [&](db::WorkArea& pl) {
    pl.for_each([&] {
      if (text::is_blank(pl.text("BEMERKUNG")) && text::alltrim(pl.text("SEX")) != "INF")
        ++held[pl.date("H_ABFLGDAT")];
      return true;
    });
  });
  for (text::Date d : days)
    EXPECT_EQ(s.flight_counters(d, xq812()), (Counters{500, 500 - held[d]})) << text::to_dtoc(d);
}

TEST(FlightChange, RunStoppedByAKeyLeavesEveryLineMovedWithItsSeatsOrUntouched) {
  FlightDesk s;
  const text::Date a = day(2026, 7, 6), b = day(2026, 7, 13);
  s.flight(a, xq812(), 500, 495);
  s.flight(b, xq812(), 500, 500);
  std::vector<std::uint32_t> lines;
  for (int i = 0; i < 5; ++i) lines.push_back(s.pax("P" + std::to_string(i), {a, xq812()}));
  // Another station holds the third line.
  ChangeStore other(s.station().paths.dir(sys::Dir::Data), false);
  other.pl().go_to(lines[2]);
  ASSERT_TRUE(other.pl().rlock());
  ChangeStore mine(s.station().paths.dir(sys::Dir::Data), false);
  MassChange c;
  c.leg = 'H';
  mine.flights().seek(flight_key(b, xq812()), db::SeekMode::Exact);
  c.target = target_of(mine.flights());
  db::WaitPolicy key_pressed;
  key_pressed.tries = db::WaitPolicy::kForever;
  int pauses = 0;
  key_pressed.pause = [&](int) { return ++pauses < 3; };  // the third wait: a key
  const MassChangeResult r = change_flights(mine.pl(), mine.flights(), lines, c, key_pressed);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.moved, 2);
  EXPECT_EQ(r.not_moved, (std::vector<std::uint32_t>{lines[2], lines[3], lines[4]}));
  other.pl().unlock();
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(s.line_field(lines[i], "H_ABFLGDAT"), i < 2 ? "20260713" : "20260706") << i;
  EXPECT_EQ(s.flight_counters(a, xq812()), (Counters{500, 497}));
  EXPECT_EQ(s.flight_counters(b, xq812()), (Counters{500, 498}));
}

TEST(FlightChange, MassChangeWhileTwoProcessesBookAndCancelKeepsEveryCounter) {
  FlightDesk s;
  const std::vector<text::Date> days = {day(2026, 7, 6), day(2026, 7, 13)};
  for (text::Date d : days) s.flight(d, xq812(), 500, 500);
  std::vector<std::uint32_t> selection;
  for (int i = 0; i < 60; ++i)
    selection.push_back(s.pax("M" + std::to_string(i), {days[0], xq812()}, {}, "", i % 10 == 0 ? "INF" : "MR"));
  s.with("FLGKONT", [&](db::WorkArea& f) {
    ASSERT_TRUE(f.seek(flight_key(days[0], xq812()), db::SeekMode::Exact));
    ASSERT_TRUE(f.rlock());
    f.set_num("KONT_R", 500 - 54);
  });
  const std::filesystem::path data = s.station().paths.dir(sys::Dir::Data);
  s.station().areas.close_all();
  EXPECT_TRUE(pelora::testing::run_in_processes(3, [&](int who) {
    ChangeStore c(data, true);
    SeatTables t{c.flights(), nullptr, 1000};
    if (who == 0) {
      MassChange m;
      m.leg = 'H';
      c.flights().seek(flight_key(days[1], xq812()), db::SeekMode::Exact);
      m.target = target_of(c.flights());
      db::WaitPolicy forever;
      forever.tries = db::WaitPolicy::kForever;
      forever.pause_ms = 5;
      const MassChangeResult r = change_flights(c.pl(), c.flights(), selection, m, forever);
      return r.stopped || !r.not_moved.empty() ? 1 : 0;
    }
    // Book on either day, and cancel lines of the selection and own ones.
    std::mt19937 rng(static_cast<unsigned>(who));
    for (int i = 0; i < 40; ++i) {
      const text::Date d = days[rng() % 2];
      if (rng() % 2 == 0) {
        db::FileLock append(c.pl(), db::WaitPolicy::retries(1000, 5));
        if (!append) return 2;
        if (!c.pl().append_blank()) return 3;
        FlightDesk::set_leg(c.pl(), "H_", {d, xq812()});
        c.pl().set_text("SEX", "MR");
        c.pl().set_text("AGT_CODE", "001");
        c.pl().commit();
        const SeatLine line = seat_line_of(c.pl());
        append.release();
        if (!book_seats(t, line).ok()) return 4;
      } else {
        const std::uint32_t recno = selection[rng() % selection.size()];
        db::RecordLock lock(c.pl(), recno, db::WaitPolicy::retries(1000, 5));
        if (!lock) return 5;
        lock.go();
        const SeatLine line = seat_line_of(c.pl());
        if (!text::is_blank(line.status)) continue;
        std::vector<db::RecordLock> counters;
        if (!lock_leg_counters(t, line, kOutboundLeg, nullptr, db::WaitPolicy::retries(1000, 5), counters))
          return 6;
        if (!give_back_seats(t, line).ok()) return 7;
        lock.go();
        c.pl().set_text("BEMERKUNG", "STORNO");
      }
    }
    return 0;
  }));
  expect_counters_follow_the_lines(s, days);
}

}  // namespace
}  // namespace pelora::products
