/*
 * Keeps the screen grid, cursor, colour setting and key queue of a Console and hands them to its
 * Backend. Drawing calls only change screen_ and set dirty_; flush presents the screen when it is
 * dirty or the cursor moved, and every key wait flushes first so the user sees the latest screen.
 * Box glyphs are handled as sets of arms, so rules merge with the lines they cross. Keys come from
 * the stuffed queue before the back end, and wait_key routes each one through fire_hot_key, which
 * runs a bound handler instead of returning the key.
 */
#include "platform/console/console.h"

#include <algorithm>
#include <cmath>

namespace pelora::console {
namespace {

// Box glyphs as the lines leaving the cell: two bits per direction
// (0 none, 1 single, 2 double).
enum Dir : int { kUpShift = 0, kDownShift = 2, kLeftShift = 4, kRightShift = 6 };

// Packs four arm styles into one int, two bits each; for example arms(1, 1, 0, 1) is 1 | 1<<2 |
// 1<<6 = 69.
constexpr int arms(int up, int down, int left, int right) {
  return up << kUpShift | down << kDownShift | left << kLeftShift | right << kRightShift;
}
constexpr int arm(int a, int shift) { return (a >> shift) & 3; }

struct Glyph {
  std::uint8_t ch;
  int arms;
};

constexpr Glyph kGlyphs[] = {
    {0xC4, arms(0, 0, 1, 1)}, {0xB3, arms(1, 1, 0, 0)}, {0xDA, arms(0, 1, 0, 1)},
    {0xBF, arms(0, 1, 1, 0)}, {0xC0, arms(1, 0, 0, 1)}, {0xD9, arms(1, 0, 1, 0)},
    {0xC3, arms(1, 1, 0, 1)}, {0xB4, arms(1, 1, 1, 0)}, {0xC2, arms(0, 1, 1, 1)},
    {0xC1, arms(1, 0, 1, 1)}, {0xC5, arms(1, 1, 1, 1)},
    {0xCD, arms(0, 0, 2, 2)}, {0xBA, arms(2, 2, 0, 0)}, {0xC9, arms(0, 2, 0, 2)},
    {0xBB, arms(0, 2, 2, 0)}, {0xC8, arms(2, 0, 0, 2)}, {0xBC, arms(2, 0, 2, 0)},
    {0xCC, arms(2, 2, 0, 2)}, {0xB9, arms(2, 2, 2, 0)}, {0xCB, arms(0, 2, 2, 2)},
    {0xCA, arms(2, 0, 2, 2)}, {0xCE, arms(2, 2, 2, 2)},
};

// A character that is not a listed box glyph has no arms (0), so a rule drawn over text simply
// replaces it.
int arms_of(std::uint8_t ch) {
  for (const auto& g : kGlyphs)
    if (g.ch == ch) return g.arms;
  return 0;
}

// The glyph for a set of arms. Code page 850 has no glyphs mixing single and
// double lines, so a set with any double arm is drawn all double; a lone arm
// is drawn as a full line.
std::uint8_t glyph_of(int a) {
  int style = 1;
  for (int s : {kUpShift, kDownShift, kLeftShift, kRightShift})
    if (arm(a, s) == 2) style = 2;
  bool up = arm(a, kUpShift), down = arm(a, kDownShift);
  bool left = arm(a, kLeftShift), right = arm(a, kRightShift);
  // With no vertical arm the set is drawn as a full horizontal line (this also covers a set with
  // no arms at all); with no horizontal arm, as a full vertical line.
  if (!up && !down) left = right = true;
  if (!left && !right) up = down = true;
  // Example: a single vertical edge (up 1, down 1) gaining a double right arm gives style 2 and
  // looks up arms(2, 2, 0, 2), the double T.
  const int want = arms(up * style, down * style, left * style, right * style);
  for (const auto& g : kGlyphs)
    if (g.arms == want) return g.ch;
  return ' ';
}

// Corner and edge glyphs of a box: top-left, top, top-right, side,
// bottom-right, bottom, bottom-left.
struct BoxGlyphs {
  std::uint8_t tl, h, tr, v, br, bl;
};
constexpr BoxGlyphs kSingleBox{0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC0};
constexpr BoxGlyphs kDoubleBox{0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 0xC8};

}  // namespace

// Starts with the whole screen blank in the default standard colour; dirty_ starts true, so the
// first flush presents it.
Console::Console(Backend& backend, sys::Clock& clock) : backend_(backend), clock_(clock) {
  fill(0, 0, kRows - 1, kCols - 1, ' ', colours_.standard());
}

// ---- Screen ---------------------------------------------------------------

void Console::write(int row, int col, std::string_view cp850, Attr attr) {
  if (row >= 0 && row < kRows) {
    for (std::size_t i = 0; i < cp850.size(); ++i) {
      // The column is summed in long so a large col plus the text length cannot overflow int.
      const long c = static_cast<long>(col) + static_cast<long>(i);
      if (c >= kCols) break;
      if (c < 0) continue;
      screen_.at(row, static_cast<int>(c)) = Cell{static_cast<std::uint8_t>(cp850[i]), attr};
    }
    // Only a row on screen marks the screen dirty; a write to a row off screen changes nothing but
    // the position.
    dirty_ = true;
  }
  const long end = static_cast<long>(col) + static_cast<long>(cp850.size());
  // The position goes just behind the text, clamped: write(3, 75, "hello world") shows five
  // characters and leaves the position at column 79. set_pos also clamps the row.
  set_pos(row, static_cast<int>(std::clamp<long>(end, 0, kCols - 1)));
}

void Console::fill(int top, int left, int bottom, int right, std::uint8_t ch, Attr attr) {
  // Clipping may leave an empty rectangle; the loops then do nothing, though dirty_ is still set.
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kCols - 1);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) screen_.at(r, c) = Cell{ch, attr};
  dirty_ = true;
}

