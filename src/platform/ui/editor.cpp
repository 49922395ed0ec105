/*
 * Holds a text as a vector of lines, each flagged when it ends in a soft break, and edits it in a
 * console window. The constructor splits the input with load() and keeps a copy for Esc. run() is
 * the key loop: before waiting for each key it scrolls, redraws, places the cursor and reports
 * status. Changes that lengthen a line call wrap(), which moves the overflow on to the next line,
 * and insert_char() and backspace() move the cursor along with it. line_ always indexes an
 * existing line, but col_ may stand past the end of its line, up to line_length; insert_char() and
 * del() pad such a gap with blanks.
 */
#include "platform/ui/editor.h"

#include <algorithm>
#include <utility>

#include "platform/text/strings.h"

namespace pelora::ui {
namespace key = console::key;

namespace {

// This byte counts as a soft break only when LF follows directly. Alone, it stays a character of
// the line.
constexpr unsigned char kSoftReturn = 0x8D;  // soft line break before LF
constexpr int kTabWidth = 4;

}  // namespace

TextEditor::TextEditor(console::Console& console, int top, int left, int bottom, int right, std::string_view text,
                       EditorOptions options)
    : console_(console), top_(top), left_(left), bottom_(bottom), right_(right), options_(std::move(options)) {
  // A length below 1 is raised to 1, so wrap() always has a limit of at least 1 and limit - 1
  // stays valid.
  if (options_.line_length < 1) options_.line_length = 1;
  load(text);
  // The copy is taken after wrapping, so Esc restores the wrapped lines rather than the raw input.
  original_ = lines_;
}

void TextEditor::load(std::string_view text) {
  lines_.clear();
  Line cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // CRLF and a lone CR each end a line once: a CR before an LF is skipped, and the LF ends the
    // line.
    if (c == '\n') {
      lines_.push_back(std::move(cur));
      cur = Line{};
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      lines_.push_back(std::move(cur));
      cur = Line{};
    } else if (c == kSoftReturn && i + 1 < text.size() && text[i + 1] == '\n') {
      cur.soft = true;
      lines_.push_back(std::move(cur));
      cur = Line{};
      ++i;
    } else if (c == 0x1A && i + 1 == text.size()) {
      break;  // end-of-file marker of old text files
    } else {
      cur.text += static_cast<char>(c);
    }
  }
  // The last line is always pushed, so empty input yields one empty line, and input ending in a
  // line end yields an empty last line.
  lines_.push_back(std::move(cur));
  // The bound is read again on each pass, so lines inserted by wrap() are checked too.
  for (std::size_t i = 0; i < lines_.size(); ++i) wrap(i);
}

void TextEditor::wrap(std::size_t li) {
  const auto limit = static_cast<std::size_t>(options_.line_length);
  // Each pass cuts one line and goes on to the next, because the overflow may make that line too
  // long in turn.
  while (li < lines_.size() && lines_[li].text.size() > limit) {
    std::string& t = lines_[li].text;
    const std::size_t blank = t.find_last_of(' ', limit - 1);
    // The cut follows the last blank among the first line_length characters, and that blank stays
    // on the current line. With no blank, or only one at index 0, the line is cut hard at the
    // limit. Example with limit 10: "hello world again" keeps "hello " and passes on "world
    // again", which the next pass cuts into "world " and "again".
    const std::size_t cut = blank != std::string::npos && blank > 0 ? blank + 1 : limit;
    std::string rest = t.substr(cut);
    t.resize(cut);
    // Overflow from a line that already ends in a soft break is prepended to its continuation.
    // Otherwise a new line takes over the old break type, and the current line becomes soft.
    if (lines_[li].soft && li + 1 < lines_.size()) {
      lines_[li + 1].text.insert(0, rest);
    } else {
      Line next{std::move(rest), lines_[li].soft};
      lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(li) + 1, std::move(next));
      lines_[li].soft = true;
    }
    ++li;
  }
}

std::string TextEditor::text(std::string_view line_end) const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Soft and hard breaks both become line_end, so the soft flags are lost in the output.
    if (i > 0) out += line_end;
    out += lines_[i].text;
  }
  return out;
}

