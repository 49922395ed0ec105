// The search dialog (which rule applies, the return contract) and the
// identity editors (the customer step, the fare basis form).

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "passengerlist/passengerlist.h"

namespace pelora::passengerlist {
namespace {

using masterdata::testing::add_records;
using testing::d;
using testing::EditorStation;

// Four lines; the second is stored with an upper-case umlaut (code page 850).
void four_lines(EditorStation& s) {
  s.add_lines({{{"BCH_NR", "100"}, {"NAME", "MUELLER"}, {"VORNAME", "ANNA"}, {"VER_BCH_NR", "AB12345678XY"},
                {"E_TIX_NR", "1111"}},
               {{"BCH_NR", "200"}, {"NAME", "M\x9aLLER"}, {"VORNAME", "BERND"}},
               {{"BCH_NR", "300"}, {"NAME", "SCHMIDT"}, {"VORNAME", "CARL"}, {"E_TIX_NR", "2222"}},
               {{"BCH_NR", "400"}, {"NAME", "MUELLER"}, {"VORNAME", "ZOE"}}});
  // Each search starts from order 0 on record 2, so a search that finds nothing must leave exactly
  // that record and order.
  s.pl().set_order(0);
  s.pl().go_to(2);
}

TEST(SearchDialog, FirstRuleThatAppliesAndTheReturnContract) {
  struct Case {
    const char* name;
    std::string form;  // the keys of the form
    std::uint32_t recno;
    int order;
  };
  const Case cases[] = {
      {"name and first name", "mueller{Enter}zoe{PgDn}", 4, 2},
      {"name alone: its first line", "MUELLER{PgDn}", 1, 2},
      {"umlaut typed in lower case", "M\xc3\xbcLLER{PgDn}", 2, 2},
      {"name and booking number: the name", "SCHMIDT{Enter}{Enter}200{PgDn}", 3, 2},
      {"booking number", "{Enter}{Enter}300{PgDn}", 3, 1},
      {"operator booking number, its first 10 characters", "{Enter}{Enter}{Enter}ab12345678{PgDn}", 1, 6},
      {"ticket number", "{Enter}{Enter}{Enter}{Enter}2222{Enter}", 3, 3},
      {"not found: the next greater key", "{Enter}{Enter}350{PgDn}", 4, 1},
      {"nothing: the current line", "{PgDn}", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    four_lines(s);
    // Both modes must land on the same record and order.
    for (int mode : {0, 1}) {
      s.pl().set_order(0);
      s.pl().go_to(2);
      // The trailing Enter accepts the search; the run returns true.
      EXPECT_TRUE(s.run(c.form + "{Enter}", [&] { P_SUCH(s.st(), mode); }));
      EXPECT_EQ(s.st().areas.selected(), 1);
      EXPECT_EQ(s.pl().recno(), c.recno);
      EXPECT_EQ(s.pl().order(), c.order);
      // Part of the return contract: the dialog ends with Enter as the console's last key.
      EXPECT_EQ(s.st().console.last_key(), console::key::kEnter);
    }
  }
}

TEST(SearchDialog, KeyHelpInModeZeroAndEscSearchesNothing) {
  EditorStation s;
  four_lines(s);
  EXPECT_FALSE(s.run("SCHMIDT{PgDn}{F12}", [&] { P_SUCH(s.st(), 0); }));
  EXPECT_SCREEN_CONTAINS(*s.seen, "[Enter] : Akzeptieren  [Esc] : Korrigieren");
  EXPECT_SCREEN_CONTAINS(*s.seen, "SCHMIDT");
  // Cleared so the mode 1 check reads only that run's capture.
  s.seen.reset();
  EXPECT_FALSE(s.run("SCHMIDT{PgDn}{F12}", [&] { P_SUCH(s.st(), 1); }));
  EXPECT_FALSE(s.seen->contains("Akzeptieren"));
  // Esc: no seek, no window, the screen as it was.
  s.pl().set_order(0);
  s.pl().go_to(2);
  EXPECT_TRUE(s.run("SCHMIDT{Esc}", [&] { P_SUCH(s.st(), 0); }));
  EXPECT_EQ(s.pl().recno(), 2u);
  EXPECT_EQ(s.pl().order(), 0);
  // After Esc the form's NAME label is gone from the screen.
  EXPECT_FALSE(s.cs->hs.screen().contains("NAME ........:"));
}

TEST(NameEditor, TheLinesOwnCustomerFollowsOthersStay) {
  struct Case {
    const char* name;
    std::string knd_nr;
    // customer 12345 (the line's own) and 777 (another who bears the new name) afterwards
    std::string own_name, other_birth;
  };
  const Case cases[] = {
      {"own customer renamed", "12345", "SCHULZE", "19700101"},
      {"no customer number: only the line", "0", "MUELLER", "19700101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorStation s;
    add_records(s.st(), "KND",
                {{{"KND_NR", "12345"}, {"NAME", "MUELLER"}, {"VORNAME", "ANNA"}, {"GEB_DAT", "19600505"}},
                 {{"KND_NR", "777"}, {"NAME", "SCHULZE"}, {"VORNAME", "EVA"}, {"GEB_DAT", "19700101"}}});
    // KND_NR "0" is the line with no customer; only the line itself is renamed.
    s.add_line({}, {}, {{"KND_NR", c.knd_nr}});
    // Ctrl+Y empties each field before typing, so MS, SCHULZE and EVA replace the old values.
    // 010280 becomes 1 February 1980, and PgDn saves.
    EXPECT_TRUE(s.run("{Ctrl+Y}MS{Enter}{Ctrl+Y}schulze{Enter}{Ctrl+Y}eva{Enter}010280{PgDn}",
                      [&] { P_NAME(s.st()); }));
    EXPECT_EQ(s.st().areas.selected(), 1);
    s.pl().go_bottom();
    EXPECT_EQ(s.field("NAME"), "SCHULZE");
    EXPECT_EQ(s.field("VORNAME"), "EVA");
    EXPECT_EQ(s.field("SEX"), "MS");
    EXPECT_EQ(s.pl().date("GEB_DAT"), d(1980, 2, 1));
    // KND is opened in area 54 and sought by number under order 2; it is closed at the end of each
    // case so the next case starts without it.
    ASSERT_TRUE(core::open_table(s.st(), {"KND"}));
    db::WorkArea& knd = s.st().areas.area(54);
    knd.set_order(2);
    ASSERT_TRUE(knd.seek(expr::Value(12345), db::SeekMode::Exact));
    EXPECT_EQ(text::rtrim(knd.text("NAME")), c.own_name);
    // Only the line's own customer takes the new birth date.
    if (c.own_name == "SCHULZE") {
      EXPECT_EQ(knd.date("GEB_DAT"), d(1980, 2, 1));
    }
    // Customer 777 already bears the new name SCHULZE, yet keeps the birth date 19700101: the
    // editor does not find a customer by name.
    ASSERT_TRUE(knd.seek(expr::Value(777), db::SeekMode::Exact));
    EXPECT_EQ(text::to_dtos(knd.date("GEB_DAT")), c.other_birth);
    s.st().areas.close(54);
  }
}

// The line's own customer held by another station (its record, or the
// table opened for itself alone): the line takes the new name, the customer
// keeps the old one, and the message names the table and says so.
TEST(NameEditor, ACustomerHeldElsewhereKeepsItsNameAndThatIsSaid) {
  // Two ways of holding: a shared open with record 1 locked, or the whole table opened exclusive.
  for (const bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "the table open elsewhere alone" : "the record held elsewhere");
    EditorStation s;
    add_records(s.st(), "KND", {{{"KND_NR", "12345"}, {"NAME", "MUELLER"}, {"VORNAME", "ANNA"}}});
    s.add_line({}, {}, {{"KND_NR", "12345"}});
    core::testing::OtherStation other(s.st().data_dir());
    ASSERT_TRUE(other.areas.use(1, "KND", exclusive ? db::OpenMode::Exclusive : db::OpenMode::Shared));
    if (!exclusive) {
      other.areas.area(1).go_to(1);
      ASSERT_TRUE(other.areas.area(1).rlock());
    }
    // F12 captures the message and Enter dismisses it so the run can end.
    EXPECT_TRUE(s.run("{Ctrl+Y}MS{Enter}{Ctrl+Y}schulze{Enter}{Ctrl+Y}eva{Enter}010280{PgDn}{F12}{Enter}",
                      [&] { P_NAME(s.st()); }));
    // The other station's tables are closed before KND is read back.
    other.areas.close_all();
    ASSERT_TRUE(s.seen);
    EXPECT_SCREEN_CONTAINS(*s.seen, "(KND.DBF)");
    EXPECT_SCREEN_CONTAINS(*s.seen, "Kunde nicht angepasst !");
    s.pl().go_bottom();
    EXPECT_EQ(s.field("NAME"), "SCHULZE");
    // KND still holds one row, still named MUELLER.
    EXPECT_EQ(masterdata::testing::rows_of(s.st(), "KND", {"NAME"}), std::vector<std::string>{"MUELLER"});
  }
}

// Only the two airlines named in the test get the fare basis form. A TK line gets fields for its
// outbound and return legs; another airline's line gets the ticket number alone.
TEST(TicketEditor, FareBasisOnlyForTheTwoAirlines) {
  // TK: a field per leg with a date or a route (outbound and return here).
  {
    EditorStation s;
    s.add_line(d(2026, 7, 6), d(2026, 7, 20),
               {{"H_FLG_CODE", "TK"}, {"S_TIX_FB", "KEEP"}, {"H_TIX_FB", "OLD"}});
    // The first run only captures the form, after entering the ticket number.
    EXPECT_FALSE(s.run("{Ctrl+Y}235123{Enter}{F12}", [&] { P_TIX(s.st()); }));
    EXPECT_SCREEN_CONTAINS(*s.seen, "---------------FARE BASIS---------- ");
    EXPECT_SCREEN_CONTAINS(*s.seen, "DUS-AYT");
    EXPECT_SCREEN_CONTAINS(*s.seen, " ZWI-FLG-1  :");
    // yow and brt fill the outbound and return fare bases in upper case; S_TIX_FB, never typed
    // into, keeps KEEP.
    EXPECT_TRUE(s.run("{Ctrl+Y}235123{Enter}{Ctrl+Y}yow{Enter}brt{Enter}", [&] { P_TIX(s.st()); }));
    s.pl().go_bottom();
    EXPECT_EQ(s.field("E_TIX_NR"), "235123");
    EXPECT_EQ(s.field("H_TIX_FB"), "YOW");
    EXPECT_EQ(s.field("R_TIX_FB"), "BRT");
    EXPECT_EQ(s.field("S_TIX_FB"), "KEEP");
    // With P_LANG NL the same form carries the Dutch leg labels.
    s.st().g.P_LANG = "NL";
    EXPECT_FALSE(s.run("{Enter}{F12}", [&] { P_TIX(s.st()); }));
    EXPECT_SCREEN_CONTAINS(*s.seen, " H-VLUCHT   :");
  }
  // Another airline: the number only, every fare basis as it was.
  {
    EditorStation s;
    s.add_line(d(2026, 7, 6), d(2026, 7, 20), {{"H_TIX_FB", "OLD"}});
    // Without the form, Enter after the number ends the editor and returns true.
    EXPECT_TRUE(s.run("{Ctrl+Y}99887{Enter}", [&] { P_TIX(s.st()); }));
    s.pl().go_bottom();
    EXPECT_EQ(s.field("E_TIX_NR"), "99887");
    EXPECT_EQ(s.field("H_TIX_FB"), "OLD");
  }
}

}  // namespace
}  // namespace pelora::passengerlist
