// Input forms driven by key scripts: every picture with a table of inputs
// and results, then navigation, valid/when/range, Esc, insert mode, colours
// and the masked code entry.

#include "platform/ui/form.h"

#include <gtest/gtest.h>

#include "platform/text/cp850.h"
#include "support/headless_station.h"

namespace pelora::ui {
namespace {

using testing::HeadlessStation;
using text::Date;
namespace key = console::key;

// The result of from_ymd is dereferenced unchecked, so this helper is only for dates that exist.
Date ymd(int y, int m, int d) { return *Date::from_ymd(y, m, d); }

// One field at row 10, column 20, read with `keys`; the screen text of the
// field afterwards.
struct OneField {
  template <class T>
  static std::string read(T& var, std::string_view picture, std::string_view keys) {
    HeadlessStation st(keys);
    Form form(st.console);
    Field& f = form.get(10, 20, var, picture);
    // The width is taken from the field as created, before the read.
    const int w = f.display_width();
    const ReadResult r = form.read();
    // No keys left means the read ended on the script's last key; a key that did not end the field
    // would leave a throw or leftovers.
    EXPECT_EQ(st.backend.keys_left(), 0u) << keys;
    // Every case must end normally, so Esc never appears in these tables.
    EXPECT_FALSE(r.escaped) << keys;
    return st.screen().text_at(10, 20, w);
  }
};

TEST(FormPictures, TextTemplatesAndFunctions) {
  const struct {
    const char* initial;
    const char* picture;
    const char* keys;
    const char* value;
    const char* shown;
  } cases[] = {
      {"     ", "", "abc{Enter}", "abc  ", "abc  "},
      {"     ", "@!", "abc{Enter}", "ABC  ", "ABC  "},
      {"        ", "!XXXXXXX", "hello{Enter}", "Hello   ", "Hello   "},
      {"        ", "@!", "müller{Enter}", "MÜLLER  ", "MÜLLER  "},
      {"   ", "(!)", "b{Enter}", "(B)", "(B)"},             // literals are part of the value
      {"  ", "99", "a1b2{Enter}", "12", "12"},              // "9" takes digits only
      {"  ", "AA", "1a2b{Enter}", "ab", "ab"},              // "A" letters only
      {"   ", "NNN", "a-1{Enter}", "a1 ", "a1 "},            // "N" letters and digits
      {"  ", "!!", "xyz{Enter}", "XY", "XY"},               // typing past the end stays
      {"         ", "!!##-####", "de123456{Enter}", "DE12-3456", "DE12-3456"},
      {"      ", "@R 999-999", "123456{Enter}", "123456", "123-456"},  // "@R": literals only shown
      {"      ", "@9", "12ab3{Enter}", "123   ", "123   "},
      {"abc  ", "@K", "x{Enter}", "x    ", "x    "},          // "@K": first key clears
      {"abc  ", "", "x{Enter}", "xbc  ", "xbc  "},
      {"abc  ", "@K", "{Right}x{Enter}", "axc  ", "axc  "},   // not after a move
      {"ab  ", "", "{End}{BackSpace}{Enter}", "a   ", "a   "},
      {"abcd", "", "{Right}{Del}{Enter}", "acd ", "acd "},
      {"abcd", "", "{Right}{Right}{Ctrl+Y}{Enter}", "ab  ", "ab  "},
      {"abc ", "", "{Right}{Ins}x{Enter}", "axbc", "axbc"},  // insert shifts the rest
      {"abcd", "", "{Ins}x{Enter}", "abcd", "abcd"},         // ... but pushes nothing out
      {"abc", "", "xyz{Ctrl+U}{Enter}", "abc", "abc"},       // undo
      {"abcdefghij", "@!S4", "{End}z{Enter}", "ABCDEFGHIZ", "ABCD"},
  };
  for (const auto& c : cases) {
    // The field holds single-byte CP850 text, so the UTF-8 table strings are converted first:
    // "müller" is then six cells, and "@!" upper-cases its "ü" as well.
    std::string var = text::utf8_to_cp850(c.initial);
    // Worked case "@!S4": End goes to the tenth cell, "z" overwrites "J" and is upper-cased; the
    // value keeps all 10 characters while only 4 are shown.
    const std::string shown = OneField::read(var, c.picture, c.keys);
    EXPECT_EQ(var, text::utf8_to_cp850(c.value)) << c.picture << " " << c.keys;
    // For "@R 999-999" the value is "123456" but the screen shows "123-456", so the picture's
    // literals are shown and not stored.
    EXPECT_EQ(shown, c.shown) << c.picture << " " << c.keys;
  }
}

TEST(FormPictures, ScrollingFieldShowsTheWindowAroundTheCursor) {
  HeadlessStation st("abcdefgh");
  std::string var(20, ' ');
  Form form(st.console);
  // A 20-character variable shown through a window 5 cells wide.
  form.get(10, 20, var, "@S5");
  EXPECT_THROW(form.read(), console::ScriptExhausted);
  // Eight characters typed: the window shows positions 4 to 8, "efgh" and the empty cell under the
  // cursor; column 25 is outside the window and stays blank.
  EXPECT_EQ(st.screen().text_at(10, 20, 6), "efgh  ");  // the cell after the window is untouched
  // Column 24 is the fifth cell of the window starting at 20, where the ninth character would go.
  EXPECT_EQ(st.console.col(), 24);
}

TEST(FormPictures, Numbers) {
  const struct {
    double initial;
    const char* picture;
    const char* keys;
    double value;
    const char* shown;
  } cases[] = {
      {0, "9999.99", "12.5{Enter}", 12.5, "  12.50"},
      {0, "9999.99", "12,5{Enter}", 12.5, "  12.50"},      // the comma is the decimal key too
      {0, "999", "1234{Enter}", 123, "123"},
      {0, "99.99%", "7.5{Enter}", 7.5, " 7.50%"},
      {0, "9,999,999.99", "1234567.89{Enter}", 1234567.89, "1,234,567.89"},
      {0, "999", "-12{Enter}", -12, "-12"},
      {42, "999", "{Enter}", 42, " 42"},
      {2024, "9999", "1999{Enter}", 1999, "1999"},         // the first key clears the number
      {1234, "9999", "{Right}5{Enter}", 1534, "1534"},     // a move first: it overwrites
      {12.5, "9999.99", ".75{Enter}", 0.75, "   0.75"},
      {0, "", "123{Enter}", 123, "       123"},            // no picture: 10 wide
      {5, "@Z 999", "{Enter}", 5, "  5"},
      {0, "@Z 999", "{Enter}", 0, "   "},
      {5, "@B 999", "{Enter}", 5, "5  "},                   // left-justified once left
  };
  for (const auto& c : cases) {
    double var = c.initial;
    // A double binds as a number field; the shown string is right-aligned to the picture's width,
    // for example "  12.50" for "9999.99".
    const std::string shown = OneField::read(var, c.picture, c.keys);
    // Worked: 1234 with "{Right}5" overwrites the second digit, 1534, while a digit as the first
    // key replaces the whole number, 2024 becoming 1999.
    EXPECT_DOUBLE_EQ(var, c.value) << c.picture << " " << c.keys;
    EXPECT_EQ(shown, c.shown) << c.picture << " " << c.keys;
  }
}

TEST(FormPictures, NumberWithDecimalsAndNoTemplate) {
  HeadlessStation st("3.25{Enter}");
  double var = 0;
  Form form(st.console);
  // An empty picture with width 8 and 2 decimals lays the number out in 8 cells with two places
  // after the point.
  form.get(10, 20, var, "", 8, 2);
  form.read();
  EXPECT_DOUBLE_EQ(var, 3.25);
  EXPECT_EQ(st.screen().text_at(10, 20, 8), "    3.25");
}

TEST(FormPictures, DatesAndLogicals) {
  const struct {
    Date initial;
    const char* keys;
    Date value;
    const char* shown;
  } dates[] = {
      {Date(), "241299{Enter}", ymd(1999, 12, 24), "24.12.99"},
      {Date(), "010224{Enter}", ymd(2024, 2, 1), "01.02.24"},
      {ymd(2024, 2, 1), "{Right}{Right}{Right}3{Enter}", ymd(2024, 3, 1), "01.03.24"},
      {ymd(2024, 2, 1), "{Ctrl+Y}{Enter}", Date(), "  .  .  "},
  };
  for (const auto& c : dates) {
    Date var = c.initial;
    // "@D" shows the date as dd.mm.yy and reads a two-digit year: 99 becomes 1999 and 24 becomes
    // 2024.
    const std::string shown = OneField::read(var, "@D", c.keys);
    EXPECT_EQ(var, c.value) << c.keys;
    // Worked: from "01.02.24", three Rights land on the month's second digit, passing the dot, so
    // "3" gives "01.03.24"; Ctrl+Y leaves an empty Date shown as blanks around the dots.
    EXPECT_EQ(shown, c.shown) << c.keys;
  }
  const struct {
    bool initial;
    const char* picture;
    const char* keys;
    bool value;
    const char* shown;
  } logicals[] = {
      {false, "", "t{Enter}", true, "T"},   {true, "L", "n{Enter}", false, "F"},
      {false, "Y", "y{Enter}", true, "Y"},  {false, "Y", "x{Enter}", false, "N"},
      {false, "L", "j{Enter}", true, "T"},
  };
  for (const auto& c : logicals) {
    bool var = c.initial;
    // An empty picture shows T or F, "L" also takes "j" as true, and "Y" shows Y or N with any
    // other letter false.
    const std::string shown = OneField::read(var, c.picture, c.keys);
    EXPECT_EQ(var, c.value) << c.picture << " " << c.keys;
    EXPECT_EQ(shown, c.shown) << c.picture << " " << c.keys;
  }
}

TEST(FormPictures, AnUnreadableDateKeepsTheCursorInTheField) {
  // "310224" is not a date, so the first Enter does not end the read; Ctrl+Y clears it and
  // "150324" is taken.
  HeadlessStation st("310224{Enter}{Ctrl+Y}150324{Enter}");
  Date var;
  Form form(st.console);
  form.get(10, 20, var, "@D");
  form.read();
  // The form has this single field, so 15 March proves the first Enter was refused and the read
  // went on.
  EXPECT_EQ(var, ymd(2024, 3, 15));
}

TEST(FormPictures, ValueBindingKeepsItsType) {
  HeadlessStation st("7{Enter}ab{Enter}");
  // One Value holds a number and one a four-character text, both bound without a picture type of
  // their own.
  expr::Value n(1.0), t(std::string("    "));
  Form form(st.console);
  form.get(5, 5, n, "99");
  form.get(6, 5, t, "@!");
  form.read();
  EXPECT_EQ(n, expr::Value(7.0));
  // The text keeps its width of four and gains the "@!" upper-casing, and the number stays a
  // number.
  EXPECT_EQ(t, expr::Value(std::string("AB  ")));
}

// ---- Reading several fields --------------------------------------------------

struct Three {
  // Three characters each, so every field is three cells wide and typing one character overwrites
  // only the first.
  std::string a = "aaa", b = "bbb", c = "ccc";
  void add(Form& f) {
    f.get(5, 10, a);
    f.get(6, 10, b);
    f.get(7, 10, c);
  }
};

// Each case reads the same three fields; the exit key is the key that ended the read.
TEST(FormRead, KeysThatMoveAndEndTheRead) {
  const struct {
    const char* keys;
    const char* a;
    const char* b;
    const char* c;
    int exit_key;
  } cases[] = {
      {"x{Enter}y{Enter}z{Enter}", "xaa", "ybb", "zcc", key::kEnter},
      {"{Up}x{Enter}{Enter}{Enter}", "xaa", "bbb", "ccc", key::kEnter},  // Up on the first stays
      {"{Down}{Down}{Down}", "aaa", "bbb", "ccc", key::kDown},           // Down past the last ends
      {"{Down}{Down}z{Up}y{Up}x{Enter}{Enter}{Enter}", "xaa", "ybb", "zcc", key::kEnter},
      {"x{PgDn}", "xaa", "bbb", "ccc", key::kPgDn},
      {"{Down}y{PgUp}", "aaa", "ybb", "ccc", key::kPgUp},
      {"{Down}y{Ctrl+W}", "aaa", "ybb", "ccc", key::kCtrlEnd},  // Ctrl+W saves and ends
      {"x{Tab}y{Shift+Tab}{Tab}{Tab}{Tab}", "xaa", "ybb", "ccc", key::kTab},
  };
  for (const auto& c : cases) {
    HeadlessStation st(c.keys);
    Three v;
    Form form(st.console);
    v.add(form);
    // Worked case "{Down}{Down}z{Up}y{Up}x": moving Down without typing leaves a and b as they
    // are, and each field typed into on the way back up is written when it is left.
    const ReadResult r = form.read();
    EXPECT_EQ(v.a, c.a) << c.keys;
    EXPECT_EQ(v.b, c.b) << c.keys;
    EXPECT_EQ(v.c, c.c) << c.keys;
    EXPECT_EQ(r.exit_key, c.exit_key) << c.keys;
    // The console keeps the ending key as well, so the caller can also get it after the read.
    EXPECT_EQ(st.console.last_key(), c.exit_key) << c.keys;
    EXPECT_FALSE(r.escaped);
    // All keys used, so the read ended on the script's last key and not earlier.
    EXPECT_EQ(st.backend.keys_left(), 0u) << c.keys;
  }
}

TEST(FormRead, EscAbandonsTheCurrentFieldOnly) {
  HeadlessStation st("x{Enter}y{Esc}");
  Three v;
  Form form(st.console);
  v.add(form);
  const ReadResult r = form.read();
  EXPECT_TRUE(r.escaped);
  EXPECT_EQ(r.exit_key, key::kEsc);
  // Leaving a with Enter stored its value before Esc.
  EXPECT_EQ(v.a, "xaa");  // left before Esc: written
  EXPECT_EQ(v.b, "bbb");  // being edited: abandoned
  // The abandoned field is redrawn with its old value, not with the typed "y".
  EXPECT_EQ(st.screen().text_at(6, 10, 3), "bbb");
}

TEST(FormRead, EscCanRestoreEveryVariable) {
  HeadlessStation st("x{Enter}y{Enter}{Esc}");
  Three v;
  // The second member restores every variable on Esc; the first is the shared insert flag, which
  // the insert test passes as a pointer.
  Form form(st.console, FormOptions{nullptr, true});
  v.add(form);
  const ReadResult r = form.read();
  EXPECT_TRUE(r.escaped);
  // With everything restored the read reports no update, though two fields were left with new
  // values.
  EXPECT_FALSE(r.updated);
  EXPECT_EQ(v.a, "aaa");
  EXPECT_EQ(v.b, "bbb");
  EXPECT_EQ(st.screen().text_at(5, 10, 3), "aaa");
}

TEST(FormRead, ValidRefusesWhenRangeAndBadValuesKeepTheField) {
  // The valid-check sees the new value and may show its own message.
  HeadlessStation st("{Ctrl+Y}{Enter}x{Enter}1500{Enter}1999{Enter}");
  std::string name = "   ";
  double year = 2024;
  int messages = 0;
  Form form(st.console);
  // The check sees the name already changed to the typed value, which is what lets it refuse a
  // blank one.
  form.get(5, 10, name, "@!").valid([&] {
    if (name != "   ") return true;
    ++messages;
    st.console.write(23, 2, "Name fehlt !");
    return false;
  });
  // range bounds the year to 1991 through 2025 inclusive; a value outside keeps the cursor in the
  // field, as a refused check does.
  form.get(6, 10, year, "9999").range(1991, 2025);
  const ReadResult r = form.read();
  // The name was refused once, and only the check wrote the message.
  EXPECT_EQ(messages, 1);
  EXPECT_SCREEN_CONTAINS(st, "Name fehlt !");
  EXPECT_EQ(name, "X  ");
  EXPECT_EQ(year, 1999);  // 1500 was refused and never written
  // Updated is true because at least one variable got a new value.
  EXPECT_TRUE(r.updated);
}

TEST(FormRead, WhenSkipsAFieldInBothDirectionsAndItStaysShown) {
  // Enter from a passes b, and of the two Ups from c the first returns to a past b and the second
  // stays on a; two Enters then go through c to the end.
  HeadlessStation st("x{Enter}z{Up}{Up}{Enter}{Enter}");
  Three v;
  bool b_allowed = false;
  Form form(st.console);
  form.get(5, 10, v.a);
  // The check is asked each time the cursor would enter b; false makes the move go on past it in
  // either direction.
  form.get(6, 10, v.b).when([&] { return b_allowed; });
  form.get(7, 10, v.c);
  form.read();
  EXPECT_EQ(v.a, "xaa");
  EXPECT_EQ(v.c, "zcc");
  // A skipped field is still drawn with its value.
  EXPECT_EQ(st.screen().text_at(6, 10, 3), "bbb");
}

TEST(FormRead, NoEnterableFieldReturnsAtOnce) {
  // The station has no keys, so the read must end without waiting for one.
  HeadlessStation st;
  std::string s = "abc";
  Form form(st.console);
  form.get(5, 10, s).read_only();
  const ReadResult r = form.read();
  // Exit key 0 marks a read that had no field to enter.
  EXPECT_EQ(r.exit_key, 0);
  EXPECT_EQ(st.screen().text_at(5, 10, 3), "abc");
}

TEST(FormRead, BindingWritesOnlyAfterAChange) {
  // The first Enter leaves field one unchanged; "x" then overwrites the first cell of field two.
  HeadlessStation st("{Enter}x{Enter}");
  std::string stored1 = "aa", stored2 = "bb";
  int writes = 0;
  // A custom binding: the form gets the value through get and writes it back through set, counting
  // every write.
  auto bind = [&](std::string& s) {
    FieldBinding b;
    b.type = expr::Type::Text;
    b.get = [&s] { return expr::Value(s); };
    b.set = [&s, &writes](const expr::Value& v) {
      ++writes;
      s = v.text();
    };
    return b;
  };
  Form form(st.console);
  form.get(5, 10, bind(stored1));
  form.get(6, 10, bind(stored2));
  form.read();
  // Only the changed field calls set, so leaving an unedited field writes nothing.
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(stored2, "xb");
}

TEST(FormRead, InsertTogglesModeAndCursorAndIsShared) {
  HeadlessStation st("{Ins}");
  bool insert = false;
  std::string s = "abc ";
  // The form reads and writes the insert mode through this pointer, so a later form sharing it
  // starts in the mode left behind.
  Form form(st.console, FormOptions{&insert, false});
  form.get(5, 10, s);
  // The cursor is hidden first, so the shape seen afterwards was set by the read.
  st.console.set_cursor_shape(console::CursorShape::hidden);
  EXPECT_THROW(form.read(), console::ScriptExhausted);
  EXPECT_TRUE(insert);
  EXPECT_EQ(st.backend.cursor().shape, console::CursorShape::insert);
  st.type("{Ins}");
  // A new form on the same flag starts in insert mode, and Ins turns both the flag and the cursor
  // shape back to normal.
  Form again(st.console, FormOptions{&insert, false});
  again.get(5, 10, s);
  EXPECT_THROW(again.read(), console::ScriptExhausted);
  EXPECT_FALSE(insert);
  EXPECT_EQ(st.backend.cursor().shape, console::CursorShape::normal);
}

TEST(FormRead, ColoursOfLabelsActiveAndWaitingFields) {
  HeadlessStation st("{Enter}");
  // Five colour slots: standard, enhanced, and, as the checks below use them, the fifth is the one
  // for fields not being edited.
  st.console.set_colour("W+/B,N/W,W/N,,GR+/B");
  std::string a = "aa", b = "bb";
  Form form(st.console);
  form.say(5, 2, "Name:");
  form.get(5, 10, a);
  // Only the second and fifth slots are set here, both N/N, and the check below finds the entered
  // field black on black.
  form.get(6, 10, b).colour(",N/N,,,N/N");  // hidden entry: black on black
  EXPECT_THROW(form.read(), console::ScriptExhausted);  // waiting in the second field
  const auto screen = st.screen();
  const console::Colours& c = st.console.colours();
  // The say label is drawn in the standard colour.
  EXPECT_EQ(screen.attr(5, 2), c.standard());
  // After Enter the first field waits while the second is edited, so it shows in the unselected
  // colour.
  EXPECT_EQ(screen.attr(5, 10), c.unselected());
  EXPECT_EQ(screen.attr(6, 10), console::Attr::of(0, 0));
}

TEST(FormRead, MaskedFieldShowsGlyphs) {
  HeadlessStation st("geheim{Enter}");
  std::string pw(8, ' ');
  Form form(st.console);
  // Masked: each typed character shows as the same glyph, and the value stores what was typed.
  form.get(5, 10, pw).masked();
  form.read();
  EXPECT_EQ(pw, "geheim  ");
  // Six glyphs for "geheim"; the two blanks padding the value show as blanks.
  EXPECT_EQ(st.screen().text_at(5, 10, 8), "¦¦¦¦¦¦  ");
}

TEST(FormRead, MaskedFieldIsTypedAnewOnEveryVisitAndAfterAFailedCheck) {
  // Two entries that must agree: the repetition is refused once ("ab"), then
  // typed again; Up goes back to the first entry, which starts empty too.
  HeadlessStation st("abc{Enter}ab{Enter}abc{Up}xy{Enter}xy{Enter}");
  std::string first(8, ' '), again(8, ' ');
  int refused = 0;
  Form form(st.console);
  form.get(5, 10, first).masked();
  // The comma expression counts the refusal and still yields false; a match returns true without
  // counting.
  form.get(6, 10, again).masked().valid([&] { return first == again || (++refused, false); });
  const ReadResult r = form.read();
  EXPECT_FALSE(r.escaped);
  EXPECT_EQ(st.backend.keys_left(), 0u);
  // Only the "ab" entry was refused.
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(first, "xy      ");
  EXPECT_EQ(again, "xy      ");
  // Two glyphs for "xy" and blanks after them, since the field was typed anew and not over the old
  // entry.
  EXPECT_EQ(st.screen().text_at(6, 10, 8), "¦¦      ");
}

TEST(FormRead, HotKeysFireWhileEditing) {
  HeadlessStation st("a{F1}b{Enter}");
  int help = 0;
  // A hot key runs its routine while the field waits, without entering anything into it.
  st.console.bind_hot_key(key::kF1, [&] { ++help; });
  std::string s = "   ";
  Form form(st.console);
  form.get(5, 10, s);
  form.read();
  EXPECT_EQ(help, 1);
  // F1 came between "a" and "b" without taking a cell, so the two land side by side.
  EXPECT_EQ(s, "ab ");
}

TEST(MaskedEntry, OneGlyphPerKeyEndingOnEnterEscOrEightKeys) {
  const struct {
    const char* keys;
    std::vector<int> got;
    int last;
    const char* shown;
  } cases[] = {
      {"abc{Enter}", {'a', 'b', 'c'}, key::kEnter, "¦¦¦....."},
      {"ab{Esc}", {'a', 'b', key::kEsc}, key::kEsc, "¦¦¦....."},
      {"12345678", {'1', '2', '3', '4', '5', '6', '7', '8'}, '8', "¦¦¦¦¦¦¦¦"},
  };
  for (const auto& c : cases) {
    HeadlessStation st(c.keys);
    int clicks = 0;
    MaskedEntryOptions o;
    o.placeholder = '.';
    o.on_key = [&] { ++clicks; };
    // read_masked shows eight cells at row 15, column 37, and returns the keys read and the last
    // one.
    const MaskedEntry e = read_masked(st.console, 15, 37, o);
    // Enter ends without being stored, Esc is stored as a key, and after the eighth key reading
    // stops without an ending key.
    EXPECT_EQ(e.keys, c.got) << c.keys;
    EXPECT_EQ(e.last_key, c.last) << c.keys;
    // on_key runs once for each stored key, so three times for "ab" plus Esc.
    EXPECT_EQ(clicks, static_cast<int>(c.got.size())) << c.keys;
    // Each stored key, Esc included, shows a glyph, and cells not reached keep the placeholder
    // dot.
    EXPECT_EQ(st.screen().text_at(15, 37, 8), c.shown) << c.keys;
  }
}

}  // namespace
}  // namespace pelora::ui
