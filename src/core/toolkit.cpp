/*
 * Draws and takes down the station's message boxes, prompts and notes, turns failed opens and held
 * records into the texts shown for them, plays the tones, applies the colour schemes, converts
 * umlauts and looks up files. Every box follows one order: it saves the colours, the cursor and
 * the screen region it will cover, tells the console's box watch it is opening, draws, reports it
 * shown, and afterwards restores colours, region and cursor before reporting it closed. The shared
 * state is the Station: its console and the globals in st.g (P_LANG, P_FARBEN, P_TON and others).
 * KB and wait_any_key work as a pair through the Ctrl+U that KB stuffs into the keyboard.
 */
#include "core/toolkit.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/program_log.h"
#include "platform/console/keys.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/viewer.h"

namespace pelora::core {
namespace {

// clang-format off
// Rows: roles 0-18; columns: schemes 1-7.
constexpr std::string_view kColours[kColourRoles][kColourSchemes] = {
  /* 0 */ {"W+/N,N/W", "N/W,W+/N,N/W", "W+/B,N/W,W/N,,N/W", "W+/RB,N/W,W/N,,N/W", "W+/BG,N/W,W/N,,N/W", "W+/R,N/W,W/N,,N/W", "GR+/B,N/W,W/N,,N/W"},
  /* 1 */ {"W+/N,N/W", "N/W,W+/N,N/W", "W+/B,N/BG,W/N,,N/W", "W+/RB,W+/BG,W/N,,N/W", "W+/BG,W+/GR,W/N,,N/W", "GR+/R,N/BG,W/N,,N/W", "GR+/B,N/BG,W/N,,N/W"},
  /* 2 */ {"W+/N,N/W", "N/W,W+/N,N/W", "GR+/B,W+/BG,W/N,,N/W", "GR+/RB,W+/BG,W/N", "GR+/BG,W+/GR,W/N", "GR+/R,W+/BG,W/N,,N/W", "GR+/B,W+/BG,W/N,,N/W"},
  /* 3 */ {"W+/N,N/W", "N/W,W+/N", "W+/RB,N/W,,,N/W", "W+/GR,N/W", "W+/B,N/W", "W+/RB,N/W,,N/W", "W+/RB,N/W,,,N/W"},
  /* 4 */ {"W+/N,N/W", "N/W,W+/N", "N/W,GR+/BG,,,N/W", "N/W,GR+/BG", "N/W,BG+/GR", "N/W,GR+/BG,,N/W", "N/W,GR+/BG,,,N/W"},
  /* 5 */ {"W+/N,N/W", "N/W, W+/N", "GR+/RB,W+/BG,,,N/W", "W+/GR,W+/BG", "GR+/RB,W+/GR", "GR+/RB,W+/BG,,N/W", "GR+/RB,W+/BG,,,N/W"},
  /* 6 */ {"W+/N,N/W", "N/W,W+/N", "N/BG,GR+/W,,,N/G", "N/GR,W+/GR,,,N/G", "N/GR,W+/GR,,,N/G", "N/BG,W+/BG,,,N/G", "N/BG,W+/BG,,,N/G"},
  /* 7 */ {"W+/N,N/W", "N/W,W+/N", "N/W,W+/BG,,,N/W", "N/W,W+/GR,,,N/W", "N/W,W+/GR,,,N/W", "N/W,W+/BG,,,N/W", "N/W,W+/BG,,,N/W"},
  /* 8 */ {"W+/N,N/W", "N/W, W+/N", "W+/BG,GR+/W,,,N/W", "W+/R,N/W,,,W+/W", "W+/GR,N/W,,,N/W", "W+/BG,N/W,,,W+/W", "W+/BG,GR+/W,,,N/W"},
  /* 9 */ {"W+/N,N/W", "N/W,W+/N", "W+/R,W+/W,,,N/W", "W+/R,N/W,,,N/W", "W+/R,N/W,,,W+/W", "W+/R,W+/W,,,N/W", "W+/R,W+/W,,,N/W"},
  /*10 */ {"W+/N,N/W", "N/W,W+/N", "R/BG,GR+/W,,,W+/W", "R/GR,N/W,,,N/W", "GR+/GR,N/W,,,N/W", "R/BG,N/W,,,W+/W", "R/BG,N/W,,,W+/W"},
  /*11 */ {"W+/N,N/W", "N/W,W+/N", "R/W,W+/R", "R/W,W+/R", "R/W,W+/R", "R/W,W+/R", "R/W,W+/R"},
  /*12 */ {"W+/N,N/W", "N/W,W+/N", "N/W,W+/R,,,GR+/RB", "N/W,W+/R,,,N/W", "N/W,W+/R,,,N/W", "N/W,W+/R,,,GR+/RB", "N/W,W+/R,,,GR+/RB"},
  /*13 */ {"W+/N,N/W", "N/W,W+/N,N/W", "G+/B,N/W,W/N,,W/N", "G+/B,N/W,W/N,,W/N", "G+/W,N/W,W/N,,W/N", "W+/R,N/W,W/N,,W/N", "G+/B,N/W,W/N,,W/N"},
  /*14 */ {"W+/N,N/W", "N/W,W+/N", "GR+/R,W+/R", "GR+/R,W+/R", "GR+/R,W+/R", "GR+/R,W+/R", "GR+/R,W+/R"},
  /*15 */ {"W+/N,N/W", "N/W,W+/N", "N/R,W+/R", "N/R,W+/R", "N/R,W+/R", "N/R,W+/R", "N/R,W+/R"},
  /*16 */ {"N/W,W+/N", "N/W,W+/N", "R/W,W+/R,,,GR+/RB", "R/W,W+/R,,,GR+/RB", "R/W,W+/R,,,GR+/RB", "R/W,W+/R,,,GR+/RB", "R/W,W+/R,,,GR+/RB"},
  /*17 */ {"N/W,W+/N", "N/W,W+/N", "W+/RG,RG+/W,,,GR+/RB", "W+/RG,RG+/W,,,GR+/RB", "W+/RG,RG+/W,,,GR+/RB", "W+/RG,RG+/W,,,GR+/RB", "W+/RG,RG+/W,,,GR+/RB"},
  /*18 */ {"N/W,W+/R,,,W+/W", "N/W,W+/R,,,W+/W", "N/W,W+/R,,,W+/W", "N/W,W+/R,,,W+/W", "N/W,W+/R,,,W+/W", "N/W,W+/R,,,W+/W", "N/W,W+/R,,,W+/W"},
};
// clang-format on

constexpr ToneSpec kTones[] = {
    {1000, 0.1},  // 0 key click of masked code entries
    {500, 0.1},   // 1 short signal
    {200, 5},     // 2 a change was saved
    {300, 5},     // 3 a code or user dialog opens
    {400, 5},     // 4 every message box and question; each index build
};

// Columns of text in a message box that stays inside the main frame (its
// edges on columns 1 and 78, the frame's on 0 and 79).
constexpr int kMaxBoxText = 76;
// With the box's bottom edge always on row 23 and top = 22 - rows, six rows put the top edge on
// row 16, so the box stays below the screen's upper rows.
constexpr int kMaxMessageRows = 6;

// Splits a message into lines of at most `width` characters, at blanks
// where it can and at every line feed; at most `max_rows` lines (the rest
// is cut).
std::vector<std::string> wrap(std::string_view message, int width, int max_rows) {
  std::vector<std::string> lines;
  // The bound start <= size lets the loop visit the empty piece after a trailing line feed; for
  // "ab\n" the second pass gets "" and adds no line.
  for (std::size_t start = 0; start <= message.size() && static_cast<int>(lines.size()) < max_rows;) {
    // find returns npos when no line feed is left, and min turns that into the end of the message.
    const std::size_t end = std::min(message.find('\n', start), message.size());
    std::string_view text = text::alltrim(message.substr(start, end - start));
    start = end + 1;
    while (!text.empty() && static_cast<int>(lines.size()) < max_rows) {
      if (static_cast<int>(text.size()) <= width) {
        lines.emplace_back(text);
        break;
      }
      // rfind from index `width` finds the last blank at or before it, so the piece before it has
      // at most `width` characters: width 10 and "aaaa bbbbbbbb" give "aaaa", then "bbbbbbbb".
      std::size_t cut = text.rfind(' ', static_cast<std::size_t>(width));
      // With no usable blank the word is cut hard at `width`, so each pass still shortens the text
      // and the loop ends.
      if (cut == std::string_view::npos || cut == 0) cut = static_cast<std::size_t>(width);
      lines.emplace_back(text::rtrim(text.substr(0, cut)));
      text = text::ltrim(text.substr(cut));
    }
  }
  return lines;
}

// Draws the message box and returns what it covered.
console::SavedRegion draw_message(Station& st, std::string_view message) {
  const std::string_view trimmed = text::alltrim(message);
  std::vector<std::string> lines = wrap(trimmed, kMaxBoxText, kMaxMessageRows);
  // An empty or all-blank message still draws a box with one empty text row.
  if (lines.empty()) lines.emplace_back();
  int width = 0;
  for (const auto& l : lines) width = std::max(width, static_cast<int>(l.size()));
  // A 20-character widest line gives left 30, with the frame on columns 29 and 50.
  const int left = (80 - width) / 2;  // T; the box is T-1 .. T+L
  const int rows = static_cast<int>(lines.size());
  // Three text rows give top 19, with the text on rows 20 to 22 and the frame on 19 and 23.
  const int top = 22 - rows;  // one text row: 21-23
  // The region is saved before anything is drawn, frame included, so restoring it removes the box
  // without leaving marks.
  console::SavedRegion saved = st.console.save(top, left - 1, 23, left + width);
  // The box takes its attribute from the console colour that FARBE has just set, so the message
  // role's scheme decides how it looks.
  FARBE(st, Colour::Message);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(top, left - 1, 23, left + width, console::Line::single, attr, true);
  for (int i = 0; i < rows; ++i)
    st.console.write(top + 1 + i, left, lines[static_cast<std::size_t>(i)], attr);
  return saved;
}

// What the console's box watch, when one is set, is told about a box.
void box_opening(const console::Console& c, std::string_view what) {
  // These three calls do nothing without a watch. Callers send opening before drawing, shown once
  // the box is visible and closed after the screen is restored.
  if (console::BoxWatch* w = c.box_watch()) w->opening(c.screen(), what);
}
void box_shown(const console::Console& c) {
  if (console::BoxWatch* w = c.box_watch()) w->shown(c.screen());
}
void box_closed(const console::Console& c) {
  if (console::BoxWatch* w = c.box_watch()) w->closed(c.screen());
}

// Waits for a key, passing over the Ctrl+U the keyboard reset leaves.
int wait_any_key(Station& st) {
  // KB leaves a Ctrl+U in the keyboard, so without this skip a wait right after KB would end at
  // once.
  for (;;) {
    const int k = st.console.wait_key();
    if (k != console::key::kCtrlU) return k;
  }
}

// Only the exact code "DE" counts as German here; the umlaut conversions below depend on it.
bool german(const Station& st) { return st.g.P_LANG == "DE"; }

// Code page 850 bytes of the letters the conversions touch.
constexpr unsigned char kAeLower = 0x84, kAeUpper = 0x8E, kUeLower = 0x81, kUeUpper = 0x9A,
                        kOeLower = 0x94, kOeUpper = 0x99, kSz = 0xE1;

// With * or ? in the file name the last entry that list_matching returns is used; a plain name
// counts only when it exists and is no directory. A path the station cannot map gives nothing.
std::optional<sys::FileInfo> last_match(const Station& st, std::string_view path) {
  auto p = st.path_of(path);
  if (!p) return std::nullopt;
  std::vector<sys::FileInfo> found;
  if (p->filename().string().find_first_of("*?") != std::string::npos) {
    found = sys::list_matching(*p);
  } else if (auto info = sys::file_info(*p); info && !info->is_directory) {
    found.push_back(*info);
  }
  if (found.empty()) return std::nullopt;
  return found.back();
}

}  // namespace

std::string_view colour_of(int role, int scheme) {
  // A scheme outside 1..kColourSchemes falls back to kSchemeBeforeLogin. The role is used
  // unchecked as the row, so callers pass 0 to kColourRoles-1.
  if (scheme < 1 || scheme > kColourSchemes) scheme = kSchemeBeforeLogin;
  return kColours[role][scheme - 1];
}

void FARBE(Station& st, Colour role) { FARBE(st, static_cast<int>(role)); }

void FARBE(Station& st, int role) {
  // P_FARBEN is rounded to the nearest whole number, so 3.0 selects column 2 of the table.
  st.console.set_colour(colour_of(role, static_cast<int>(std::lround(st.g.P_FARBEN))));
}

void WARN(Station& st, std::string_view text) {
  // Cursor and colours are taken before the box changes them, so the caller's screen state comes
  // back exactly once the key is pressed.
  const console::CursorState cursor = st.console.cursor();
  const console::Colours colours = st.console.colours();
  box_opening(st.console, text);
  st.console.set_cursor_shape(console::CursorShape::hidden);
  TON(st, Tone::Attention);
  const console::SavedRegion saved = draw_message(st, text);
  box_shown(st.console);
  // Put back only once the key came: a run that ends while the message
  // waits (the program ends, a test's keys run out) leaves it shown.
  wait_any_key(st);
  st.console.set_colours(colours);
  st.console.restore(saved);
  st.console.set_cursor(cursor);
  box_closed(st.console);
}

// Unlike WARN it neither waits nor restores: the box stays until something draws over it, and the
// flush makes it visible before the caller carries on.
void WARNX(Station& st, std::string_view text) {
  st.console.set_cursor_shape(console::CursorShape::hidden);
  TON(st, Tone::Attention);
  draw_message(st, text);
  st.console.flush();
}

// The colours and cursor are captured in the member initialisers, before draw_message switches to
// the message colour.
WaitBox::WaitBox(Station& st, std::string_view text, bool tone)
    : console_(st.console), colours_(st.console.colours()), cursor_(st.console.cursor()) {
  box_opening(console_, text);
  console_.set_cursor_shape(console::CursorShape::hidden);
  if (tone) TON(st, Tone::Attention);
  under_ = draw_message(st, text);
  console_.flush();
  box_shown(console_);
}

// Restores in the same order as WARN; the box lasts exactly as long as the WaitBox object.
WaitBox::~WaitBox() {
  console_.set_colours(colours_);
  console_.restore(under_);
  console_.set_cursor(cursor_);
  box_closed(console_);
}

// Registers a handler with the areas for lock waits. The state lives in a shared_ptr so every copy
// of the lambda counts the same depth, and the Station, captured by reference, must outlive the
// handler.
void show_long_waits(Station& st) {
  // One box for waits inside waits (a posting's locks one after another
  // stay one wait to the user).
  struct Shown {
    std::optional<WaitBox> box;
    int depth = 0;
  };
  auto shown = std::make_shared<Shown>();
  st.areas.set_wait_notice([&st, shown](bool waiting) {
    if (waiting) {
      // Only the first of nested waits opens the box, without a tone: two waits in a row raise
      // depth to 1 and then 2 and still show a single box.
      if (shown->depth++ == 0) shown->box.emplace(st, st.say(kLockWaitText), false);
    } else if (shown->depth > 0 && --shown->depth == 0) {
      shown->box.reset();
    }
  });
}

// Left col-1 and right col make left greater than right, so nothing is cleared and only the text's
// own span is saved.
ScreenNote::ScreenNote(Station& st, int row, int col, std::string_view text)
    : ScreenNote(st, row, col, col - 1, col, text) {}

ScreenNote::ScreenNote(Station& st, int row, int left, int right, int col, std::string_view text)
    : console_(st.console) {
  box_opening(console_, text);
  // The saved span covers both the cleared range and the text: row 5, left 10, right 20, col 12
  // and 15 characters of text give last 26 and columns 10 to 26 saved.
  const int last = col + static_cast<int>(text.size()) - 1;
  under_ = console_.save(row, std::min(left, col), row, std::max(right, last));
  if (left <= right) console_.clear(row, left, row, right);
  console_.write(row, col, text);
  console_.flush();
  box_shown(console_);
}

ScreenNote::~ScreenNote() {
  console_.restore(under_);
  box_closed(console_);
}

expr::Value FRAGE(Station& st, std::string_view prompt_text, const expr::Value& default_value,
                  std::string_view picture) {
  // KB first, so keys typed ahead cannot answer the question before it is seen.
  KB(st);
  const console::CursorState cursor = st.console.cursor();
  const console::Colours colours = st.console.colours();
  TON(st, Tone::Attention);
  std::string prompt(text::alltrim(prompt_text));
  // The box is as wide as the prompt, one blank and the picture text ("@D"
  // counts with the eight places of the date).
  int picture_len = static_cast<int>(picture.size());
  // "@D" counts 2 + 8 = 10 columns, so the box leaves room for the date.
  if (text::upper(picture) == "@D") picture_len += 8;
  expr::Value value = default_value;
  FARBE(st, Colour::Message);
  // Measure the field first, so the box holds it whatever the picture says
  // (placed above the screen, where nothing is drawn).
  ui::Form measure(st.console);
  // The probe field is placed on row -1, off the screen, only to learn how wide the picture really
  // displays.
  const ui::Field& probe = measure.get(-1, 0, value, picture);
  const int field_width = probe.display_width();
  int width = static_cast<int>(prompt.size()) + std::max(picture_len, field_width) + 1;
  // When the box would exceed 76 columns the prompt is cut to fit beside the field: a 30-column
  // field leaves 45 for the prompt.
  if (width > kMaxBoxText) {
    const int room = std::max(0, kMaxBoxText - field_width - 1);
    if (static_cast<int>(prompt.size()) > room) prompt.resize(static_cast<std::size_t>(room));
    width = std::min(kMaxBoxText, static_cast<int>(prompt.size()) + field_width + 1);
  }
  const int left = (80 - width) / 2;
  box_opening(st.console, prompt);
  // A question box always takes rows 21 to 23, with the prompt and field on row 22.
  const console::SavedRegion saved = st.console.save(21, left - 1, 23, left + width);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(21, left - 1, 23, left + width, console::Line::single, attr, true);
  ui::Form question(st.console);
  question.say(22, left, prompt, attr);
  box_shown(st.console);
  // The field starts one blank after the prompt and edits `value`, which is returned once read()
  // ends.
  question.get(22, left + static_cast<int>(prompt.size()) + 1, value, picture);
  st.console.set_cursor_shape(console::CursorShape::insert);
  question.read();
  st.console.set_colours(colours);
  st.console.restore(saved);
  st.console.set_cursor(cursor);
  box_closed(st.console);
  return value;
}

void NF(Station& st) { WARN(st, kOpenErrorText); }

// The file name is upper-cased for display; an empty name leaves only the words.
std::string open_error_text(const Station& st, const db::OpenResult& r) {
  const std::string file = r.file.empty() ? std::string() : text::upper(r.file);
  const std::string named = std::string(st.say(kFileWord)) + file;
  switch (r.status) {
    case db::OpenStatus::NotFound: return named + std::string(st.say(kFileMissing));
    case db::OpenStatus::BadTable:
    case db::OpenStatus::BadIndex: return named + std::string(st.say(kFileDamaged));
    case db::OpenStatus::IoError:
      // Read and write failures also show short_reason's summary of the library's message in
      // brackets.
      return named + std::string(st.say(kFileRefused)) + " (" + short_reason(st, r.message) + ") !";
    // Only an InUse result that names a pending posting gets its own wording. InUse without one,
    // AliasInUse and Ok fall through to the general open-error text.
    case db::OpenStatus::InUse:
      if (!r.pending.empty()) {
        const std::string said(st.say(kStillBeingBooked));
        return file.empty() ? said : said + " (" + file + ")";
      }
      break;
    case db::OpenStatus::AliasInUse:
    case db::OpenStatus::Ok: break;
  }
  return file.empty() ? std::string(kOpenErrorText) : std::string(kOpenErrorText) + " (" + file + ")";
}

// `pending` is filled only when the area reports a posting still to be finished; open_error_text
// and NF pick the "still being booked" wording from that field.
db::OpenResult held_elsewhere(const db::WorkArea& area) {
  if (!area.lock_pending().empty()) {
    db::OpenResult r(db::OpenStatus::InUse, area.table_name() + ": still being booked: " + area.lock_pending());
    r.file = area.table_name();
    r.pending = area.lock_pending();
    return r;
  }
  db::OpenResult r(db::OpenStatus::InUse, area.table_name() + ": locked by another station");
  r.file = area.table_name();
  return r;
}

namespace {

// The booking numbers of the lines at `recnos`, in their order; the area is
// left on the record it stood on.
std::vector<std::string> booking_numbers(db::WorkArea& lines, const std::vector<std::uint32_t>& recnos) {
  // 0 stands for "was past the end", so the area can be put back there afterwards.
  const std::uint32_t here = lines.eof() ? 0 : lines.recno();
  std::vector<std::string> numbers;
  for (std::uint32_t recno : recnos) {
    // The area moves only when it is not already on the wanted record.
    if (lines.eof() || lines.recno() != recno) lines.go_to(recno);
    // BCH_NR is numeric and rounded to a whole number for the text, so 1234.0 becomes "1234".
    numbers.push_back(std::to_string(static_cast<long long>(std::llround(lines.num("BCH_NR")))));
  }
  if (lines.eof() ? here != 0 : lines.recno() != here) lines.go_to(here);  // 0: at the end again
  return numbers;
}

constexpr std::string_view kBookingLabel = "BCH-NR ";

}  // namespace

// Looks up the number of a single line, which front() reads from the one-element result.
std::string booking_named(db::WorkArea& lines, std::uint32_t recno) {
  return std::string(kBookingLabel) + booking_numbers(lines, {recno}).front();
}

// Repeated numbers are dropped, keeping the first order. At most five are listed, so seven
// distinct numbers give "BCH-NR a, b, c, d, e (+2)". An empty list gives an empty string.
std::string bookings_named(db::WorkArea& lines, const std::vector<std::uint32_t>& recnos) {
  constexpr std::size_t kShown = 5;
  std::vector<std::string> numbers;
  for (std::string& n : booking_numbers(lines, recnos))
    if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(std::move(n));
  if (numbers.empty()) return {};
  std::string out(kBookingLabel);
  for (std::size_t i = 0; i < numbers.size() && i < kShown; ++i) out += (i ? ", " : "") + numbers[i];
  if (numbers.size() > kShown) out += " (+" + std::to_string(numbers.size() - kShown) + ")";
  return out;
}

void refuse_line(Station& st, db::WorkArea& lines, std::uint32_t recno, std::string_view not_done) {
  // The wording depends on whether the lock belongs to a posting still being finished.
  const std::string_view text = lines.lock_pending().empty() ? kLineBusyText : st.say(kStillBeingBooked);
  WARN(st, refusal_text(text, booking_named(lines, recno), not_done));
}

// refusal_text("X", "VER", "nichts gespeichert") gives "X (VER)", then a line feed and "nichts
// gespeichert".
std::string refusal_text(std::string_view text, std::string_view held, std::string_view not_done) {
  std::string out(text);
  if (!held.empty()) out += " (" + std::string(held) + ")";
  // What was not done on a line of its own, under what is held.
  if (!not_done.empty()) out += "\n" + std::string(not_done);
  return out;
}

std::string refusal_text(std::string_view text, const db::WorkArea& held, std::string_view not_done) {
  // Refused because a posting still to be finished writes it: said as
  // that, whatever the screen's own words for a record in use.
  if (!held.lock_pending().empty()) text = kStillBeingBooked.de;
  // The held table is named in upper case inside the brackets.
  return refusal_text(text, text::upper(held.table_name()), not_done);
}

void NF(Station& st, const db::OpenResult& r, std::string_view not_done) {
  // A result that tests true still shows the plain open-error text, with what was not done under
  // it.
  if (r) {
    WARN(st, refusal_text(kOpenErrorText, {}, not_done));
    return;
  }
  // Another station's open is no fault; anything else the administrator
  // looks up in the log.
  if (r.status != db::OpenStatus::InUse) log_failure(st, "Datei nicht geoeffnet: " + r.message);
  else if (!r.pending.empty()) log_failure(st, r.message);
  WARN(st, refusal_text(open_error_text(st, r), {}, not_done));
}

void NF(Station& st, const std::filesystem::path& path, const db::DbError& e, std::string_view not_done) {
  // Only the TableInUse error type counts as held elsewhere; every other DbError is reported as a
  // read or write failure. Only the file name of `path` is shown.
  const bool in_use = dynamic_cast<const db::TableInUse*>(&e) != nullptr;
  db::OpenResult r(in_use ? db::OpenStatus::InUse : db::OpenStatus::IoError, e.what());
  r.file = path.filename().string();
  NF(st, r, not_done);
}

std::optional<std::string> unwritable_reason(const std::filesystem::path& file) {
  // A file that is readable and writable gives no reason.
  if (::access(file.c_str(), R_OK | W_OK) == 0) return std::nullopt;
  // errno is saved at once, because the stat call below can change it.
  const int err = errno;
  struct stat info {};
  // If even stat fails there is nothing to explain, so no reason is given.
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  // The folder and the file's name, as an administrator looks for it.
  const std::string name = file.parent_path().filename().string() + "/" + file.filename().string();
  if (err == EROFS) return name + ": Dateisystem nur lesbar !";
  // Only permission errors go on to the rights text; other errors give no reason.
  if (err != EACCES && err != EPERM) return std::nullopt;
  std::string rights = "---------";
  constexpr mode_t kBits[] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP, S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
  for (std::size_t i = 0; i < rights.size(); ++i)
    if (info.st_mode & kBits[i]) rights[i] = "rwx"[i % 3];
  // Owner and group fall back to their numeric ids when the name lookup finds nothing.
  const struct passwd* owner = ::getpwuid(info.st_uid);
  const struct group* grp = ::getgrgid(info.st_gid);
  return "Keine Schreibberechtigung fuer " + name + " (" +
         (owner ? std::string(owner->pw_name) : std::to_string(info.st_uid)) + ":" +
         (grp ? std::string(grp->gr_name) : std::to_string(info.st_gid)) + " " + rights + ") !";
}

// The index is used unchecked, so callers pass 0 to 4.
ToneSpec tone_spec(int tone) { return kTones[tone]; }

void TON(Station& st, Tone tone) { TON(st, static_cast<int>(tone)); }

void TON(Station& st, int tone) {
  // Tones outside 0..4, or any tone while P_TON is off, are skipped without a sound.
  if (tone < 0 || tone > 4 || !st.g.P_TON) return;
  const ToneSpec t = kTones[tone];
  st.console.tone(t.hz, t.ticks);
}

void KB(Station& st) {
  // Typeahead is cleared first and a single Ctrl+U is then stuffed in, which wait_any_key passes
  // over.
  st.console.clear_typeahead();
  st.console.stuff_key(console::key::kCtrlU);
}

// Clears row 3, rows 5 to 21 and row 23 between columns 1 and 78, leaving the frame columns 0 and
// 79 and rows 0 to 2, 4 and 22 as they were.
void CLSX(Station& st) {
  st.console.clear(3, 1, 3, 78);
  st.console.clear(5, 1, 21, 78);
  st.console.clear(23, 1, 23, 78);
}

// Writes "*" or a blank in column 1 of `row` in the base colour, then puts back the caller's
// colours and cursor position so an edit in progress carries on.
void DELMARK(Station& st, int row, bool deleted) {
  const console::Colours colours = st.console.colours();
  const int r = st.console.row(), c = st.console.col();
  FARBE(st, Colour::Base);
  st.console.write(row, 1, deleted ? "*" : " ", st.console.colours().standard());
  st.console.set_colours(colours);
  st.console.set_pos(r, c);
}

// Paints a shadow of attribute (7,0) along the row below the box, shifted one column right, and
// down the box's right edge columns right and right+1 from top+1 to bottom-1.
void BSX(Station& st, int top, int left, int bottom, int right) {
  const console::Attr grey = console::Attr::of(7, 0);
  st.console.set_attr(bottom, left + 1, bottom + 1, right + 1, grey);
  st.console.set_attr(top + 1, right, bottom - 1, right + 1, grey);
}

// Only for German: lower-case ä, ü and ö become capitals; ß and all other bytes stay as they are.
std::string SZ(const Station& st, std::string_view in) {
  std::string out(in);
  if (!german(st)) return out;
  for (char& ch : out) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == kAeLower) ch = static_cast<char>(kAeUpper);
    else if (c == kUeLower) ch = static_cast<char>(kUeUpper);
    else if (c == kOeLower) ch = static_cast<char>(kOeUpper);
  }
  return out;
}

