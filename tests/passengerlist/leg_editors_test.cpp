// The leg changes: the seat counters before and after every transition of
// a leg, the refusals, the extra flight, the swap and the free baggage.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "cell_browse.h"
#include "editor_fixture.h"
#include "passengerlist/passengerlist.h"
#include "platform/text/strings.h"
#include "products/flight_keys.h"
#include "support/processes.h"

namespace pelora::passengerlist {
namespace {

using testing::d;
using testing::EditorStation;
using testing::kBack;
using testing::kOut;

using testing::kJul13;
using testing::kJul20;
using testing::kJul6;

// Outbound flights on 6, 13 and 20 July with 50 seats (40 left), the return
// on 20 July; the agency 005 has an allotment with seats on 13 July.
void flights(EditorStation& s) {
  s.add_flight(kJul6, kOut, 50, 40);
  s.add_flight(kJul13, kOut, 50, 40);
  s.add_flight(kJul20, kOut, 50, 40);
  s.add_flight(kJul20, kBack, 50, 40);
  s.add_allotment(kJul6, kOut, "005", 10, 5);
}

// The search form typed with a date, "Schnell-Suche", Enter on the
// warning that the agency has no allotment with seats that day (V1 and V2
// only) and Enter on the first flight of the chooser (the date typed).
std::string quick(std::string_view ddmmyy, bool no_allotment = false) {
  return std::string(ddmmyy) + "{PgDn}{Enter}" + (no_allotment ? "{Enter}" : "") + "{Enter}";
}

TEST(LegMove, TakesTheNewSeatAndGivesTheOldBack) {
  struct Case {
    const char* name;
    std::string sex;
    int allot_left_6;       // allotment of 005 on 6 July (the old flight), -1: none
    int allot_left_13;      // allotment of 005 on 13 July (the new flight), -1: none
    std::string to;         // date typed
    // expected after: flight 6, flight 13, allotment 6, allotment 13
    int f6, f13, a6, a13;
  };
  const Case cases[] = {
      {"allotment with seats on both", "MRS", 5, 3, "130726", 40, 40, 6, 2},
      {"full allotment on the new flight: the flight gives", "MRS", 5, 0, "130726", 40, 39, 6, 0},
      {"no allotment", "MRS", -1, -1, "130726", 41, 39, -9999, -9999},
      {"infant moves no seat", "INF", 5, 3, "130726", 40, 40, 5, 3},
      {"the same flight again", "MRS", -1, -1, "060726", 40, 40, -9999, -9999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    s.add_flight(kJul6, kOut, 50, 40);
    s.add_flight(kJul13, kOut, 50, 40);
    if (c.allot_left_6 >= 0) s.add_allotment(kJul6, kOut, "005", 10, c.allot_left_6);
    if (c.allot_left_13 >= 0) s.add_allotment(kJul13, kOut, "005", 10, c.allot_left_13);
    s.add_line(kJul6, {}, {{"SEX", c.sex}});
    const bool warned = c.to == "060726" ? c.allot_left_6 <= 0 : c.allot_left_13 <= 0;
    EXPECT_TRUE(s.run(quick(c.to, warned), [&] { EXPECT_TRUE(P_HR_AEX(s.st(), 'H')); }));
    EXPECT_EQ(s.flight_left(kJul6, kOut), c.f6);
    EXPECT_EQ(s.flight_left(kJul13, kOut), c.f13);
    EXPECT_EQ(s.allotment_left(kJul6, kOut), c.a6);
    EXPECT_EQ(s.allotment_left(kJul13, kOut), c.a13);
    s.pl().go_bottom();
    EXPECT_EQ(s.pl().date("H_ABFLGDAT"), c.to == "130726" ? kJul13 : kJul6);
    EXPECT_EQ(s.field("H_FLG_TAG"), "MO");
    EXPECT_EQ(s.field("H_BEM"), "");
  }
}

TEST(LegMove, TypedFilterIsAddedToTheAgencyAllotments) {
  // Two agencies' allotments on 13 July: "Filter" with the airline shows
  // only the line's agency's, so the seat is taken on the record chosen.
  EditorStation s;
  s.add_flight(kJul6, kOut, 50, 40);
  s.add_flight(kJul13, kOut, 50, 40);
  s.add_allotment(kJul13, kOut, "004", 10, 9);
  s.add_allotment(kJul13, kOut, "005", 10, 3);
  s.add_line(kJul6, {});
  EXPECT_TRUE(s.run("130726{Enter}XQ{PgDn}{Down}{Enter}{Enter}", [&] { P_HR_AEX(s.st(), 'H'); }));
  EXPECT_EQ(s.allotment_left(kJul13, kOut, "004"), 9);
  EXPECT_EQ(s.allotment_left(kJul13, kOut, "005"), 2);
  EXPECT_EQ(s.flight_left(kJul6, kOut), 41);
}

TEST(LegMove, EmptyDateWarnsAndSearchesTheFlights) {
  EditorStation s;
  flights(s);
  s.add_line(kJul6, {});
  EXPECT_FALSE(s.run("{PgDn}{Enter}{F12}", [&] { P_HR_AEX(s.st(), 'H'); }));
  EXPECT_SCREEN_CONTAINS(*s.seen, "Agenturkontingent nicht vergeben oder voll !");
}

TEST(LegMove, Refusals) {
  struct Case {
    const char* name;
    std::string variant;
    bool supervisor;
    char leg;
    std::string blocked;
    int left;
    std::string answer;  // to the request question ("" when none is asked)
    std::string mark_before;
    bool changed;
    std::string mark_after;
  };
  const Case cases[] = {
      {"blocked flight", "V1", false, 'H', "X", 10, "", "", false, ""},
      {"full flight in V1", "V1", false, 'H', "", 0, "", "", false, ""},
      {"full flight in V2", "V2", false, 'R', "", 0, "", "", false, ""},
      {"full flight in V3 is taken", "V3", false, 'H', "", 0, "", "", true, ""},
      {"supervisor on request, outbound", "V1", true, 'H', "", 0, "J", "", true, "REQ-H"},
      {"supervisor on request, outbound after return", "V1", true, 'H', "", 0, "J", "REQ-R", true, "REQ-HR"},
      {"supervisor on request, return", "V2", true, 'R', "", -2, "J", "REQ-H", true, "REQ-HR"},
      {"supervisor says no", "V1", true, 'H', "", 0, "N", "", false, ""},
      {"full intermediate leg, supervisor too", "V1", true, 'S', "", 0, "", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s(c.variant);
    s.st().g.P_SV = c.supervisor;
    s.add_flight(kJul6, kOut, 50, 40);
    s.add_flight(kJul20, kBack, 50, 40);
    s.add_flight(kJul13, kOut, 50, c.left, c.blocked);
    s.add_line(kJul6, kJul20, {{"BCH_BEM", c.mark_before}, {"S_FLG_CODE", "XQ"}, {"S_ABFLGDAT", "20260706"}});
    // Every message box and question gets Enter (or the answer).
    std::string keys = quick("130726", c.variant != "V3");
    if (!c.blocked.empty() || (c.left <= 0 && c.variant != "V3")) keys += "{Enter}";
    if (!c.answer.empty()) keys += c.answer + "{Enter}";
    bool changed = false;
    EXPECT_TRUE(s.run(keys, [&] { changed = P_HR_AEX(s.st(), c.leg); }));
    EXPECT_EQ(changed, c.changed);
    s.pl().go_bottom();
    const std::string p = std::string(1, c.leg) + "_";
    EXPECT_EQ(s.pl().date(p + "ABFLGDAT") == kJul13, c.changed);
    EXPECT_EQ(s.field("BCH_BEM"), c.mark_after);
    EXPECT_EQ(s.flight_left(kJul13, kOut), c.changed ? c.left - 1 : c.left);
  }
}

TEST(LegMove, ExtraFlight) {
  // Saved: a dated flight with its seats is appended and the leg takes one.
  {
    EditorStation s;
    flights(s);
    s.add_line(kJul6, {});
    const std::string keys =
        "{PgDn}{Down}{Down}{Enter}"           // "Zusatz-Flug"
        "{Ctrl+Y}270726{Enter}{Enter}999{Enter}{Enter}{Enter}{Enter}07.15{Enter}11.00{Enter}20{Enter}"
        "J{Enter}";
    EXPECT_TRUE(s.run(keys, [&] { EXPECT_TRUE(P_HR_AEX(s.st(), 'H')); }));
    const products::FlightId extra{"XQ", "999", "DUS", "AYT", ""};
    EXPECT_EQ(s.flight_left(d(2026, 7, 27), extra), 19);
    EXPECT_EQ(s.allotment_left(kJul6, kOut), 6);  // the old seat back
    s.pl().go_bottom();
    EXPECT_EQ(s.field("H_FLG_NR"), "999");
    EXPECT_EQ(s.field("H_FLG_TAG"), "MO");
  }
  // Not saved: the leg still takes the flight, no seat anywhere.
  {
    EditorStation s;
    flights(s);
    s.add_line(kJul6, {});
    EXPECT_TRUE(s.run("{PgDn}{Down}{Down}{Enter}{Ctrl+Y}270726{Enter}{Enter}999{PgDn}N{Enter}",
                      [&] { EXPECT_TRUE(P_HR_AEX(s.st(), 'H')); }));
    EXPECT_EQ(s.flight_left(d(2026, 7, 27), {"XQ", "999", "DUS", "AYT", ""}), -9999);
    s.pl().go_bottom();
    EXPECT_EQ(s.pl().date("H_ABFLGDAT"), d(2026, 7, 27));
  }
  // With the key of an existing flight: no second record, its seat taken.
  {
    EditorStation s;
    flights(s);
    s.add_line(kJul6, {});
    EXPECT_TRUE(s.run("{PgDn}{Down}{Down}{Enter}{Ctrl+Y}130726{PgDn}J{Enter}",
                      [&] { EXPECT_TRUE(P_HR_AEX(s.st(), 'H')); }));
    EXPECT_EQ(s.flight_left(kJul13, kOut), 39);
    EXPECT_EQ(s.flights().count(), 4u);
  }
  // The menu goes once chosen: the extra flight is typed in the search box
  // alone, its header and lines whole.
  {
    EditorStation s;
    flights(s);
    s.add_line(kJul6, {});
    EXPECT_FALSE(s.run("{PgDn}{Down}{Down}{Enter}{F12}", [&] { P_HR_AEX(s.st(), 'H'); }));
    ASSERT_TRUE(s.seen);
    EXPECT_SCREEN_LACKS(*s.seen, "Schnell-Suche");
    EXPECT_SCREEN_LACKS(*s.seen, "Zusatz-Flug");
    EXPECT_EQ(s.seen->text_at(7, 7, 68),
              " DATUM     FLG-NR    VON  NACH  VIA  TAG   ABFLG  ANKNF   KONT(G/R) ") << s.seen->dump();
    std::string bottom = "└";
    for (int i = 0; i < 68; ++i) bottom += "─";
    EXPECT_EQ(s.seen->text_at(10, 6, 70), bottom + "┘") << s.seen->dump();
  }
  // "Filter" finding nothing offers the extra flight.
  {
    EditorStation s;
    flights(s);
    s.add_line(kJul6, {});
    EXPECT_FALSE(s.run("{Enter}ZZ{PgDn}{Down}{Enter}{Enter}{F12}", [&] { P_HR_AEX(s.st(), 'H'); }));
    ASSERT_TRUE(s.seen);
    EXPECT_SCREEN_CONTAINS(*s.seen, "Flug nicht gefunden !  Zusatzflug (J/N) ?");
  }
}

TEST(LegStates, OpenVoidAndBackWithTheirSeats) {
  EditorStation s;
  flights(s);
  s.add_line(kJul6, kJul20);
  // booked -> OPEN: seat back to the allotment, the route stays.
  P_HR_OPX(s.st(), 'H');
  EXPECT_EQ(s.allotment_left(kJul6, kOut), 6);
  s.pl().go_bottom();
  EXPECT_EQ(s.field("H_BEM"), "OPEN");
  EXPECT_EQ(s.field("H_VON"), "DUS");
  EXPECT_TRUE(s.pl().date("H_ABFLGDAT").empty());
  // OPEN -> VOID: no seat, the route goes.
  P_HR_VO(s.st(), 'H');
  EXPECT_EQ(s.allotment_left(kJul6, kOut), 6);
  EXPECT_EQ(s.field("H_BEM"), "");
  EXPECT_EQ(s.field("H_VON"), "");
  // VOID -> OPEN: no seat; an OPEN leg without route.
  P_HR_OPX(s.st(), 'H');
  EXPECT_EQ(s.field("H_BEM"), "OPEN");
  // OPEN -> booked: the new seat taken, nothing given back.
  EXPECT_TRUE(s.run(quick("200726", true), [&] { EXPECT_TRUE(P_HR_AEX(s.st(), 'H')); }));
  EXPECT_EQ(s.flight_left(kJul20, kOut), 39);
  EXPECT_EQ(s.allotment_left(kJul6, kOut), 6);
  // booked -> VOID: seat back.
  P_HR_VO(s.st(), 'R');
  EXPECT_EQ(s.flight_left(kJul20, kBack), 41);
  EXPECT_EQ(s.field("R_FLG_CODE"), "");
}

TEST(LegStates, MenuRunsOnlyTheItemOfTheLegsStateAndRecomputesTheKind) {
  struct Case {
    const char* name;
    std::string keys;  // after "Flugart aendern" J
    std::string h_bem;
    bool h_dated;
    std::string flg_art;
  };
  // Items of the outbound leg: 1 -> VOID, 2 -> OPEN, 3 OPEN -> leg, 4 VOID -> leg, 5 VOID -> OPEN.
  const Case cases[] = {
      {"-> OPEN on a booked leg", "{Down}{Enter}", "OPEN", false, "RT"},
      {"-> VOID on a booked leg", "{Enter}", "", false, "OW"},
      {"VOID -> OPEN on a booked leg does nothing", "{Down}{Down}{Down}{Down}{Enter}", "", true, "RT"},
      {"Esc", "{Esc}", "", true, "RT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    flights(s);
    s.add_line(kJul6, kJul20, {{"FLG_ART", "XX"}});
    EXPECT_TRUE(s.run("J{Enter}" + c.keys + "{Enter}", [&] { P_FLG_AX(s.st()); }));
    s.pl().go_bottom();
    EXPECT_EQ(s.field("H_BEM"), c.h_bem);
    EXPECT_EQ(!s.pl().date("H_ABFLGDAT").empty(), c.h_dated);
    EXPECT_EQ(s.field("FLG_ART"), c.flg_art);
  }
}

TEST(LegStates, MenuTexts) {
  EditorStation s;
  s.add_line(kJul6, kJul20);
  EXPECT_FALSE(s.run("J{Enter}{F12}", [&] { P_FLG_AX(s.st()); }));
  ASSERT_TRUE(s.seen);
  EXPECT_SCREEN_CONTAINS(*s.seen, "Hinflug     -> VOID       ");
  EXPECT_SCREEN_CONTAINS(*s.seen, "OPEN (R)    -> Rueckflug  ");
  EXPECT_SCREEN_CONTAINS(*s.seen, "VOID (Z-1)  -> Zwi.-flg-1 ");
  EXPECT_SCREEN_CONTAINS(*s.seen, "VOID (Z-2)  -> Zwi.-Flg-2 ");
  EXPECT_SCREEN_CONTAINS(*s.seen, "VOID (Z-6)  -> OPEN       ");
  EXPECT_EQ(s.seen->text_at(4, 38, 25), "VOID (Z-3)  -> Zwi.-Flg-3");
  EXPECT_EQ(s.seen->text_at(1, 38, 26), "Zwi.-Flg-3  -> VOID       ");
}

TEST(LegStates, TicketWarningInV1) {
  EditorStation s("V1");
  flights(s);
  s.add_line(kJul6, kJul20, {{"E_TIX_NR", "1234567890"}});
  // The two warnings, then "N": nothing changes.
  EXPECT_TRUE(s.run("{Enter}{Enter}N{Enter}", [&] { P_HR_OP(s.st(), 'H'); }));
  s.pl().go_bottom();
  EXPECT_FALSE(s.pl().date("H_ABFLGDAT").empty());
  // "J", the question, the check message: OPEN.
  EXPECT_TRUE(s.run("{Enter}{Enter}J{Enter}J{Enter}{Enter}", [&] { P_HR_OP(s.st(), 'H'); }));
  EXPECT_EQ(s.field("H_BEM"), "OPEN");
  // The Dutch texts of the VOID editor.
  s.st().g.P_LANG = "NL";
  EXPECT_FALSE(s.run("{F12}", [&] { P_HR_VO(s.st(), 'R'); }));
  EXPECT_SCREEN_CONTAINS(*s.seen, "Ticket was al gebruikt !");
}

TEST(LegLocks, ALockedCounterOrLineChangesNothing) {
  EditorStation s;
  flights(s);
  s.add_line(kJul6, kJul20);
  auto other = masterdata::testing::station_on(*s.cs);
  other->st.apply_directories();
  ASSERT_TRUE(core::open_table(other->st, {"FLGKONTA"}));
  db::WorkArea& a = other->st.areas.area(products::kAreaFLGKONTA);
  ASSERT_TRUE(a.seek(products::allotment_key(kJul6, kOut, "005"), db::SeekMode::Exact));
  db::RecordLock held(a);
  ASSERT_TRUE(held);
  EXPECT_TRUE(s.run("{Enter}", [&] { P_HR_OPX(s.st(), 'H'); }));
  s.pl().go_bottom();
  EXPECT_FALSE(s.pl().date("H_ABFLGDAT").empty());
  EXPECT_EQ(s.allotment_left(kJul6, kOut), 5);
  // The move takes nothing either while the old counter is held.
  EXPECT_TRUE(s.run(quick("130726", true) + "{Enter}", [&] { EXPECT_FALSE(P_HR_AEX(s.st(), 'H')); }));
  EXPECT_EQ(s.flight_left(kJul13, kOut), 40);
  held.release();
  P_HR_OPX(s.st(), 'H');
  EXPECT_EQ(s.allotment_left(kJul6, kOut), 6);
}

// A leg change writes the line's leg, not the rest of the line as it was
// when the change began: a request mark another station saved while the
// new flight was being chosen stays.
TEST(LegLocks, AMarkSavedElsewhereWhileTheFlightIsChosenStays) {
  EditorStation a;
  flights(a);
  a.add_line(kJul6, kJul20, {{"BCH_BEM", "OK"}});
  const std::uint32_t recno = a.pl().recno();
  EditorStation b(a, "V1");
  b.pl().go_to(recno);
  a.cs->hs.console.bind_hot_key(console::key::kF11, [&] {
    b.cs->hs.type("{Enter}{Ctrl+Y}REQ-R{Enter}");
    testing::browse_cells(b, {{"BEM", "BCH_BEM", "@!"}}, [&](const Cell& c) { P_AEND(b.st(), c); });
  });
  EXPECT_TRUE(a.run("130726{F11}{PgDn}{Enter}{Enter}{Enter}", [&] { EXPECT_TRUE(P_HR_AEX(a.st(), 'H')); }));
  a.pl().go_to(recno);
  EXPECT_EQ(a.pl().date("H_ABFLGDAT"), kJul13);
  EXPECT_EQ(a.field("BCH_BEM"), "REQ-R");
}

// Enter on the outbound flight, "J", a date, "Schnell-Suche" and Enter on
// a flight while another station holds the line (its name editor open) or
// a counter the move needs: the refusal names what is held, and neither
// the line nor a counter changes. Once nothing is held the same keys move
// the leg.
TEST(LegLocks, TheRefusalNamesTheLineOrCounterHeldElsewhere) {
  struct Case {
    const char* name;
    std::function<void(EditorStation& b, const std::function<void()>& attempt)> hold;
    const char* named;
  };
  auto counter = [](db::WorkArea& a, const std::string& key, const std::function<void()>& attempt) {
    a.set_order(1);
    ASSERT_TRUE(a.seek(key, db::SeekMode::Exact));
    db::RecordLock held(a);
    ASSERT_TRUE(held);
    attempt();
  };
  const Case cases[] = {
      {"the line in the name editor",
       [](EditorStation& b, const std::function<void()>& attempt) {
         b.cs->hs.console.bind_hot_key(console::key::kF11, attempt);
         EXPECT_TRUE(b.run("{F11}{Esc}", [&] { P_NAME(b.st()); }));
       },
       "(BCH-NR 100)"},
      {"the old flight's allotment",
       [&](EditorStation& b, const std::function<void()>& attempt) {
         counter(b.allotments(), products::allotment_key(kJul6, kOut, "005"), attempt);
       },
       "(FLGKONTA.DBF)"},
      {"the new flight",
       [&](EditorStation& b, const std::function<void()>& attempt) {
         counter(b.flights(), products::flight_key(kJul13, kOut), attempt);
       },
       "(FLGKONT.DBF)"},
  };
  // Enter on the column, the question, the search, then the refusal (F12
  // takes its picture) and the price reminder.
  const std::string keys = "J{Enter}" + quick("130726", true) + "{F12}{Enter}{Enter}";
  auto enter_on_flight = [](EditorStation& s) {
    testing::press(s, Layout::T1, console::key::kEnter, "H_FLG_CODE+' '+H_FLG_NR");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation a;
    flights(a);
    a.add_line(kJul6, kJul20);
    const std::uint32_t recno = a.pl().recno();
    EditorStation b(a, "V1");
    b.pl().go_to(recno);
    bool ran = false;
    c.hold(b, [&] {
      a.pl().go_to(recno);
      ran = a.run(keys, [&] { enter_on_flight(a); });
    });
    EXPECT_TRUE(ran);
    ASSERT_TRUE(a.seen);
    EXPECT_SCREEN_CONTAINS(*a.seen,
                           std::string("Buchung oder Flug zur Zeit gesperrt ! Nichts geaendert ! ") + c.named);
    a.pl().go_to(recno);
    EXPECT_EQ(a.pl().date("H_ABFLGDAT"), kJul6);
    EXPECT_EQ(a.flight_left(kJul6, kOut), 40);
    EXPECT_EQ(a.flight_left(kJul13, kOut), 40);
    EXPECT_EQ(a.allotment_left(kJul6, kOut), 5);

    a.pl().go_to(recno);
    EXPECT_TRUE(a.run("J{Enter}" + quick("130726", true) + "{Enter}", [&] { enter_on_flight(a); }));
    a.pl().go_to(recno);
    EXPECT_EQ(a.pl().date("H_ABFLGDAT"), kJul13);
    EXPECT_EQ(a.allotment_left(kJul6, kOut), 6);
    EXPECT_EQ(a.flight_left(kJul13, kOut), 39);
  }
}

TEST(LegSwapAndBaggage, SwapKeepsSeatsAndBaggageStays) {
  EditorStation s;
  flights(s);
  s.add_line(kJul6, kJul20, {{"H_FG", "20"}, {"R_FG", "30"}, {"H_BEM", "X"}});
  P_HR_RH(s.st());
  s.pl().go_bottom();
  EXPECT_EQ(s.field("H_FLG_NR"), "813");
  EXPECT_EQ(s.pl().date("H_ABFLGDAT"), kJul20);
  EXPECT_EQ(s.field("R_FLG_NR"), "812");
  EXPECT_EQ(s.field("R_BEM"), "X");
  EXPECT_EQ(s.field("H_FG"), "20");
  EXPECT_EQ(s.allotment_left(kJul6, kOut), 5);
  EXPECT_EQ(s.flight_left(kJul20, kBack), 40);
}

TEST(LegSwapAndBaggage, FreeBaggageOnlyForLegsWithAnAirline) {
  EditorStation s;
  s.add_line(kJul6, kJul20, {{"H_FG", "20"}});
  EXPECT_TRUE(s.run("{Ctrl+Y}15{Enter}{Ctrl+Y}25{Enter}", [&] { P_FG(s.st()); }));
  s.pl().go_bottom();
  EXPECT_EQ(s.field("H_FG"), "15");
  EXPECT_EQ(s.field("R_FG"), "25");
  std::array<std::string, 8> codes{"XQ ", "   ", "   ", "   ", "   ", "   ", "   ", "   "};
  std::array<std::string, 8> fg{"  ", "  ", "  ", "  ", "  ", "  ", "  ", "  "};
  EXPECT_TRUE(s.run("30{Enter}", [&] { P_FGX(s.st(), codes, fg); }));
  EXPECT_EQ(fg[0], "30");
  EXPECT_EQ(fg[7], "  ");
}

// Four stations change the legs of their own lines on the same flights at
// once: moves, OPEN, VOID and back. Allotments keep seats left and there
// are no intermediate legs, so every counter must end where the lines put
// it: its start minus the legs standing on it at the end plus those at the
// start. A change that could not have its locks wrote nothing, so it does
// not count either way.
TEST(LegLocks, FourStationsChangingLegsAtOnceKeepEveryCounter) {
  constexpr int kStations = 4, kLinesEach = 2, kRounds = 6;
  EditorStation s("V3");
  s.add_flight(kJul6, kOut, 100, 100);
  s.add_flight(kJul13, kOut, 100, 100);
  s.add_flight(kJul20, kOut, 100, 100);
  s.add_flight(kJul20, kBack, 100, 100);
  s.add_allotment(kJul13, kOut, "005", 500, 500);
  for (int i = 0; i < kStations * kLinesEach; ++i) s.add_line(kJul6, kJul20);
  // Legs standing on each counter now (the lines took no seats yet: the
  // counters start as they are, and only changes move them).
  const std::string f6 = products::flight_key(kJul6, kOut), f13 = products::flight_key(kJul13, kOut),
                    f20 = products::flight_key(kJul20, kOut), r20 = products::flight_key(kJul20, kBack);
  const std::string a13 = products::allotment_key(kJul13, kOut, "005");
  auto legs_on = [&](EditorStation& e) {
    std::map<std::string, int> n;
    e.pl().set_order(0);
    for (e.pl().go_top(); !e.pl().eof(); e.pl().skip())
      for (const char* p : {"H_", "R_"}) {
        const text::Date date = e.pl().date(std::string(p) + "ABFLGDAT");
        if (date.empty()) continue;
        const std::string key = products::flight_key(date, products::leg_id_of(e.pl(), p));
        ++n[key == f13 ? a13 : key];
      }
    return n;
  };
  const std::map<std::string, int> before = legs_on(s);

  const bool ok = pelora::testing::run_in_processes(kStations, [&](int station) {
    EditorStation e(s, "V3");
    for (int round = 0; round < kRounds; ++round)
      for (int l = 0; l < kLinesEach; ++l) {
        const std::uint32_t recno = static_cast<std::uint32_t>(station * kLinesEach + l + 1);
        auto on_line = [&](std::string_view keys, auto fn) {
          e.st().areas.select(1);
          e.pl().set_order(0);
          e.pl().go_to(recno);
          e.run(keys, fn);  // a refused change ends on its message: nothing was written
        };
        on_line(quick(round % 2 ? "200726" : "130726"), [&] { P_HR_AEX(e.st(), 'H'); });
        on_line("", [&] { P_HR_OPX(e.st(), 'H'); });
        on_line(quick("060726"), [&] { P_HR_AEX(e.st(), 'H'); });
        on_line("", [&] { P_HR_VO(e.st(), 'R'); });
        on_line("", [&] { P_HR_VO(e.st(), 'H'); });
        on_line(quick("200726"), [&] { P_HR_AEX(e.st(), 'H'); });
        on_line(quick("200726"), [&] { P_HR_AEX(e.st(), 'R'); });
      }
    return 0;
  });
  EXPECT_TRUE(ok);

  auto count = [](const std::map<std::string, int>& m, const std::string& k) {
    const auto it = m.find(k);
    return it == m.end() ? 0 : it->second;
  };
  EditorStation check(s, "V3");
  const std::map<std::string, int> after = legs_on(check);
  EXPECT_GT(count(after, r20) + count(after, f20), count(before, r20) + count(before, f20));
  for (const std::string& k : {f6, f20, r20}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(EditorStation::left(check.flights(), k), 100 - (count(after, k) - count(before, k)));
  }
  EXPECT_EQ(EditorStation::left(check.flights(), f13), 100);
  EXPECT_EQ(EditorStation::left(check.allotments(), a13), 500 - (count(after, a13) - count(before, a13)));
}

}  // namespace
}  // namespace pelora::passengerlist
