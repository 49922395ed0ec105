#pragma once
// TextEditor: a text in a window, edited or only looked at. The free texts, the footnote and condition lines in their long
// form and every read-only look at a short text use it; large files are
// shown by FileViewer (viewer.h) instead, which does not load them.
//
// Behaviour the screens rely on:
// - A line holds at most `line_length` characters (60, 132 or 190); the
//   window shows part of it and scrolls sideways with the cursor. A line
//   that grows past the length while typing is wrapped at its last blank
//   (or at the length) with a soft break; text loaded with longer lines is
//   wrapped the same way. Soft breaks in the text (code-page-850 0x8D
//   before LF) are read as soft breaks.
// - text() gives the content with every line break hard ("\r\n"): soft
//   breaks are written as hard breaks when the text is saved.
// - Keys: arrows, Home/End (line), PgUp/PgDn (window), Ctrl+PgUp/Ctrl+PgDn
//   (start/end of text), Ctrl+Home (top of the window; Ctrl+End is the
//   same key as Ctrl+W), Ctrl+Left/Ctrl+Right (word), Enter (break the line in insert mode, next
//   line in overwrite mode), Backspace, Del, Ctrl+Y (delete the line), Tab
//   (blanks to the next multiple of 4), Insert (insert/overwrite; cursor
//   block/underline). Read-only: movement only.
// - The save key (Ctrl+W) ends with saved = true. Esc ends with saved =
//   false and, unless esc_keeps_edits, the text as it was loaded.
// - The status routine is called after every key (and once at the start)
//   with the line and column of the cursor (both from 1) and the mode, so a
//   screen can show "[ Zeile: / Spalte: / Modus: ]" and its own marks.
// - Hot keys fire from the key wait as everywhere.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"

namespace pelora::ui {

struct EditorStatus {
  int line = 1;    // from 1
  int column = 1;  // from 1
  bool insert = true;
};

struct EditorOptions {
  int line_length = 132;
  bool read_only = false;
  // Esc keeps the edits (as the free-text editor wants) instead of going
  // back to the text as loaded; saved stays false either way.
  bool esc_keeps_edits = false;
  // Keys that save and leave.
  std::vector<int> save_keys = {console::key::ctrl('w')};
  std::function<void(const EditorStatus&)> status;
  // Shared insert/overwrite state; null: starts in insert mode.
  bool* insert_mode = nullptr;
};

struct EditorResult {
  bool saved = false;  // left by a save key
  int exit_key = 0;
};

class TextEditor {
 public:
  // The window is rows top..bottom, columns left..right (inclusive),
  // drawn in the standard slot of the colours current at run().
  // REQUIRES: console outlives the editor; line_length >= 1.
  TextEditor(console::Console& console, int top, int left, int bottom, int right,
             std::string_view text, EditorOptions options = {});
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  EditorResult run();

  // The content, every line ended by a hard break except the last (which
  // is empty when the text ended with a line end).
  std::string text(std::string_view line_end = "\r\n") const;
  int line_count() const { return static_cast<int>(lines_.size()); }

 private:
  struct Line {
    std::string text;
    bool soft = false;  // continues on the next line (a soft break)
  };

  void load(std::string_view text);
  void wrap(std::size_t line);  // after the line grew
  void draw();
  void scroll_to_cursor();
  void status() const;
  void insert_char(unsigned char c);
  void overwrite_char(unsigned char c);
  void enter();
  void backspace();
  void del();
  void word_left();
  void word_right();
  void clamp_col();

  console::Console& console_;
  int top_, left_, bottom_, right_;
  EditorOptions options_;
  std::vector<Line> lines_;
  std::vector<Line> original_;
  bool local_insert_ = true;
  int line_ = 0, col_ = 0;          // cursor, from 0
  int top_line_ = 0, left_col_ = 0;  // window position
  console::Attr attr_{};
};

}  // namespace pelora::ui