void Console::clear(int top, int left, int bottom, int right) {
  fill(top, left, bottom, right, ' ', colours_.standard());
}

void Console::clear() {
  clear(0, 0, kRows - 1, kCols - 1);
  set_pos(0, 0);
}

void Console::set_attr(int top, int left, int bottom, int right, Attr attr) {
  for (int r = std::max(top, 0); r <= std::min(bottom, kRows - 1); ++r)
    for (int c = std::max(left, 0); c <= std::min(right, kCols - 1); ++c) screen_.at(r, c).attr = attr;
  dirty_ = true;
}

void Console::put(int row, int col, std::uint8_t ch, Attr attr) {
  if (!ScreenBuffer::inside(row, col)) return;
  screen_.at(row, col) = Cell{ch, attr};
  dirty_ = true;
}

void Console::box(int top, int left, int bottom, int right, Line style, Attr attr, bool fill_inside) {
  // An inverted rectangle or Line::none draws nothing.
  if (style == Line::none || bottom < top || right < left) return;
  if (top == bottom) return hline(top, left, right, style, attr);
  if (left == right) return vline(left, top, bottom, style, attr);
  // The frame uses put, not merge_line_cell, so it overwrites whatever glyphs lie under it; only
  // the one-row and one-column cases above merge.
  const BoxGlyphs& g = style == Line::doubled ? kDoubleBox : kSingleBox;
  put(top, left, g.tl, attr);
  put(top, right, g.tr, attr);
  put(bottom, left, g.bl, attr);
  put(bottom, right, g.br, attr);
  // The edge loops start and stop at the screen edge; corners off screen are dropped by put.
  for (int c = std::max(left + 1, 0); c < std::min(right, kCols); ++c) {
    put(top, c, g.h, attr);
    put(bottom, c, g.h, attr);
  }
  for (int r = std::max(top + 1, 0); r < std::min(bottom, kRows); ++r) {
    put(r, left, g.v, attr);
    put(r, right, g.v, attr);
  }
  // fill clips the inner rectangle; a box only two rows or columns across has an empty inside, so
  // nothing is filled.
  if (fill_inside) fill(top + 1, left + 1, bottom - 1, right - 1, ' ', attr);
}