void TextEditor::scroll_to_cursor() {
  const int height = bottom_ - top_ + 1;
  const int width = right_ - left_ + 1;
  // The window moves only as far as needed to bring the cursor's row and column inside it.
  if (line_ < top_line_) top_line_ = line_;
  if (line_ >= top_line_ + height) top_line_ = line_ - height + 1;
  if (col_ < left_col_) left_col_ = col_;
  if (col_ >= left_col_ + width) left_col_ = col_ - width + 1;
}

void TextEditor::draw() {
  const int height = bottom_ - top_ + 1;
  const int width = right_ - left_ + 1;
  for (int r = 0; r < height; ++r) {
    const int li = top_line_ + r;
    std::string_view shown;
    // Rows past the last line are written as blanks padded to the window width, which overwrites
    // old content.
    if (li < static_cast<int>(lines_.size())) {
      const std::string& t = lines_[static_cast<std::size_t>(li)].text;
      if (left_col_ < static_cast<int>(t.size())) shown = std::string_view(t).substr(static_cast<std::size_t>(left_col_));
    }
    console_.write(top_ + r, left_, text::padr(shown, width), attr_);
  }
}

void TextEditor::status() const {
  if (!options_.status) return;
  // The shared flag, when given, wins over the local one, so every editor holding it shows the
  // same mode.
  const bool insert = options_.insert_mode != nullptr ? *options_.insert_mode : local_insert_;
  options_.status(EditorStatus{line_ + 1, col_ + 1, insert});
}

// col_ may equal line_length, one past the last character a line can hold.
void TextEditor::clamp_col() { col_ = std::clamp(col_, 0, options_.line_length); }

void TextEditor::insert_char(unsigned char c) {
  std::string& t = lines_[static_cast<std::size_t>(line_)].text;
  // A cursor beyond the end of the line first fills the gap with blanks.
  if (static_cast<int>(t.size()) < col_) t.resize(static_cast<std::size_t>(col_), ' ');
  t.insert(t.begin() + col_, static_cast<char>(c));
  ++col_;
  const std::size_t before = t.size();
  wrap(static_cast<std::size_t>(line_));
  const auto kept = lines_[static_cast<std::size_t>(line_)].text.size();
  // When wrapping moved the cursor's part of the line, the cursor follows it. Example with limit
  // 10: typing 'd' at column 10 of "hello worl" keeps "hello " and puts the cursor at column 5 of
  // the next line, right after "world".
  if (kept < before && col_ > static_cast<int>(kept)) {
    col_ -= static_cast<int>(kept);
    ++line_;
  }
}

void TextEditor::overwrite_char(unsigned char c) {
  std::string& t = lines_[static_cast<std::size_t>(line_)].text;
  // Overwriting replaces a character in place and never wraps. At line_length it jumps to the
  // start of the next line, if there is one; past the end of the text it inserts instead.
  if (col_ < static_cast<int>(t.size())) {
    t[static_cast<std::size_t>(col_)] = static_cast<char>(c);
    ++col_;
    if (col_ >= options_.line_length && line_ + 1 < static_cast<int>(lines_.size())) {
      ++line_;
      col_ = 0;
    }
    return;
  }
  insert_char(c);
}

void TextEditor::enter() {
  const bool insert = options_.insert_mode != nullptr ? *options_.insert_mode : local_insert_;
  // In overwrite mode Enter splits nothing. It only moves down, adding an empty line at the end of
  // the text when needed.
  if (!insert) {
    if (line_ + 1 == static_cast<int>(lines_.size())) lines_.push_back(Line{});
    ++line_;
    col_ = 0;
    return;
  }
  Line& cur = lines_[static_cast<std::size_t>(line_)];
  Line next;
  if (col_ < static_cast<int>(cur.text.size())) {
    next.text = cur.text.substr(static_cast<std::size_t>(col_));
    cur.text.resize(static_cast<std::size_t>(col_));
  }
  // The new line takes over the old break, so a soft-wrapped line keeps its continuation while the
  // split itself is hard.
  next.soft = cur.soft;
  cur.soft = false;
  lines_.insert(lines_.begin() + line_ + 1, std::move(next));
  ++line_;
  col_ = 0;
}

