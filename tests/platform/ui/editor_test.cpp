// The text editor driven by key scripts: typing, soft wraps written as hard
// breaks, the save key, Esc, read-only mode and the status routine.

#include "platform/ui/editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/headless_station.h"

namespace pelora::ui {
namespace {

using testing::HeadlessStation;
namespace key = console::key;

// Only the wrap length is set; every other option keeps its default, so a test using this sees a
// line length and no other change.
EditorOptions with_length(int n) {
  EditorOptions o;
  o.line_length = n;
  return o;
}

TEST(Editor, TypingAndTheSaveKey) {
  // Ctrl+PgDn goes to the end of the text, Enter opens a third line, Ctrl+PgUp returns to the top
  // and End puts " eins" after "erste"; Ctrl+W then ends the run with the text saved.
  HeadlessStation st("{Ctrl+PgDn}{Enter}dritte Zeile{Ctrl+PgUp}{End} eins{Ctrl+W}");
  TextEditor ed(st.console, 7, 1, 21, 78, "erste\r\nzweite");
  const EditorResult r = ed.run();
  EXPECT_TRUE(r.saved);
  EXPECT_EQ(r.exit_key, key::ctrl('w'));
  // Without an argument, text() joins the lines with CR LF.
  EXPECT_EQ(ed.text(), "erste eins\r\nzweite\r\ndritte Zeile");
  // The window starts at row 7, so the third text line is on screen row 9; the leading blank is
  // column 0, left of the window's first column.
  EXPECT_EQ(st.screen().trimmed(9), " dritte Zeile");
}

TEST(Editor, LongLinesWrapSoftlyAndAreSavedWithHardBreaks) {
  // Line length 10: typing past it wraps at the last blank.
  HeadlessStation st("aaa bbb ccc ddd{Ctrl+W}");
  // An empty start text with a wrap length of 10, so the typing itself must wrap.
  TextEditor ed(st.console, 7, 1, 21, 78, "", with_length(10));
  ed.run();
  // "aaa bbb ccc" would be 11 characters, so the break falls after the last blank, which stays at
  // the end of the first line; the soft wrap is then written as a hard CR LF.
  EXPECT_EQ(ed.text(), "aaa bbb \r\nccc ddd");
  EXPECT_EQ(ed.text("\n"), "aaa bbb \nccc ddd");
  // Loaded text is wrapped the same way; soft returns in the file are soft.
  TextEditor loaded(st.console, 7, 1, 21, 78, "0123456789abc\r\nx\x8d\ny", with_length(10));
  // Every line break, typed or from wrapping, comes out as the separator passed to text():
  // "0123456789abc" splits into 10 plus 3.
  EXPECT_EQ(loaded.text("|"), "0123456789|abc|x|y");
}

TEST(Editor, InsertingIntoAWrappedParagraphReflowsIt) {
  HeadlessStation st("{Home}xx{Ctrl+W}");
  TextEditor ed(st.console, 7, 1, 21, 78, "aaa bbb ccc ddd eee", with_length(12));
  ed.run();
  // With length 12 the paragraph starts as "aaa bbb ccc " and "ddd eee"; "xx" at the front makes
  // the first line too long, so "ccc" moves down and the next line becomes the 11 characters "ccc
  // ddd eee".
  EXPECT_EQ(ed.text("|"), "xxaaa bbb |ccc ddd eee");
}

// Esc is never a save, but the option decides whether text() afterwards shows the typed characters
// or the text as loaded.
TEST(Editor, EscDiscardsUnlessTheEditsAreKept) {
  {
    HeadlessStation st("neu{Esc}");
    TextEditor ed(st.console, 7, 1, 21, 78, "alt");
    const EditorResult r = ed.run();
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.exit_key, key::kEsc);
    EXPECT_EQ(ed.text(), "alt");
  }
  {
    HeadlessStation st("neu{Esc}");
    EditorOptions o;
    o.esc_keeps_edits = true;
    TextEditor ed(st.console, 7, 1, 21, 78, "alt", o);
    EXPECT_FALSE(ed.run().saved);
    // "neu" lands before "alt", so typing at the start inserts and does not overwrite.
    EXPECT_EQ(ed.text(), "neualt");
  }
}

TEST(Editor, EditingKeys) {
  const struct {
    const char* start;
    const char* keys;
    const char* result;
  } cases[] = {
      {"abc", "{End}{BackSpace}{Ctrl+W}", "ab"},
      {"abc\r\ndef", "{Down}{BackSpace}{Ctrl+W}", "abcdef"},       // joins the lines
      {"abc\r\ndef", "{End}{Del}{Ctrl+W}", "abcdef"},
      {"abc", "{Ins}X{Ctrl+W}", "Xbc"},                           // overwrite
      {"abc\r\ndef", "{Ctrl+Y}{Ctrl+W}", "def"},
      {"ab", "{Right}{Enter}{Ctrl+W}", "a\r\nb"},
      {"ab", "{Tab}{Ctrl+W}", "    ab"},
      {"eins zwei", "{Ctrl+Right}X{Ctrl+W}", "eins Xzwei"},
  };
  for (const auto& c : cases) {
    HeadlessStation st(c.keys);
    TextEditor ed(st.console, 7, 1, 21, 78, c.start);
    ed.run();
    // Streaming the key script into the message names the failing case of the table.
    EXPECT_EQ(ed.text(), c.result) << c.keys;
  }
}

// Movement keys work, but typing, Del and Enter leave the text alone, and even Ctrl+W does not
// report a save.
TEST(Editor, ReadOnlyMovesButChangesNothing) {
  HeadlessStation st("{Down}xyz{Del}{Enter}{Ctrl+W}");
  EditorOptions o;
  o.read_only = true;
  TextEditor ed(st.console, 7, 1, 21, 78, "a\r\nb", o);
  const EditorResult r = ed.run();
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(ed.text(), "a\r\nb");
}

TEST(Editor, StatusRoutineSeesLineColumnAndModeOnEveryKey) {
  HeadlessStation st("{Down}ab{Ins}{Esc}");
  std::vector<EditorStatus> seen;
  EditorOptions o;
  // The routine may write to the screen itself; row 5 is outside the editor's rows 7 to 21, so
  // what it writes survives the run.
  o.status = [&](const EditorStatus& s) {
    seen.push_back(s);
    st.console.write(5, 4, "[ Zeile: " + std::to_string(s.line) + " ]");
  };
  TextEditor ed(st.console, 7, 1, 21, 78, "x\r\ny", o);
  ed.run();
  // Five calls: one before any key, then after Down, "a", "b" and Ins; the call after Esc never
  // comes.
  ASSERT_EQ(seen.size(), 5u);  // at the start and after each key but the last
  EXPECT_EQ(seen[0].line, 1);
  EXPECT_EQ(seen[1].line, 2);
  EXPECT_EQ(seen[3].column, 3);
  EXPECT_TRUE(seen[3].insert);
  // The editor starts in insert mode, and Ins switched it off before the last call.
  EXPECT_FALSE(seen[4].insert);
  EXPECT_EQ(st.screen().trimmed(5), "    [ Zeile: 2 ]");
}

TEST(Editor, CursorShapeFollowsTheModeAndTheWindowScrollsSideways) {
  HeadlessStation st("{End}");
  // The window spans columns 1 to 10 and the text is 33 characters long, so End must scroll it
  // sideways.
  TextEditor ed(st.console, 7, 1, 9, 10, std::string(30, 'x') + "END");
  // The script runs out while the editor waits for a key, which ends run() with an exception and
  // leaves the screen to be inspected.
  EXPECT_THROW(ed.run(), console::ScriptExhausted);
  EXPECT_EQ(st.backend.cursor().shape, console::CursorShape::insert);
  // After End the window shows the last characters "xxxxxxEND" and one blank cell, where the
  // cursor stands in column 10.
  EXPECT_EQ(st.screen().text_at(7, 1, 10), "xxxxxxEND ");
  EXPECT_EQ(st.backend.cursor().col, 10);
}

}  // namespace
}  // namespace pelora::ui