namespace {
// `two_letters` picks "ae" over "a" and the like; ß becomes "ss" either way. The reserve is only a
// guess at the growth.
std::string replace_umlauts(std::string_view in, bool two_letters) {
  std::string out;
  out.reserve(in.size() + 8);
  for (char ch : in) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case kAeLower: out += two_letters ? "ae" : "a"; break;
      case kAeUpper: out += two_letters ? "AE" : "A"; break;
      case kUeLower: out += two_letters ? "ue" : "u"; break;
      case kUeUpper: out += two_letters ? "UE" : "U"; break;
      case kOeLower: out += two_letters ? "oe" : "o"; break;
      case kOeUpper: out += two_letters ? "OE" : "O"; break;
      case kSz: out += "ss"; break;
      default: out += ch;
    }
  }
  return out;
}
}  // namespace

// Other languages get the text unchanged.
std::string SZX(const Station& st, std::string_view in) {
  return german(st) ? replace_umlauts(in, true) : std::string(in);
}

std::string SZY(const Station& st, std::string_view in) {
  return german(st) ? replace_umlauts(in, false) : std::string(in);
}

// Without a match the date is today's, and DAT_SIZE gives 0.
text::Date DAT_DATE(const Station& st, std::string_view path) {
  auto info = last_match(st, path);
  return info ? info->date : st.today();
}