void Console::merge_line_cell(int row, int col, int add, Attr attr) {
  if (!ScreenBuffer::inside(row, col)) return;
  int a = arms_of(screen_.at(row, col).ch);
  // Each direction set in `add` replaces that direction in the cell; directions not set keep what
  // was there, which is what joins a rule to a frame.
  for (int s : {kUpShift, kDownShift, kLeftShift, kRightShift})
    if (arm(add, s) != 0) a = (a & ~(3 << s)) | (arm(add, s) << s);
  put(row, col, glyph_of(a), attr);
}

void Console::hline(int row, int left, int right, Line style, Attr attr) {
  if (style == Line::none || right < left) return;
  const int s = static_cast<int>(style);
  for (int c = std::max(left, 0); c <= std::min(right, kCols - 1); ++c) {
    const bool whole = left == right;
    // End cells get only the inward arm, so a rule ending on a vertical frame edge adds one arm to
    // it and turns it into a T; a one-cell rule gets both arms. Example: hline(5, 10, 20, single)
    // over a double edge at column 10 leaves up 2, down 2, right 1 there, drawn as the double T.
    merge_line_cell(row, c, arms(0, 0, (c > left || whole) ? s : 0, (c < right || whole) ? s : 0), attr);
  }
}

void Console::vline(int col, int top, int bottom, Line style, Attr attr) {
  if (style == Line::none || bottom < top) return;
  const int s = static_cast<int>(style);
  for (int r = std::max(top, 0); r <= std::min(bottom, kRows - 1); ++r) {
    const bool whole = top == bottom;
    // As in hline, with up and down arms: the top cell points down only and the bottom cell up
    // only.
    merge_line_cell(r, col, arms((r > top || whole) ? s : 0, (r < bottom || whole) ? s : 0, 0, 0), attr);
  }
}

SavedRegion Console::save(int top, int left, int bottom, int right) const {
  SavedRegion region;
  region.top = std::max(top, 0);
  region.left = std::max(left, 0);
  region.bottom = std::min(bottom, kRows - 1);
  region.right = std::min(right, kCols - 1);
  // An empty clipped rectangle is stored with bottom = top - 1 and no cells, so restore's row loop
  // never runs.
  if (region.bottom < region.top || region.right < region.left) {
    region.bottom = region.top - 1;
    return region;
  }
  region.cells.reserve(static_cast<std::size_t>((region.bottom - region.top + 1) *
                                                (region.right - region.left + 1)));
  for (int r = region.top; r <= region.bottom; ++r)
    for (int c = region.left; c <= region.right; ++c) region.cells.push_back(screen_.at(r, c));
  return region;
}

void Console::restore(const SavedRegion& region) {
  std::size_t i = 0;
  // Cells are read back in the row-major order save pushed them; the size check stops at the end
  // of a short cells vector.
  for (int r = region.top; r <= region.bottom; ++r)
    for (int c = region.left; c <= region.right && i < region.cells.size(); ++c, ++i)
      if (ScreenBuffer::inside(r, c)) screen_.at(r, c) = region.cells[i];
  dirty_ = true;
}

// ---- Colours, position, output ----------------------------------------------

void Console::set_colour(std::string_view colour_string) {
  // The string is parsed before colours_ is assigned, so a throw leaves the setting unchanged.
  colours_ = parse_colour_string(colour_string).apply_to(colours_);
}

void Console::set_pos(int row, int col) {
  cursor_.row = std::clamp(row, 0, kRows - 1);
  cursor_.col = std::clamp(col, 0, kCols - 1);
}

void Console::set_cursor(CursorState c) {
  set_pos(c.row, c.col);
  cursor_.shape = c.shape;
}