void TextEditor::backspace() {
  if (col_ > 0) {
    std::string& t = lines_[static_cast<std::size_t>(line_)].text;
    // With the cursor past the end there is nothing to erase, so the cursor only moves left.
    if (col_ <= static_cast<int>(t.size())) t.erase(static_cast<std::size_t>(col_ - 1), 1);
    --col_;
    return;
  }
  if (line_ == 0) return;
  Line& prev = lines_[static_cast<std::size_t>(line_ - 1)];
  // A soft break is no character: Backspace takes the one before it.
  if (prev.soft && !prev.text.empty()) prev.text.pop_back();
  // The cursor goes to the join point, and the merged line is rewrapped with the cursor following
  // moved text as in insert_char().
  col_ = static_cast<int>(prev.text.size());
  prev.text += lines_[static_cast<std::size_t>(line_)].text;
  prev.soft = lines_[static_cast<std::size_t>(line_)].soft;
  lines_.erase(lines_.begin() + line_);
  --line_;
  const std::size_t before = lines_[static_cast<std::size_t>(line_)].text.size();
  wrap(static_cast<std::size_t>(line_));
  const auto kept = lines_[static_cast<std::size_t>(line_)].text.size();
  if (kept < before && col_ > static_cast<int>(kept)) {
    col_ -= static_cast<int>(kept);
    ++line_;
  }
}

void TextEditor::del() {
  std::string& t = lines_[static_cast<std::size_t>(line_)].text;
  if (col_ < static_cast<int>(t.size())) {
    t.erase(static_cast<std::size_t>(col_), 1);
    return;
  }
  // On the last line, Del at or past the end does nothing.
  if (line_ + 1 >= static_cast<int>(lines_.size())) return;
  Line& cur = lines_[static_cast<std::size_t>(line_)];
  Line& next = lines_[static_cast<std::size_t>(line_ + 1)];
  // Across a soft break the next line loses its first character. The current line is padded to the
  // cursor, so the join happens at the cursor column, which stays put after the rewrap.
  if (cur.soft && !next.text.empty()) next.text.erase(0, 1);
  cur.text.resize(std::max(cur.text.size(), static_cast<std::size_t>(col_)), ' ');
  cur.text += next.text;
  cur.soft = next.soft;
  lines_.erase(lines_.begin() + line_ + 1);
  wrap(static_cast<std::size_t>(line_));
}

void TextEditor::word_left() {
  const std::string& t = lines_[static_cast<std::size_t>(line_)].text;
  // A cursor past the end starts from the end of the line.
  int c = std::min(col_, static_cast<int>(t.size()));
  // At the start of a line, the cursor goes to the end of the previous line rather than to its
  // last word.
  if (c == 0) {
    if (line_ > 0) {
      --line_;
      col_ = static_cast<int>(lines_[static_cast<std::size_t>(line_)].text.size());
    }
    return;
  }
  while (c > 0 && t[static_cast<std::size_t>(c - 1)] == ' ') --c;
  while (c > 0 && t[static_cast<std::size_t>(c - 1)] != ' ') --c;
  col_ = c;
}

void TextEditor::word_right() {
  const std::string& t = lines_[static_cast<std::size_t>(line_)].text;
  int c = col_;
  // At or past the end of the line, the cursor goes to the start of the next line.
  if (c >= static_cast<int>(t.size())) {
    if (line_ + 1 < static_cast<int>(lines_.size())) {
      ++line_;
      col_ = 0;
    }
    return;
  }
  while (c < static_cast<int>(t.size()) && t[static_cast<std::size_t>(c)] != ' ') ++c;
  while (c < static_cast<int>(t.size()) && t[static_cast<std::size_t>(c)] == ' ') ++c;
  col_ = c;
}