double DAT_SIZE(const Station& st, std::string_view path) {
  auto info = last_match(st, path);
  return info ? static_cast<double>(info->size) : 0.0;
}

std::string_view TAG(int dow) { return text::day_name(dow); }
std::string_view MONAT(int month) { return text::month_name(month); }

void PRTP(Station& st, const OutputRequest& req) {
  // The sheet prompt appears only when AD is "D" and P_PRT_PF is "M".
  if (req.AD != "D" || st.g.P_PRT_PF != "M") return;
  WARN(st, "Neues Blatt einlegen und eine Taste druecken !");
}

// Reports success every time, without touching the station.
bool PRTX(Station&) { return true; }

void DOSPRNX(Station& st) {
  // Linux paths keep their case ("/srv/Druck/out.prn" is another file than
  // "/SRV/DRUCK/OUT.PRN"); only a DOS-style path ("LPT1", "C:\PRN\OUT") is
  // upper-cased as before, which the path mapping reads in any case.
  const expr::Value answer = FRAGE(st, "DOSPRN-Pfad :", expr::Value(st.g.P_DOSPRN), std::string(18, 'X'));
  // A non-text answer leaves P_DOSPRN as it was.
  if (!answer.is_text()) return;
  const std::string& path = answer.text();
  const std::string_view typed = text::alltrim(path);
  const bool linux_path = typed.starts_with('/') || typed.starts_with("./") || typed.starts_with("~/");
  // A Linux path is stored as typed, surrounding blanks included, because only the test used the
  // trimmed copy.
  st.g.P_DOSPRN = linux_path ? path : text::upper(path);
}