void Console::flush() {
  // Nothing is sent when neither the screen nor the cursor changed since the last present; a
  // cursor move alone still counts.
  if (!dirty_ && cursor_ == presented_cursor_) return;
  backend_.present(screen_, cursor_);
  presented_cursor_ = cursor_;
  dirty_ = false;
}

void Console::tone(double hz, double ticks) { backend_.tone(hz, ticks); }

// ---- Keyboard -----------------------------------------------------------------

int Console::take_key(std::int64_t deadline_ms) {
  flush();
  for (;;) {
    if (!queue_.empty()) {
      const int k = queue_.front();
      queue_.pop_front();
      return k;
    }
    // -1 asks the back end for an unlimited wait.
    std::int64_t remaining = -1;
    if (deadline_ms >= 0) {
      remaining = deadline_ms - clock_.monotonic_ms();
      // Remaining is recomputed from the clock on each pass, so a wait cut short by a resize only
      // waits out what is left; a passed deadline returns 0 without asking the back end.
      if (remaining <= 0) return 0;
    }
    const auto k = backend_.wait_key(remaining);
    // An empty result or a kNone from the back end is not a key, so the loop goes round again.
    if (k && *k != key::kNone) return *k;
    flush();  // a resize may have asked for the screen again
  }
}

int Console::wait_key(double timeout_s) {
  // Positive time-outs round to milliseconds with at least 1, so 0.0004 s still times out after 1
  // ms instead of waiting for ever; zero or negative means no limit.
  const std::int64_t ms =
      timeout_s > 0 ? std::max<std::int64_t>(1, std::llround(timeout_s * 1000.0)) : -1;
  for (;;) {
    // The deadline is taken afresh on each pass, so after a hot key's handler the full time-out
    // starts again.
    const int k = take_key(ms < 0 ? -1 : clock_.monotonic_ms() + ms);
    if (k == key::kNone) return k;
    // A hot key also becomes last_key_, before its handler runs.
    last_key_ = k;
    if (!fire_hot_key(k)) return k;
  }
}

int Console::poll_key() {
  flush();
  int k = key::kNone;
  if (!queue_.empty()) {
    k = queue_.front();
    queue_.pop_front();
  } else if (auto typed = backend_.wait_key(0)) {
    k = *typed;
  }
  if (k != key::kNone) last_key_ = k;
  return k;
}

void Console::clear_typeahead() {
  queue_.clear();
  // Both sources are emptied: stuffed keys and those the back end still holds.
  backend_.drain_typeahead();
}

// ---- Hot keys -----------------------------------------------------------------

void Console::bind_hot_key(int code, HotKeyHandler handler) {
  // A fresh generation and running = false even when the key's old handler is running, so a
  // binding made inside a handler can fire from nested waits.
  hot_keys_[code] = HotKey{std::move(handler), next_generation_++, false};
}

void Console::unbind_hot_key(int code) { hot_keys_.erase(code); }

bool Console::fire_hot_key(int code) {
  const auto it = hot_keys_.find(code);
  // A key whose handler is already on the stack is returned as an ordinary key, which stops a
  // handler from re-entering itself.
  if (it == hot_keys_.end() || it->second.running) return false;
  // A copy: the handler may unbind or rebind its own key while it runs.
  const HotKeyHandler handler = it->second.handler;
  const std::uint64_t generation = it->second.generation;
  it->second.running = true;
  struct Done {
    Console& self;
    int code;
    std::uint64_t generation;
    // Runs when fire_hot_key leaves, also by an exception; it clears running only if the entry is
    // still the same binding, so a binding made during the handler keeps its own flag and an
    // unbound key is left alone.
    ~Done() {
      const auto j = self.hot_keys_.find(code);
      if (j != self.hot_keys_.end() && j->second.generation == generation) j->second.running = false;
    }
  } done{*this, code, generation};
  handler();
  return true;
}

}  // namespace pelora::console