EditorResult TextEditor::run() {
  attr_ = console_.colours().standard();
  // insert refers to the shared flag when one is given, so Ins here changes it for every holder.
  bool& insert = options_.insert_mode != nullptr ? *options_.insert_mode : local_insert_;
  const console::CursorShape caller_shape = console_.cursor_shape();
  const int height = bottom_ - top_ + 1;
  EditorResult result;

  for (;;) {
    scroll_to_cursor();
    draw();
    console_.set_pos(top_ + line_ - top_line_, left_ + col_ - left_col_);
    // Read-only editors keep the caller's cursor shape; otherwise the shape shows insert or
    // overwrite mode.
    console_.set_cursor_shape(options_.read_only ? caller_shape
                                                 : (insert ? console::CursorShape::insert : console::CursorShape::normal));
    status();
    const int k = console_.wait_key();
    const int lines = static_cast<int>(lines_.size());
    // Save keys are tested before the switch, so a save key is never handled as an editing key. In
    // read-only mode it still ends the loop but reports saved as false.
    if (std::find(options_.save_keys.begin(), options_.save_keys.end(), k) != options_.save_keys.end()) {
      result.saved = !options_.read_only;
      result.exit_key = k;
      break;
    }
    switch (k) {
      case key::kEsc:
        // Esc returns at once and restores the cursor shape itself, skipping the final redraw
        // after the loop.
        if (!options_.esc_keeps_edits) lines_ = original_;
        result.exit_key = k;
        console_.set_cursor_shape(caller_shape);
        return result;
      case key::kUp:
        if (line_ > 0) --line_;
        break;
      case key::kDown:
        if (line_ + 1 < lines) ++line_;
        break;
      case key::kLeft:
        if (col_ > 0) {
          --col_;
        } else if (line_ > 0) {
          --line_;
          col_ = static_cast<int>(lines_[static_cast<std::size_t>(line_)].text.size());
        }
        break;
      case key::kRight:
        // Right moves freely up to line_length, even past the text, and only there goes on to the
        // next line.
        if (col_ < options_.line_length) {
          ++col_;
        } else if (line_ + 1 < lines) {
          ++line_;
          col_ = 0;
        }
        break;
      case key::kHome: col_ = 0; break;
      case key::kEnd: col_ = static_cast<int>(lines_[static_cast<std::size_t>(line_)].text.size()); break;
      // Paging moves by a whole window height, clamped to the text.
      case key::kPgUp: line_ = std::max(0, line_ - height); break;
      case key::kPgDn: line_ = std::min(lines - 1, line_ + height); break;
      case key::kCtrlPgUp: line_ = 0; col_ = 0; break;
      case key::kCtrlPgDn:
        line_ = lines - 1;
        col_ = static_cast<int>(lines_.back().text.size());
        break;
      // Only the line changes; the column is kept.
      case key::kCtrlHome: line_ = top_line_; break;
      case key::kCtrlLeft: word_left(); break;
      case key::kCtrlRight: word_right(); break;
      case key::kIns: insert = !insert; break;
      default:
        if (options_.read_only) break;
        if (k == key::kEnter) {
          enter();
        } else if (k == key::kBackSpace) {
          backspace();
        } else if (k == key::kDel) {
          del();
        } else if (k == 25) {  // Ctrl+Y: the line goes
          // The last remaining line is emptied rather than erased, so lines_ is never empty.
          if (lines_.size() > 1)
            lines_.erase(lines_.begin() + line_);
          else
            lines_[0] = Line{};
          line_ = std::min(line_, static_cast<int>(lines_.size()) - 1);
          col_ = 0;
        } else if (k == key::kTab) {
          // Example: at column 5, Tab adds 3 blanks to reach column 8. The loop stops at
          // line_length, and the blanks are inserted even in overwrite mode.
          const int spaces = kTabWidth - col_ % kTabWidth;
          for (int i = 0; i < spaces && col_ < options_.line_length; ++i) insert_char(' ');
        } else if (k >= 32 && k <= 255 && k != key::kCtrlBackSpace) {
          if (insert)
            insert_char(static_cast<unsigned char>(k));
          else
            overwrite_char(static_cast<unsigned char>(k));
        }
        break;
    }
    // After each key, line_ is pulled back into the text and col_ into 0..line_length. col_ is not
    // limited to the line's length, so moving Up to a shorter line keeps the column.
    line_ = std::clamp(line_, 0, static_cast<int>(lines_.size()) - 1);
    clamp_col();
  }
  // The final redraw shows the state at the save key before the caller's cursor shape comes back.
  scroll_to_cursor();
  draw();
  console_.set_cursor_shape(caller_shape);
  return result;
}

}  // namespace pelora::ui