void ANZEIGEN(Station& st, std::string_view file) {
  // The whole screen is saved, so the viewer may draw anywhere and all of it comes back.
  const console::SavedRegion screen = st.console.save();
  const console::CursorState cursor = st.console.cursor();
  const console::Colours colours = st.console.colours();
  FARBE(st, Colour::Viewer);
  const console::Attr attr = st.console.colours().standard();
  st.console.clear(5, 1, 21, 78);
  st.console.box(5, 1, 21, 78, console::Line::single, attr);
  st.console.set_cursor_shape(console::CursorShape::insert);
  // KB before and after the viewer, so keys typed ahead neither go into it nor leak out to the
  // screen below.
  KB(st);
  // A name the station cannot map reaches the viewer as an empty path.
  const std::filesystem::path path = st.path_of(file).value_or(std::filesystem::path());
  ui::FileViewer viewer(st.console, 6, 2, 20, 77, path, 190);
  viewer.run();
  KB(st);
  st.console.set_colours(colours);
  st.console.restore(screen);
  st.console.set_cursor(cursor);
}

// Enter or Esc clears the keyboard and returns 0; any other key returns 1, with the attention tone
// for modes 1 to 3.
int DB_ED(Station& st, int mode, int /*column*/) {
  const int k = st.console.last_key();
  if (k == console::key::kEnter || k == console::key::kEsc) {
    KB(st);
    return 0;
  }
  if (mode >= 1 && mode <= 3) TON(st, Tone::Attention);
  return 1;
}

// Returns false for keys it does not handle. Up on the first record steps to bof, and go_top puts
// it back on the first record; Down past the last one returns to it through go_bottom.
bool step_record(db::WorkArea& a, int key) {
  namespace k = console::key;
  switch (key) {
    case k::kUp:
      a.skip(-1);
      if (a.bof()) a.go_top();
      return true;
    case k::kDown:
      a.skip(1);
      if (a.eof()) a.go_bottom();
      return true;
    case k::kCtrlPgUp:
      a.go_top();
      return true;
    case k::kCtrlPgDn:
      a.go_bottom();
      return true;
    default:
      return false;
  }
}

}  // namespace pelora::core
