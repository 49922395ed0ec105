/*
 * Tests of the console toolkit routines on a station with scripted keys: colour roles, message and
 * question boxes, text conversions, file date and size lookups, print pauses, tones, the key
 * buffer, screen painting, day and month names and the text viewer. Where a routine waits for a
 * key, a test often gives it none, so it throws ScriptExhausted while waiting and the screen can
 * be checked as it stood then. Given a key, the test checks that everything the routine covered
 * comes back.
 */
#include "core/toolkit.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/dialog.h"
#include "core_fixture.h"
#include "platform/console/colour.h"
#include "platform/console/keys.h"
#include "platform/text/cp850.h"
#include "platform/text/strings.h"
#include "support/box_check.h"

namespace pelora::core {
namespace {

using testing::CoreStation;
using pelora::console::ScriptExhausted;
namespace key = pelora::console::key;

using testing::cp;

TEST(Farbe, EveryRoleOfEverySchemeIsAValidColourString) {
  // Every role from 0 below kColourRoles is paired with every scheme from 1 to kColourSchemes; a
  // throw from parse_colour_string names the malformed pair.
  for (int role = 0; role < kColourRoles; ++role)
    for (int scheme = 1; scheme <= kColourSchemes; ++scheme)
      EXPECT_NO_THROW(console::parse_colour_string(colour_of(role, scheme))) << role << "/" << scheme;
}

TEST(Farbe, SetsTheRoleOfTheUsersScheme) {
  struct Case {
    int role, scheme;
    std::string_view expected;
  } cases[] = {
      {9, 3, "W+/R,W+/W,,,N/W"},
      {0, 7, "GR+/B,N/W,W/N,,N/W"},
      {5, 2, "N/W, W+/N"},
      {18, 1, "N/W,W+/R,,,W+/W"},
      {17, 4, "W+/RG,RG+/W,,,GR+/RB"},
      {2, 9, "GR+/B,W+/BG,W/N,,N/W"},  // no such scheme: the one before login
  };
  for (const Case& c : cases) {
    // Each case gets a fresh station, so the colours one FARBE call sets cannot carry into the
    // next.
    CoreStation cs;
    cs.st.g.P_FARBEN = c.scheme;
    FARBE(cs.st, c.role);
    EXPECT_EQ(colour_of(c.role, c.scheme), c.expected);
    // The expected colours are the case's string parsed and applied to a default Colours value,
    // then compared in their standard and enhanced parts.
    const console::Colours want = console::parse_colour_string(c.expected).apply_to(console::Colours{});
    EXPECT_EQ(cs.hs.console.colours().standard(), want.standard()) << c.role << "/" << c.scheme;
    EXPECT_EQ(cs.hs.console.colours().enhanced(), want.enhanced()) << c.role << "/" << c.scheme;
  }
}

TEST(Warn, TenCharactersBoxFromColumn34To45WaitsAndRestores) {
  CoreStation cs;
  cs.st.g.P_TON = true;
  // The blanks around the text are not shown, so L = 10 and T = (80 - 10) / 2 = 35.
  EXPECT_THROW(WARN(cs.st, "   0123456789  "), ScriptExhausted);  // no key left
  // While it waits: the box, the text from column 35 (T = 35, box T-1 .. T+L).
  auto s = cs.hs.screen();
  EXPECT_EQ(s.text_at(22, 35, 10), "0123456789");
  EXPECT_EQ(s.text_at(21, 34, 1), "┌");
  EXPECT_EQ(s.text_at(21, 45, 1), "┐");
  EXPECT_EQ(s.text_at(23, 45, 1), "┘");
  ASSERT_FALSE(cs.hs.backend.tones().empty());
  // P_TON is on, so the warning sounds; 400 Hz is also what tone_spec(4) gives.
  EXPECT_EQ(cs.hs.backend.tones().back().hz, 400);

  CoreStation again("x");
  // Text where the box will stand; after the one key "x", the screen must equal the copy taken
  // before WARN.
  again.hs.console.write(22, 40, "UNTER");
  const auto screen = again.hs.console.screen();
  WARN(again.st, "0123456789");
  EXPECT_EQ(again.hs.backend.keys_left(), 0u);
  EXPECT_EQ(again.hs.console.screen(), screen);
}

TEST(Warn, WarnxLeavesTheBoxWithoutWaiting) {
  CoreStation cs;  // no keys: a wait would throw
  WARNX(cs.st, "Bitte warten !");
  EXPECT_SCREEN_CONTAINS(cs.hs, "│Bitte warten !│");
}

// Over a screen of text: a message and a question, a wait box and a wait
// note, each with a text of two rows where it has one (its box from row
// 20). Each gives back every cell it covered, colours included; the check
// of the screen tests agrees, and names the row of a box that does not.
TEST(Boxes, EachGivesBackWhatItCovered) {
  CoreStation cs("xN{Enter}");
  for (int row = 15; row <= 23; ++row)
    cs.hs.console.write(row, 0, std::string(80, static_cast<char>('A' + row - 15)), console::Attr::of(row % 16, 1));
  const console::ScreenBuffer before = cs.hs.console.screen();
  // Two 60-character words joined by a blank cannot share one row, which forces the two-row text.
  const std::string two_rows(60, 'w');
  pelora::testing::BoxCheck check(cs.hs.console);
  WARN(cs.st, two_rows + " " + two_rows);
  EXPECT_FALSE(ask_yes_no(cs.st, "Weiter (J/N) ?"));
  {
    const WaitBox wait(cs.st, two_rows + " " + two_rows);
    EXPECT_EQ(cs.hs.screen().text_at(20, 9, 1), "┌");
  }
  {
    const ScreenNote note(cs.st, 21, 1, 78, 2, "Bitte warten !");
    // Row 21 holds G ('A' + 6); the note leaves columns 0 and 79 alone and writes its text from
    // column 2 over blanks.
    EXPECT_EQ(cs.hs.screen().line(21), "G Bitte warten !" + std::string(63, ' ') + "G");
  }
  EXPECT_EQ(cs.hs.console.screen(), before);
  EXPECT_EQ(check.boxes_closed(), 4);
  EXPECT_TRUE(check.faults().empty()) << check.report();

  // A box drawn from row 20 of which only rows 21 to 23 come back.
  const console::SavedRegion rows_21_to_23 = cs.hs.console.save(21, 0, 23, 79);
  check.opening(cs.hs.console.screen(), "Bitte warten ...");
  WARNX(cs.st, two_rows + " " + two_rows);
  check.shown(cs.hs.console.screen());
  cs.hs.console.restore(rows_21_to_23);
  check.closed(cs.hs.console.screen());
  ASSERT_EQ(check.faults().size(), 1u);
  EXPECT_NE(check.faults()[0].find("row 20 before"), std::string::npos) << check.report();
  EXPECT_EQ(check.faults()[0].find("row 21"), std::string::npos) << check.report();
}

TEST(Warn, LongMessageIsWrappedInsideTheScreen) {
  CoreStation cs;
  const std::string recipient(36, 'x');
  const std::string msg = "E-Mail wird gesendet an: " + recipient + "@example.com Bitte eine Taste druecken.";
  // At more than 76 characters, the message cannot stand on one row of the box and must wrap.
  ASSERT_GT(msg.size(), 76u);
  EXPECT_THROW(WARN(cs.st, msg), ScriptExhausted);
  auto s = cs.hs.screen();
  EXPECT_SCREEN_CONTAINS(cs.hs, "Bitte eine Taste druecken.");
  EXPECT_SCREEN_CONTAINS(cs.hs, recipient + "@example.com");
  // Every box corner lies on the screen: the top row moved up by one.
  EXPECT_TRUE(s.find("┌").has_value());
  // Two text rows move the top corner up to row 20; the bottom corner stays on row 23.
  EXPECT_EQ(s.find("┌")->row, 20);
  EXPECT_EQ(s.find("┘")->row, 23);
}

TEST(Warn, OverlongWordIsCutAtTheBoxWidth) {
  CoreStation cs;
  // A 200-character word has no blank to wrap at, so it is cut, and the box spans columns 1 to 78.
  EXPECT_THROW(WARN(cs.st, std::string(200, 'A')), ScriptExhausted);
  auto s = cs.hs.screen();
  // The box stays inside the main frame, whose edges are columns 0 and 79.
  ASSERT_TRUE(s.find("┌").has_value());
  EXPECT_EQ(s.find("┌")->col, 1);
  EXPECT_EQ(s.find("┐")->col, 78);
}

TEST(Frage, AnswersOfAOneLetterQuestion) {
  struct Case {
    std::string_view keys;
    std::string_view answer;
  } cases[] = {
      {"{Enter}", "N"},   // taken as it stands
      {"j{Enter}", "J"},  // upper-cased by "!"
      {"J{Esc}", "N"},    // Esc keeps the default even after a letter
  };
  for (const Case& c : cases) {
    CoreStation cs(c.keys);
    const expr::Value v = FRAGE(cs.st, "Weiter (J/N) ?", expr::Value("N"), "!");
    ASSERT_TRUE(v.is_text());
    EXPECT_EQ(v.text(), c.answer) << c.keys;
    // No key may be left over, so Enter or Esc must have ended the question in every case.
    EXPECT_EQ(cs.hs.backend.keys_left(), 0u);
  }
}

TEST(Frage, BoxHoldsPromptBlankAndPicture) {
  CoreStation cs;
  // "Neue Passagierliste jetzt anlegen (J/N)?:" is 41 long: L = 43, T = 18.
  EXPECT_THROW(FRAGE(cs.st, "Neue Passagierliste jetzt anlegen (J/N)?:", expr::Value("N"), "!"),
               ScriptExhausted);
  auto s = cs.hs.screen();
  // 41 characters of prompt, a blank and the one-letter answer make L = 43; T = (80 - 43) / 2 = 18
  // in integer division, and the box runs from column 17 to 61.
  EXPECT_EQ(s.text_at(22, 18, 43), "Neue Passagierliste jetzt anlegen (J/N)?: N");
  EXPECT_EQ(s.text_at(21, 17, 1), "┌");
  EXPECT_EQ(s.text_at(21, 61, 1), "┐");
}

TEST(Frage, DosprnxKeepsTheAnswerForTheRun) {
  CoreStation cs("/dev/Lp1{Enter}");
  // P_DOSPRN holds 32 blanks beforehand; the typed device name replaces them and stays in the
  // globals after DOSPRNX returns.
  cs.st.g.P_DOSPRN = std::string(32, ' ');
  DOSPRNX(cs.st);
  EXPECT_EQ(text::rtrim(cs.st.g.P_DOSPRN), "/dev/Lp1");
}

TEST(Umlauts, ConversionsInGermanAndNotOtherwise) {
  const std::string in = cp("Müller Öl Ärger Straße äöü");
  struct Case {
    std::string_view lang;
    std::string sz, szx, szy;
  } cases[] = {
      {"DE", cp("MÜller Öl Ärger Straße ÄÖÜ"), "Mueller OEl AErger Strasse aeoeue",
       "Muller Ol Arger Strasse aou"},
      {"NL", in, in, in},
      {"TR", in, in, in},
  };
  // Only German changes the text. SZ upper-cases the umlauts, SZX spells them and ß out with e and
  // ss, and SZY drops their dots. In NL and TR all three return the input.
  for (const Case& c : cases) {
    CoreStation cs;
    cs.st.g.P_LANG = std::string(c.lang);
    EXPECT_EQ(SZ(cs.st, in), c.sz) << c.lang;
    EXPECT_EQ(SZX(cs.st, in), c.szx) << c.lang;
    EXPECT_EQ(SZY(cs.st, in), c.szy) << c.lang;
  }
}

TEST(Files, DateAndSizeOfTheLastMatchOrTodayAndZero) {
  CoreStation cs;
  cs.st.paths.create_tree();
  const auto txt = cs.st.paths.dir(sys::Dir::Texts);
  std::ofstream(txt / "A.TXT") << "12345";
  std::ofstream(txt / "B.TXT") << "1234567";
  testing::set_file_date(txt / "A.TXT", *text::Date::from_ymd(2025, 3, 1));
  testing::set_file_date(txt / "B.TXT", *text::Date::from_ymd(2025, 4, 2));
  // The DOS-style path with backslashes is looked up in the Texts directory.
  EXPECT_EQ(DAT_DATE(cs.st, "\\PELORA\\PLRTXT\\A.TXT"), *text::Date::from_ymd(2025, 3, 1));
  EXPECT_EQ(DAT_SIZE(cs.st, "\\PELORA\\PLRTXT\\A.TXT"), 5);
  // With a wildcard, the values are those of the last match, B.TXT, with its later date and 7
  // bytes.
  EXPECT_EQ(DAT_DATE(cs.st, "\\PELORA\\PLRTXT\\*.TXT"), *text::Date::from_ymd(2025, 4, 2));
  EXPECT_EQ(DAT_SIZE(cs.st, "\\PELORA\\PLRTXT\\*.TXT"), 7);
  // A missing file yields today's date and size 0, not an error.
  EXPECT_EQ(DAT_DATE(cs.st, "\\PELORA\\PLRTXT\\FEHLT.TXT"), cs.st.today());
  EXPECT_EQ(DAT_SIZE(cs.st, "\\PELORA\\PLRTXT\\FEHLT.TXT"), 0);
  EXPECT_EQ(DAT_SIZE(cs.st, "\\PELORA\\PLRTXT\\"), 0);  // a directory is no file
}

TEST(Prtp, PausesOnlyForPrinterWithManualFeed) {
  struct Case {
    std::string_view ad, feed;
    bool pauses;
  } cases[] = {
      {"D", "M", true},  {"D", "A", false}, {"A", "M", false},
      {"F", "M", false}, {"E", "M", false}, {"P", "M", false},
  };
  for (const Case& c : cases) {
    // Each case has one key "x"; it is used up only when PRTP pauses, which only destination D
    // with manual feed M does.
    CoreStation cs("x");
    cs.st.g.P_PRT_PF = std::string(c.feed);
    PRTP(cs.st, OutputRequest{.AD = std::string(c.ad)});
    EXPECT_EQ(cs.hs.backend.keys_left() == 0, c.pauses) << c.ad << c.feed;
  }
  CoreStation cs;
  cs.st.g.P_PRT_PF = "M";
  EXPECT_THROW(PRTP(cs.st, OutputRequest{.AD = "D"}), ScriptExhausted);
  EXPECT_SCREEN_CONTAINS(cs.hs, "Neues Blatt einlegen und eine Taste druecken !");
  EXPECT_TRUE(PRTX(cs.st));
}

TEST(DbEd, LeavesOnEnterAndEscAndSoundsAtTheEnds) {
  struct Case {
    std::string_view key;
    int mode;
    int result;
    bool tone;
  } cases[] = {
      {"{Enter}", 0, 0, false}, {"{Esc}", 4, 0, false}, {"{Esc}", 1, 0, false},
      {"x", 4, 1, false},       {"{F3}", 4, 1, false},  {"{Down}", 2, 1, true},
      {"{Up}", 1, 1, true},     {"{Down}", 3, 1, true}, {"{Down}", 0, 1, false},
  };
  for (const Case& c : cases) {
    CoreStation cs(c.key);
    cs.st.g.P_TON = true;
    // wait_key takes the scripted key before DB_ED runs, so DB_ED must work from that key: the
    // script has none left.
    cs.hs.console.wait_key();
    // Result 0 means the editor is left (Enter, or Esc in modes 4 and 1) and 1 means it is not. In
    // these cases Down or Up sounds a tone in modes 1 to 3 and not in mode 0.
    EXPECT_EQ(DB_ED(cs.st, c.mode, 1), c.result) << c.key << " mode " << c.mode;
    EXPECT_EQ(!cs.hs.backend.tones().empty(), c.tone) << c.key << " mode " << c.mode;
    if (c.result == 0) {
      EXPECT_EQ(cs.hs.console.poll_key(), key::kCtrlU);  // KB ran
    }
  }
}

TEST(Tones, TableAndSoundSetting) {
  EXPECT_EQ(tone_spec(0).hz, 1000);
  EXPECT_EQ(tone_spec(2).ticks, 5);
  EXPECT_EQ(tone_spec(4).hz, 400);
  CoreStation off;
  TON(off.st, 4);
  EXPECT_TRUE(off.hs.backend.tones().empty());
  CoreStation on;
  on.st.g.P_TON = true;
  TON(on.st, 3);
  ASSERT_EQ(on.hs.backend.tones().size(), 1u);
  EXPECT_EQ(on.hs.backend.tones()[0].hz, 300);
}

TEST(Keyboard, KbEmptiesTheBufferAndLeavesCtrlU) {
  CoreStation cs;
  cs.hs.console.stuff_key('a');
  cs.hs.console.stuff_key('b');
  // KB empties the two stuffed keys and leaves a single Ctrl-U; the second poll finds the buffer
  // empty and returns 0.
  KB(cs.st);
  EXPECT_EQ(cs.hs.console.poll_key(), key::kCtrlU);
  EXPECT_EQ(cs.hs.console.poll_key(), 0);
}

TEST(Screen, ClsxDelmarkBsx) {
  CoreStation cs;
  auto& con = cs.hs.console;
  con.fill(0, 0, 24, 79, 'x', console::Attr::of(7, 1));
  // CLSX blanks columns 1 to 78 of rows 3, 5, 13, 21 and 23 and leaves rows 0 to 2, 4, 22 and 24
  // as they were; the checked rows are samples.
  CLSX(cs.st);
  auto s = cs.hs.screen();
  for (int r : {3, 5, 13, 21, 23}) EXPECT_EQ(s.line(r), "x" + std::string(78, ' ') + "x") << r;
  for (int r : {0, 1, 2, 4, 22, 24}) EXPECT_EQ(s.line(r), std::string(80, 'x')) << r;

  con.set_pos(7, 40);
  // DELMARK writes '*' or a blank in column 1 and leaves the cursor where it was, at column 40.
  DELMARK(cs.st, 7, true);
  DELMARK(cs.st, 8, false);
  EXPECT_EQ(cs.hs.screen().text_at(7, 1, 1), "*");
  EXPECT_EQ(cs.hs.screen().text_at(8, 1, 1), " ");
  EXPECT_EQ(con.col(), 40);

  con.fill(0, 0, 24, 79, 'x', console::Attr::of(7, 1));
  // The shadow of a box over rows 5 to 9 and columns 10 to 20 turns the row below grey from column
  // 11, and column 21 grey from row 6; the characters stay.
  BSX(cs.st, 5, 10, 9, 20);
  const auto grey = console::Attr::of(7, 0);
  EXPECT_EQ(cs.hs.screen().attr(10, 11), grey);  // below
  EXPECT_EQ(cs.hs.screen().attr(10, 21), grey);  // below right
  EXPECT_EQ(cs.hs.screen().attr(6, 21), grey);   // right
  EXPECT_NE(cs.hs.screen().attr(10, 10), grey);  // left of the shadow
  EXPECT_NE(cs.hs.screen().attr(5, 21), grey);   // top row casts none
  EXPECT_EQ(cs.hs.screen().text_at(10, 11, 1), "x");
}

TEST(Names, DaysAndMonths) {
  EXPECT_EQ(TAG(1), "Sonntag");
  EXPECT_EQ(TAG(7), "Samstag");
  EXPECT_EQ(MONAT(3), "Maerz");
  EXPECT_EQ(MONAT(7), "July");
}

TEST(Viewer, ShowsTheFileAndRestoresTheScreen) {
  // Esc leaves the viewer at once; the screen, with the text at row 10, comes back unchanged.
  CoreStation cs("{Esc}");
  cs.st.paths.create_tree();
  std::ofstream(cs.st.paths.dir(sys::Dir::Texts) / "HILFE.TXT") << "Erste Zeile\r\nZweite Zeile\r\n";
  cs.hs.console.write(10, 10, "DARUNTER");
  const auto before = cs.hs.console.screen();
  ANZEIGEN(cs.st, "\\PELORA\\PLRTXT\\HILFE.TXT");
  EXPECT_EQ(cs.hs.console.screen(), before);
  EXPECT_EQ(cs.hs.backend.keys_left(), 0u);

  CoreStation shown;
  shown.st.paths.create_tree();
  std::ofstream(shown.st.paths.dir(sys::Dir::Texts) / "HILFE.TXT") << "Erste Zeile\r\nZweite Zeile\r\n";
  // With no key, the viewer throws while showing the file: its lines start at row 6, column 2,
  // with the CRLF endings removed.
  EXPECT_THROW(ANZEIGEN(shown.st, "\\PELORA\\PLRTXT\\HILFE.TXT"), ScriptExhausted);
  auto s = shown.hs.screen();
  EXPECT_EQ(s.text_at(6, 2, 11), "Erste Zeile");
  EXPECT_EQ(s.text_at(7, 2, 12), "Zweite Zeile");
}

}  // namespace
}  // namespace pelora::core
