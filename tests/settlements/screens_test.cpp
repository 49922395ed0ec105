// The settlement menu and screens on a fixture year, run by key scripts on
// a headless station.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/globals.h"
#include "core/tables.h"
#include "platform/console/frame.h"
#include "platform/console/headless_backend.h"
#include "platform/console/keys.h"
#include "settlement_station.h"
#include "settlements/accounts.h"
#include "settlements/posting.h"
#include "settlements/screen.h"

namespace pelora::settlements {
namespace {

using core::testing::CoreStation;
using testing::SettlementStation;

TEST(SettlementMenu, VariantsGateTheSides) {
  {
    // Variant "A" starts on the operator side and refuses the agency side.
    SettlementStation s("{Up}{Enter}", "A");
    EXPECT_THROW(ABR(s.cs.st), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(s.screen(), "Funktion nur bei Vermittler/Veranstalter-Version verfuegbar !");
  }
  {
    SettlementStation s("{Down}{Enter}", "V1");
    EXPECT_THROW(ABR(s.cs.st), console::ScriptExhausted);
    EXPECT_SCREEN_CONTAINS(s.screen(), "Funktion nur bei Agentur/Vermittler-Version verfuegbar !");
  }
  {
    // Esc in the side sub-menu leaves the settlement menu too, tables closed.
    SettlementStation s("{Enter}{Esc}", "V1");
    ABR(s.cs.st);
    EXPECT_FALSE(s.cs.st.areas.area(1).used());
  }
}

// Agency 011, new settlement: the form, the two collector boxes, the browse
// of the two active lines, then F7.
constexpr std::string_view kNewA01 = "{Enter}011{PgDn}  ";

TEST(SettlementScreens, NewAgencySettlementCollectsAndTotals) {
  SettlementStation s(std::string(kNewA01) + "{F7}");
  EXPECT_THROW(ABR_MENU(s.cs.st, Side::Agency), console::ScriptExhausted);
  const auto screen = s.screen();
  // Totals: VK 100.40 + 100.30 = 200.70; the cancelled and 012 lines are
  // not in the browse. The collectors found the open credit of MEIER (12.50,
  // not the 4.00 settlement 5 took) and the price difference of SCHULZ.
  // Final: 200.70 + 0.30 - 12.50 = 188.50.
  EXPECT_EQ(screen.text_at(17, 56, 12), "      200.70");
  EXPECT_EQ(screen.text_at(18, 56, 12), "        0.30");
  EXPECT_EQ(screen.text_at(19, 56, 12), "       12.50");
  EXPECT_EQ(screen.text_at(21, 56, 12), "      188.50");
  EXPECT_EQ(screen.text_at(7, 27, 12), "        8.00");
}

TEST(SettlementScreens, AmountBoxTakesTheAnswers) {
  // Alt+F7: totals box (a key), then the amount box; "N" to the credits.
  SettlementStation s(std::string(kNewA01) + "{Alt+F7} J{Enter}N{Enter}");
  EXPECT_THROW(ABR_MENU(s.cs.st, Side::Agency), console::ScriptExhausted);
  const auto screen = s.screen();
  // 200.70 + 0.30 - 0 (credits not taken) = 201.00.
  EXPECT_EQ(screen.text_at(kAmountPayRow, kAmountValueCol, 12), "      201.00");
  EXPECT_EQ(screen.text_at(14, kAmountValueCol, 12), "      188.50");
}

TEST(SettlementScreens, TabMarksTheLineWithTheClockTime) {
  // The virtual clock stands at 09:00.
  SettlementStation s(std::string(kNewA01) + "{Tab}{Enter}{Esc}");
  ABR_MENU(s.cs.st, Side::Agency);
  EXPECT_EQ(s.field_of("MEIER", "ABR_A_MARK"), "0900    ");
  EXPECT_EQ(s.field_of("SCHULZ", "ABR_A_MARK"), "        ");
  EXPECT_FALSE(s.cs.st.areas.area(1).used());
}

TEST(SettlementScreens, MarksAreClearedOnlyAfterYes) {
  // Both lines marked, then "N" to the question: the marks stay.
  SettlementStation s(std::string(kNewA01) + "{Tab}{Enter}{Down}{Tab}{Ctrl+BackSpace}N{Enter}{Esc}");
  ABR_MENU(s.cs.st, Side::Agency);
  EXPECT_EQ(s.field_of("MEIER", "ABR_A_MARK"), "0900    ");
  EXPECT_EQ(s.field_of("SCHULZ", "ABR_A_MARK"), "0900    ");
  // A new screen: Tab gives it the mark again, and "J" clears it on every
  // line of the browse.
  s.cs.hs.type(std::string(kNewA01) + "{Tab}{Enter}{Ctrl+BackSpace}J{Enter}{Esc}");
  ABR_MENU(s.cs.st, Side::Agency);
  EXPECT_EQ(s.field_of("MEIER", "ABR_A_MARK"), "        ");
  EXPECT_EQ(s.field_of("SCHULZ", "ABR_A_MARK"), "        ");
}

// Inside the main frame: the message of Ctrl+Backspace goes with the work
// it announces, and once the screen is left the frame has its sides again
// where the filter form, as wide as the screen, covered them.
TEST(SettlementScreens, MarkMessageAndFilterFormLeaveNothingBehind) {
  SettlementStation s(std::string(kNewA01) + "{Tab}{Enter}{Ctrl+BackSpace}J{Enter}{F12}{Esc}");
  console::draw_main_frame(s.cs.hs.console, s.cs.hs.console.colours().standard());
  std::optional<pelora::testing::ScreenText> shot;
  s.cs.hs.console.bind_hot_key(console::key::kF12, [&] { shot.emplace(s.cs.hs.screen()); });
  ABR_MENU(s.cs.st, Side::Agency);
  ASSERT_TRUE(shot);
  EXPECT_SCREEN_LACKS(*shot, "Markierungen werden entfernt");
  std::string grid_bottom = "└";
  for (int i = 0; i < 76; ++i) grid_bottom += "─";
  EXPECT_EQ(shot->text_at(21, 1, 78), grid_bottom + "┘") << shot->dump();
  const pelora::testing::ScreenText after = s.cs.hs.screen();
  for (int row = 5; row <= 21; ++row) {
    EXPECT_EQ(after.text_at(row, 0, 1), "║") << row << "\n" << after.dump();
    EXPECT_EQ(after.text_at(row, 79, 1), "║") << row << "\n" << after.dump();
  }
}

// The same user at a second station: the credits copy the first station's
// screen holds is that user's work table, and the refusal names it.
TEST(SettlementScreens, TheSameUserAtASecondStationIsToldWhichWorkTableIsHeld) {
  SettlementStation s(std::string(kNewA01) + "{F12}{Esc}");
  CoreStation second(s.cs, "{Enter}011{PgDn}");  // the form; then the credits are collected
  second.st.g = s.cs.st.g;
  second.st.apply_directories();
  std::optional<pelora::testing::ScreenText> told;
  s.cs.hs.console.bind_hot_key(console::key::kF12, [&] {
    EXPECT_THROW(ABR_MENU(second.st, Side::Agency), console::ScriptExhausted);
    told.emplace(second.hs.backend.screen());
  });
  ABR_MENU(s.cs.st, Side::Agency);
  ASSERT_TRUE(told);
  EXPECT_SCREEN_CONTAINS(*told, "Offene Datei, Zugriff zur Zeit nicht moeglich ! (TMPB_1.DBF)");
}

TEST(SettlementScreens, SettlementRunNeedsTheAgencyAndUnpaidLines) {
  // No agency code and BEZ(K) blank: both refusals, one after the other.
  SettlementStation s("{Enter}{Enter} {PgDn}{Alt+F7} ");
  EXPECT_THROW(ABR_MENU(s.cs.st, Side::Agency), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(s.screen(), "Funktion nicht ausfuehrbar! Bezahlung der Kunde nicht mit <-> markiert !");
}

// The credits and price differences the screen's collectors counted are
// stamped with the new settlement by its posting.
TEST(SettlementScreens, StampersTakeWhatTheScreenCollected) {
  SettlementStation s("  ");  // a key for each collector box
  core::Station& st = s.cs.st;
  ASSERT_TRUE(core::open_tables(st, {{"ABRA", 11}, {"PL_", 1}, {"RECH"}}));
  SettlementScreen screen(st, Side::Agency, Mode::NewSettlement);
  screen.x.X_AGT_CODE = "011";
  ASSERT_TRUE(run_collector(screen, SlotKind::Credit, 0));
  ASSERT_TRUE(run_collector(screen, SlotKind::PriceDifference, 0));
  EXPECT_EQ(screen.totals.RCK_GES, Money::cents(1250));
  EXPECT_EQ(screen.totals.PDF_GES, Money::cents(30));
  NewSettlement n;
  n.party = "011";
  n.sums = total_area(st.areas.area(1), Side::Agency, {});
  n.base = settlement_base(n.sums, Side::Agency, false);
  n.amount = final_amount(n.base, screen.totals.PDF_GES, screen.totals.RCK_GES, false);
  n.entry.pay.X_ZAHL_DAT = *text::Date::from_ymd(2026, 1, 15);
  n.credits = &screen.credits;
  n.diffs = &screen.diffs;
  const PostResult r = post_settlement(st, n);
  ASSERT_EQ(r.status, PostStatus::Posted);
  EXPECT_EQ(r.not_stamped, std::vector<CollectedSlot>{});
  st.areas.close_all();
  const std::string number = text::padl(std::to_string(r.number), 8);
  EXPECT_EQ(s.field_of("MEIER", "RCK_ANR1"), number);
  EXPECT_EQ(s.field_of("SCHULZ", "PDF_ANR2"), number);
  EXPECT_EQ(s.field_of("ALTLINIE", "RCK_ANR1"), "       5");
}

TEST(SettlementScreens, OldSettlementShowsItsLinesAndWhatItTook) {
  SettlementStation s("{Down}{Enter}5{Enter}  ");
  EXPECT_THROW(ABR_MENU(s.cs.st, Side::Agency), console::ScriptExhausted);
  const auto screen = s.screen();
  EXPECT_SCREEN_CONTAINS(screen, "AGT-Abrechnungsnr.:5  (Direktinkasso)");
  EXPECT_SCREEN_CONTAINS(screen, "Guthaben: 4.00");
  EXPECT_SCREEN_CONTAINS(screen, "ALTLINIE");
  EXPECT_SCREEN_LACKS(screen, "MEIER");
}

// Ctrl+F8 in a new settlement: the booking window of the current line, in
// info mode (no "[Enter] : Akzeptieren" help).
TEST(SettlementScreens, CtrlF8ShowsTheBookingWindowOfTheLine) {
  SettlementStation s(std::string(kNewA01) + "{Down}{Ctrl+F8}");
  EXPECT_THROW(ABR_MENU(s.cs.st, Side::Agency), console::ScriptExhausted);
  const auto screen = s.screen();
  EXPECT_SCREEN_CONTAINS(screen, "EK-PRS   :");
  EXPECT_SCREEN_CONTAINS(screen, "SCHULZ");
  EXPECT_SCREEN_LACKS(screen, "Akzeptieren");
  EXPECT_SCREEN_LACKS(screen, "noch nicht verfuegbar");
}

// Ctrl+F10 in the old-settlements list: the raw edit of the cell under the
// cursor (here the amount of settlement 5), for the raw-edit user only.
TEST(SettlementScreens, CtrlF10EditsASettlementCellForTheRawEditUserOnly) {
  for (const auto& [user, amount] : {std::pair{"KORAX", "30"}, std::pair{"ANNA", "23.80"}}) {
    SCOPED_TRACE(user);
    SettlementStation s(
        "{Down}{Down}{Enter}"                      // "Alte Abrech. (Resultat)"
        "{Enter}{Enter}{Enter}"                    // filter form left empty
        "{Right}{Right}{Right}{Ctrl+F10}30{Enter}"  // ABR-BETRAG
        "{Esc}");
    s.cs.st.g.P_BENUTZER = user;
    ABR_MENU(s.cs.st, Side::Agency);
    EXPECT_EQ(s.rows("ABRA2026", {"ABR_A_NR", "BETRAG"}), (std::vector<std::string>{std::string("5|") + amount}));
    EXPECT_SCREEN_LACKS(s.screen(), "noch nicht verfuegbar");
  }
}

// Ctrl+Enter in the old-settlements list of either side, on settlement 42
// (607.40, paid 600.00, the rest later): the supervisor code given for the
// remark, which is edited, the number and the party are not offered,
// whatever is typed there, so both rows stay settlement 42 of its party
// with nothing open.
TEST(SettlementScreens, CtrlEnterDoesNotOfferTheNumberOrThePartyOfASettlement) {
  struct Case {
    Side side;
    const char* table;
    const char* number;
    const char* party;
    const char* code;
    const char* paid;  // the amount field of a payment
    const char* labels[2];  // of the settlement's totals: paid, rest
  } cases[] = {
      {Side::Agency, "ABRA", "ABR_A_NR", "AGT_CODE", "013", "EINNAHME",
       {" Einzahlungen von AGT. :", " Restbetrag ...........:"}},
      {Side::Operator, "ABRV", "ABR_V_NR", "VER_CODE", "030", "AUSGABE",
       {" Auszahlungen  an VER. :", " Restbetrag ...........:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    SettlementStation s(
        "{Down}{Down}{Enter}"                        // "Alte Abrech. (Resultat)"
        "{Enter}{Enter}{Enter}"                      // filter form left empty
        "{Ctrl+PgDn}{Up}"                            // the first row of 42
        "{Right*9}{Ctrl+Enter}chef2024REST SPAETER{Enter}"  // BEMERKUNG
        "{Ctrl+Home}{Ctrl+Enter}99{Enter}"           // ABR-NR
        "{Right}{Ctrl+Enter}099{Enter}"              // AGT / VER
        "{Ctrl+F7}{F12} {Esc}");                     // the settlement's totals
    s.cs.st.g.P_SVC = core::legacy_form(std::vector<int>{'c', 'h', 'e', 'f', '2', '0', '2', '4'});
    {
      db::WorkArea* a = core::open_table(s.cs.st, {c.table});
      ASSERT_NE(a, nullptr);
      for (const auto& [amount, paid] : {std::pair{607.40, 600.00}, std::pair{0.0, 7.40}}) {
        ASSERT_TRUE(a->append_blank());
        a->set_num(c.number, 42);
        a->set_text(c.party, c.code);
        a->set_num("BETRAG", amount);
        a->set_num(c.paid, paid);
        a->unlock();
      }
      s.cs.st.areas.close_all();
    }
    std::optional<pelora::testing::ScreenText> totals;
    s.cs.hs.console.bind_hot_key(console::key::kF12, [&] { totals.emplace(s.cs.hs.screen()); });
    EXPECT_NO_THROW(ABR_MENU(s.cs.st, c.side));
    s.cs.hs.console.unbind_hot_key(console::key::kF12);
    std::vector<std::string> rows = s.rows(std::string(c.table) + "2026", {c.number, c.party, "BETRAG", c.paid, "BEMERKUNG"});
    std::erase_if(rows, [](const std::string& r) { return r.starts_with("5|"); });
    EXPECT_EQ(rows, (std::vector<std::string>{std::string("42|") + c.code + "|607.40|600|REST SPAETER",
                                              std::string("42|") + c.code + "|0|7.40|"}));
    ASSERT_TRUE(totals);
    EXPECT_SCREEN_CONTAINS(*totals, std::string(c.labels[0]) + "      607.40");
    EXPECT_SCREEN_CONTAINS(*totals, std::string(c.labels[1]) + "        0.00");
  }
}

TEST(SettlementScreens, UnknownOldSettlementFindsNothing) {
  SettlementStation s("{Down}{Enter}77{Enter}  ");
  EXPECT_THROW(ABR_MENU(s.cs.st, Side::Agency), console::ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(s.screen(), "Kein Eintrag ! Bitte eine Taste druecken !");
  EXPECT_FALSE(s.cs.st.areas.area(1).used());
}

}  // namespace
}  // namespace pelora::settlements
