#pragma once
// The console of one workstation: the 25x80 cell screen with colours,
// boxes, saved regions and the cursor, and the keyboard with its type-ahead
// buffer, key waits with time-outs and hot keys. What it draws is shown by a
// Backend (terminal or headless); time comes from an injectable Clock.
//
// Coordinates are row 0-24 and column 0-79. Everything that writes is
// clipped at the screen edge: nothing ever lands outside the grid.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string_view>

#include "platform/console/backend.h"
#include "platform/console/colour.h"
#include "platform/console/keys.h"
#include "platform/console/screen.h"
#include "platform/sys/clock.h"

namespace pelora::console {

// Line styles of boxes and rules.
enum class Line : std::uint8_t { none = 0, single = 1, doubled = 2 };

// Told when a box opens over what the screen shows (a message, a question,
// a wait box, a note on a box's edge) and when it closes again, by the
// routines that open such boxes. Tests set one to check that every box
// gives back the cells it covered. Boxes nest: a box opened while another
// stands closes before it.
class BoxWatch {
 public:
  virtual ~BoxWatch() = default;
  // Before the box draws anything; `what` is its text, for a failure.
  virtual void opening(const ScreenBuffer& screen, std::string_view what) = 0;
  // Once the box stands on the screen.
  virtual void shown(const ScreenBuffer& screen) = 0;
  // Once it has gone again.
  virtual void closed(const ScreenBuffer& screen) = 0;
};

class Console {
 public:
  // REQUIRES: backend and clock outlive the console.
  Console(Backend& backend, sys::Clock& clock);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // ---- Screen ----------------------------------------------------------

  const ScreenBuffer& screen() const { return screen_; }

  // Writes code-page-850 text from (row, col); what lies outside the screen
  // is cut off. The output position moves behind the text.
  void write(int row, int col, std::string_view cp850, Attr attr);
  // The same in the standard colour of the current setting.
  void write(int row, int col, std::string_view cp850) { write(row, col, cp850, colours_.standard()); }

  // Sets every cell of the rectangle (inclusive, clipped) to `ch` in `attr`.
  void fill(int top, int left, int bottom, int right, std::uint8_t ch, Attr attr);
  // Blanks the rectangle in the standard colour.
  void clear(int top, int left, int bottom, int right);
  // Blanks the whole screen in the standard colour; output position 0,0.
  void clear();
  // Changes the colours of the rectangle and keeps its characters (shadows).
  void set_attr(int top, int left, int bottom, int right, Attr attr);

  // A box on the rectangle's edge. It replaces what was under its edge; with
  // `fill` its inside is blanked in `attr` too. A box one row high or one
  // column wide is drawn as a rule.
  void box(int top, int left, int bottom, int right, Line style, Attr attr, bool fill = false);
  // Rules that join what they meet: a rule ending on a box edge or crossing
  // another rule gives the matching T or cross glyph (a double rule across
  // a double frame ends in ╠ and ╣). Where single meets double, the joint
  // is drawn double, as code page 850 has no mixed joints.
  void hline(int row, int left, int right, Line style, Attr attr);
  void vline(int col, int top, int bottom, Line style, Attr attr);

  // The cells of a rectangle (clipped), or of the whole screen.
  SavedRegion save(int top, int left, int bottom, int right) const;
  SavedRegion save() const { return save(0, 0, kRows - 1, kCols - 1); }
  // Puts saved cells back where they came from.
  void restore(const SavedRegion& region);

  // The watch told about boxes over the screen; none by default.
  // REQUIRES: the watch outlives its setting.
  void set_box_watch(BoxWatch* watch) { box_watch_ = watch; }
  BoxWatch* box_watch() const { return box_watch_; }

  // ---- Colours and position --------------------------------------------

  const Colours& colours() const { return colours_; }
  void set_colours(const Colours& c) { colours_ = c; }
  // Applies a colour string over the current setting (unnamed slots stay).
  // Throws std::invalid_argument for a malformed string.
  void set_colour(std::string_view colour_string);

  // The output position, which is also where the cursor shows.
  int row() const { return cursor_.row; }
  int col() const { return cursor_.col; }
  void set_pos(int row, int col);

  CursorShape cursor_shape() const { return cursor_.shape; }
  void set_cursor_shape(CursorShape shape) { cursor_.shape = shape; }
  CursorState cursor() const { return cursor_; }
  void set_cursor(CursorState c);

  // Hands the screen to the back end. Key waits do this themselves.
  void flush();

  // A tone of `hz` hertz for `ticks` of 1/18 second (may be silent).
  void tone(double hz, double ticks);

  // ---- Keyboard --------------------------------------------------------

  // Waits for a key; `timeout_s` > 0 gives up after that many seconds and
  // returns 0, 0 waits for ever. A key bound as a hot key runs its handler
  // instead of being returned, and the wait goes on (its time-out starts
  // again after the handler, since the user was busy).
  int wait_key(double timeout_s = 0);

  // The next key if one is already there (stuffed or typed ahead), else 0.
  // Does not wait and does not run hot keys.
  int poll_key();

  // The key most recently taken, by any of the above, hot keys included.
  int last_key() const { return last_key_; }

  // Empties the type-ahead buffer: stuffed keys and keys typed but unread.
  void clear_typeahead();
  // Puts a key at the end of the type-ahead buffer; waits read it first.
  void stuff_key(int code) { queue_.push_back(code); }
  bool typeahead_empty() const { return queue_.empty(); }

  // ---- Hot keys --------------------------------------------------------

  using HotKeyHandler = std::function<void()>;

  // Binds `code` to `handler`, replacing an earlier binding. A handler does
  // not fire again from waits inside itself unless it was bound anew there.
  void bind_hot_key(int code, HotKeyHandler handler);
  void unbind_hot_key(int code);
  bool hot_key_bound(int code) const { return hot_keys_.count(code) != 0; }

 private:
  struct HotKey {
    HotKeyHandler handler;
    std::uint64_t generation = 0;  // which binding; a rebind is a new one
    bool running = false;          // its handler is on the stack
  };

  // Takes the next key (queue first, then back end) within `deadline_ms`
  // on the clock (< 0: none); 0 when the time ran out.
  int take_key(std::int64_t deadline_ms);
  // Runs the hot key bound to `code` if it may fire now; true if it ran.
  bool fire_hot_key(int code);
  void merge_line_cell(int row, int col, int arms_add, Attr attr);
  void put(int row, int col, std::uint8_t ch, Attr attr);  // ignored outside

  Backend& backend_;
  sys::Clock& clock_;
  ScreenBuffer screen_;
  Colours colours_;
  CursorState cursor_;
  bool dirty_ = true;              // screen changed since the last flush
  CursorState presented_cursor_;   // cursor as last handed to the back end
  std::deque<int> queue_;  // stuffed keys, read before the back end's
  int last_key_ = 0;
  std::map<int, HotKey> hot_keys_;
  std::uint64_t next_generation_ = 1;
  BoxWatch* box_watch_ = nullptr;
};

}  // namespace pelora::console
