// Cancelling, marking and undoing passenger lines: statuses, the seats of
// every dated leg, the last-booking rule, locks held elsewhere, the
// supervisor setting, and two stations at once.

#include <gtest/gtest.h>

#include <map>

#include "core/codes.h"
#include "editor_fixture.h"
#include "passengerlist/editor_keys.h"
#include "passengerlist/editor_settings.h"
#include "passengerlist/passengerlist.h"
#include "support/processes.h"

namespace pelora::passengerlist {
namespace {

using masterdata::testing::Fields;
using testing::d;
using testing::EditorStation;
using testing::kBack;
using testing::kOut;

using testing::kJul20;
using testing::kJul6;

// The outbound flight with agency 005's allotment (5 left), the return
// flight without one (30 left).
void seats(EditorStation& s) {
  s.add_flight(kJul6, kOut, 40, 30);
  // Cancelling one active line of the lines added below raises this allotment from 5 to 6; the
  // outbound flight's own count stays at 30.
  s.add_allotment(kJul6, kOut, "005", 10, 5);
  s.add_flight(kJul20, kBack, 40, 30);
}

// Del on record `recno` with `keys` typed; false when the script ran out
// (at a message).
bool del(EditorStation& s, std::uint32_t recno, std::string_view keys, bool* x_svr = nullptr) {
  // Area 1 is selected and the record set before the handler runs, because DB_PL_T works on that
  // area's current line.
  s.st().areas.select(1);
  s.pl().go_to(recno);
  // The state a T1 browse would hold with the cursor on NAME; X_SVR comes from the caller, or is
  // true.
  KeyState state;
  state.layout = Layout::T1;
  state.AKTFELD = "NAME";
  state.X_SVR = x_svr ? *x_svr : true;
  // Del goes straight to DB_PL_T with the real editors, and the keys answer its questions.
  const bool done = s.run(keys, [&] { DB_PL_T(s.st(), state, console::key::kDel, nullptr, real_editors()); });
  // Writing X_SVR back lets the caller read the value the handler left in it.
  if (x_svr) *x_svr = state.X_SVR;
  return done;
}

std::string status(EditorStation& s, std::uint32_t recno) {
  // Resetting order 0 on every read keeps record numbers pointing at the same lines whatever order
  // was set before.
  s.pl().set_order(0);
  s.pl().go_to(recno);
  return s.field("BEMERKUNG");
}

TEST(Cancellation, StatusesAndSeats) {
  struct Case {
    const char* name;
    std::vector<Fields> lines;  // booking 100 unless said; the Del is on line 1
    // S cancels and L marks. A second answer of E takes only the line and G the whole booking; for
    // L an empty answer also takes only the line. On a cancelled or marked line, J undoes and N
    // keeps it.
    std::string keys;
    std::vector<std::string> after;  // statuses of the lines
    int out, back;                   // allotment and return flight seats left after
    std::string filter;
  };
  const Fields active{};
  const Fields infant{{"SEX", "INF"}};
  const Fields cancelled{{"BEMERKUNG", "STORNO"}};
  const Fields marked{{"BEMERKUNG", "LOESCHEN"}};
  // Counts start at 5 and 30. Each active adult line cancelled or marked adds one to both, and
  // each undo takes one back: three lines cancelled give 8 and 33, one undo gives 4 and 29.
  // Infants move nothing, a line with no return date moves only the outbound count, and lines
  // already cancelled or hidden by the filter keep theirs.
  const Case cases[] = {
      {"cancel one line", {active, active, active}, "S{Enter}E{Enter}", {"STORNO", "", ""}, 6, 31, ""},
      {"cancel the booking", {active, active, active}, "S{Enter}G{Enter}", {"STORNO", "STORNO", "STORNO"}, 8, 33, ""},
      {"mark one line", {active, active}, "L{Enter}{Enter}", {"LOESCHEN", ""}, 6, 31, ""},
      {"mark the booking", {active, active}, "L{Enter}G{Enter}", {"LOESCHEN", "LOESCHEN"}, 7, 32, ""},
      {"another answer does nothing", {active, active}, "X{Enter}", {"", ""}, 5, 30, ""},
      {"neither E nor G does nothing", {active}, "S{Enter}X{Enter}", {""}, 5, 30, ""},
      {"undo a cancellation", {cancelled}, "J{Enter}", {""}, 4, 29, ""},
      {"undo a mark", {marked}, "J{Enter}", {""}, 4, 29, ""},
      {"no undo", {cancelled}, "N{Enter}", {"STORNO"}, 5, 30, ""},
      {"an infant moves no seat", {infant}, "S{Enter}E{Enter}", {"STORNO"}, 5, 30, ""},
      {"undoing an infant moves no seat", {{{"SEX", "INF"}, {"BEMERKUNG", "STORNO"}}}, "J{Enter}", {""}, 5, 30, ""},
      {"an undated return leg moves nothing", {{{"R_ABFLGDAT", ""}, {"R_BEM", "OPEN"}}}, "S{Enter}E{Enter}",
       {"STORNO"}, 6, 30, ""},
      {"the booking's cancelled line gives nothing back twice", {active, cancelled, active}, "S{Enter}G{Enter}",
       {"STORNO", "STORNO", "STORNO"}, 7, 32, ""},
      {"a marked line of the booking stays marked", {active, marked}, "S{Enter}G{Enter}", {"STORNO", "LOESCHEN"},
       6, 31, ""},
      {"the booking under a filter", {active, {{"NAME", "ZETA"}}, active}, "S{Enter}G{Enter}",
       {"STORNO", "", "STORNO"}, 7, 32, "NAME='MUELLER'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    seats(s);
    for (const Fields& f : c.lines) s.add_line(kJul6, kJul20, f);
    // The booking 200 line after the case's lines keeps booking 100 from being the last booking,
    // and its status must stay empty.
    s.add_line(kJul6, kJul20, {{"BCH_NR", "200"}});  // another booking, the last one
    // The filter stays set only for the Del and is cleared before the statuses are read, so hidden
    // lines are checked too.
    if (!c.filter.empty()) s.pl().set_filter(c.filter);
    // The padded user name must come back trimmed in BEARBEITER on every line whose status
    // changed.
    s.st().g.P_BENUTZER = "BERT      ";
    EXPECT_TRUE(del(s, 1, c.keys));
    s.pl().clear_filter();
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      EXPECT_EQ(status(s, static_cast<std::uint32_t>(i + 1)), c.after[i]) << "line " << i + 1;
      // Only lines whose status differs from the one they started with are checked for the
      // editor's name.
      if (c.after[i] != (c.lines[i].count("BEMERKUNG") ? c.lines[i].at("BEMERKUNG") : "")) {
        EXPECT_EQ(s.field("BEARBEITER"), "BERT") << "line " << i + 1;
      }
    }
    EXPECT_EQ(status(s, static_cast<std::uint32_t>(c.lines.size() + 1)), "");
    EXPECT_EQ(s.allotment_left(kJul6, kOut), c.out);
    EXPECT_EQ(s.flight_left(kJul6, kOut), 30);  // the allotment takes the agency's seats
    EXPECT_EQ(s.flight_left(kJul20, kBack), c.back);
    EXPECT_EQ(s.pl().order(), 0);
  }
}

TEST(Cancellation, LastBookingPaidIsRefused) {
  struct Case {
    const char* name;
    const char* booking;
    Fields line;
    bool refused;
  };
  // On the last booking, a paid customer, a paid operator or either settlement number refuses the
  // cancel. An unpaid last line, or a paid line on an earlier booking, is cancelled.
  const Case cases[] = {
      {"last booking, customer paid", "200", {{"BEZ_KND", "+"}}, true},
      {"last booking, operator paid", "200", {{"BEZ_VER", "+"}}, true},
      {"last booking, agency settlement", "200", {{"ABR_A_NR", "12"}}, true},
      {"last booking, operator settlement", "200", {{"ABR_V_NR", "7"}}, true},
      {"last booking, unpaid", "200", {{"BEZ_KND", "-"}, {"BEZ_VER", "-"}}, false},
      {"an earlier booking, paid", "100", {{"BEZ_KND", "+"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    seats(s);
    s.add_line(kJul6, kJul20, {{"BCH_NR", "100"}});
    Fields f = c.line;
    f["BCH_NR"] = c.booking;
    s.add_line(kJul6, kJul20, f);
    s.add_line(kJul6, kJul20, {{"BCH_NR", "200"}});
    const bool done = del(s, 2, "S{Enter}E{Enter}");
    if (c.refused) {
      EXPECT_FALSE(done);  // ends on the message
      EXPECT_SCREEN_CONTAINS(s.cs->hs, "Letzte Buchung ! Stornierung zur Zeit nicht moeglich !");
    }
    EXPECT_EQ(status(s, 2), c.refused ? "" : "STORNO");
    // A refusal leaves the allotment at 5; a cancel raises it to 6.
    EXPECT_EQ(s.allotment_left(kJul6, kOut), c.refused ? 5 : 6);
  }
  {
    SCOPED_TRACE("G: the unpaid line of the last booking is still cancelled");
    EditorStation s;
    seats(s);
    s.add_line(kJul6, kJul20, {{"BCH_NR", "200"}});
    s.add_line(kJul6, kJul20, {{"BCH_NR", "200"}, {"BEZ_KND", "+"}});
    EXPECT_TRUE(del(s, 1, "S{Enter}G{Enter}{Enter}"));
    EXPECT_EQ(status(s, 1), "STORNO");
    EXPECT_EQ(status(s, 2), "");
    EXPECT_EQ(s.allotment_left(kJul6, kOut), 6);
  }
}

TEST(Cancellation, LocksHeldElsewhereChangeNothingOfThatLine) {
  EditorStation s;
  seats(s);
  for (int i = 0; i < 3; ++i) s.add_line(kJul6, kJul20);
  // A second station on the same data, used only to hold locks that the first station runs into.
  EditorStation other(s, "V1");

  {
    SCOPED_TRACE("a line of the booking locked elsewhere");
    db::RecordLock held(other.pl(), 2);
    ASSERT_TRUE(held);
    EXPECT_FALSE(del(s, 1, "S{Enter}G{Enter}"));  // ends on the message for line 2
    EXPECT_SCREEN_CONTAINS(s.cs->hs, "Datensatz in Bearbeitung ! Spaeter nochmal versuchen !");
    // Line 3 comes after the message.
    EXPECT_TRUE(del(s, 3, "S{Enter}E{Enter}"));
    EXPECT_EQ(status(s, 1), "STORNO");
    EXPECT_EQ(status(s, 2), "");
    EXPECT_EQ(status(s, 3), "STORNO");
    EXPECT_EQ(s.allotment_left(kJul6, kOut), 7);
  }
  {
    SCOPED_TRACE("a counter locked elsewhere: the line keeps status and seats");
    // The return flight's counter record is found through order 1 by its flight key and locked by
    // the other station.
    db::WorkArea& a = other.flights();
    a.set_order(1);
    ASSERT_TRUE(a.seek(products::flight_key(kJul20, kBack), db::SeekMode::Exact));
    db::RecordLock held(a);
    ASSERT_TRUE(held);
    EXPECT_FALSE(del(s, 2, "S{Enter}E{Enter}"));
    EXPECT_SCREEN_CONTAINS(s.cs->hs, "Datensatz in Bearbeitung ! Spaeter nochmal versuchen !");
    EXPECT_EQ(status(s, 2), "");
    EXPECT_EQ(s.allotment_left(kJul6, kOut), 7);
    EXPECT_EQ(s.flight_left(kJul20, kBack), 32);
    // An undo waits for the counters it takes from just the same.
    EXPECT_FALSE(del(s, 1, "J{Enter}"));
    EXPECT_SCREEN_CONTAINS(s.cs->hs, "Datensatz in Bearbeitung ! Spaeter nochmal versuchen !");
    EXPECT_EQ(status(s, 1), "STORNO");
    EXPECT_EQ(s.allotment_left(kJul6, kOut), 7);
    EXPECT_EQ(s.flight_left(kJul20, kBack), 32);
    held.release();
    EXPECT_TRUE(del(s, 1, "J{Enter}"));  // undo works again
    EXPECT_EQ(status(s, 1), "");
    EXPECT_EQ(s.flight_left(kJul20, kBack), 31);
  }
}

TEST(Cancellation, SupervisorSettingAndTheBrowsesCodeMemory) {
  struct Case {
    const char* name;
    bool setting, supervisor;
    std::string keys;
    bool cancelled;
  };
  // With the setting, a non-supervisor is asked nothing, so an empty script ends normally and the
  // line stays active.
  const Case cases[] = {
      {"without the setting", false, false, "S{Enter}E{Enter}", true},
      {"with it, not a supervisor: no question", true, false, "", false},
      {"with it, a supervisor with the code", true, true, "chef2024S{Enter}E{Enter}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    seats(s);
    s.add_line(kJul6, kJul20);
    s.add_line(kJul6, kJul20, {{"BCH_NR", "200"}});
    s.st().settings.put(kSupervisorForCancel, c.setting);
    s.st().g.P_SV = c.supervisor;
    // P_SVC holds the hash of the code the supervisor case types before its answers.
    s.st().g.P_SVC = *core::hash_code(core::code_bytes("chef2024"), core::kCheapestHashCost);
    // x_svr starts true in each case, so false afterwards shows the handler cleared it.
    bool x_svr = true;
    EXPECT_TRUE(del(s, 1, c.keys, &x_svr));
    EXPECT_FALSE(x_svr);  // every call forgets the accepted code
    EXPECT_EQ(status(s, 1), c.cancelled ? "STORNO" : "");
  }
  {
    SCOPED_TRACE("without the cancel right Del is no one's key");
    EditorStation s;
    s.add_line(kJul6, kJul20);
    s.st().g.B(6) = false;
    bool x_svr = true;
    EXPECT_TRUE(del(s, 1, "", &x_svr));  // no question asked
    EXPECT_TRUE(x_svr);
    EXPECT_EQ(status(s, 1), "");
  }
}

// Each station's undo meets counters the other holds for its own change:
// seats it could not take again must keep the line cancelled.
TEST(Cancellation, TwoStationsCancellingAndRestoringOneBookingKeepEveryCounter) {
  // Each station runs 150 rounds over six lines. Per line it runs a cancel, an undo and a mark,
  // each of which may meet the other station's locks.
  constexpr int kLines = 6, kRounds = 150;
  EditorStation s;
  s.add_flight(kJul6, kOut, 100, 100);
  s.add_allotment(kJul6, kOut, "005", 100, 100);
  s.add_flight(kJul20, kBack, 100, 100);
  for (int i = 0; i < kLines; ++i) s.add_line(kJul6, kJul20, i == 2 ? Fields{{"SEX", "INF"}} : Fields{});
  s.add_line(kJul6, kJul20, {{"BCH_NR", "200"}});

  const bool ok = pelora::testing::run_in_processes(2, [&](int station) {
    EditorStation e(s, "V1");
    for (int round = 0; round < kRounds; ++round)
      for (int l = 1; l <= kLines; ++l) {
        // Both stations work on every line of booking 100: one by lines, the
        // other by the whole booking; a line busy elsewhere ends on its
        // message and stays as it was.
        const std::uint32_t recno = static_cast<std::uint32_t>(station == 0 ? l : kLines + 1 - l);
        // (round + station) % 2 switches between E and G every round and gives the two stations
        // opposite answers in the same round.
        del(e, recno, (round + station) % 2 ? "S{Enter}G{Enter}" : "S{Enter}E{Enter}");
        del(e, recno, "J{Enter}");
        // Each pass ends with a mark, so a line whose last Del went through stays marked.
        del(e, recno, "L{Enter}E{Enter}");
      }
    return 0;
  });
  EXPECT_TRUE(ok);

  EditorStation check(s, "V1");
  // Every non-infant line left cancelled or marked gave back one seat, so the counters must be
  // exactly 100 plus that count, whatever the interleaving.
  int given_back = 0;
  for (std::uint32_t r = 1; r <= kLines; ++r) {
    check.pl().go_to(r);
    if (!check.field("BEMERKUNG").empty() && check.field("SEX") != "INF") ++given_back;
  }
  EXPECT_GT(given_back, 0);
  EXPECT_EQ(check.allotment_left(kJul6, kOut), 100 + given_back);
  EXPECT_EQ(check.flight_left(kJul20, kBack), 100 + given_back);
  EXPECT_EQ(check.flight_left(kJul6, kOut), 100);
}

}  // namespace
}  // namespace pelora::passengerlist
