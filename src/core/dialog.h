#pragma once
// Dialog glue every screen uses: the (J/N) question, a guard that puts the
// screen region, colours and cursor back, a guard that puts the caller's
// work area back, the menu loop of side menus and sub-menus, and the lock
// wait that a key cuts short.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/screen_roles.h"
#include "core/station.h"
#include "platform/console/screen.h"
#include "platform/db/scoped_lock.h"
#include "platform/ui/menu.h"

namespace pelora::core {

// The one-line question "... (J/N)": FRAGE with the default "J" or "N" and
// the picture "!". True when the answer is "J" and the question was not
// left with Esc: Esc answers "N", whatever the default.
bool ask_yes_no(Station& st, std::string_view prompt, bool default_yes = false);

// Saves a screen region (the whole screen by default), the colours and the
// cursor; puts them back when it goes out of scope, however it is left.
class ScreenGuard {
 public:
  explicit ScreenGuard(Station& st);
  ScreenGuard(Station& st, int top, int left, int bottom, int right);
  ~ScreenGuard();
  ScreenGuard(const ScreenGuard&) = delete;
  ScreenGuard& operator=(const ScreenGuard&) = delete;

 private:
  console::Console& console_;
  console::SavedRegion region_;
  console::Colours colours_;
  console::CursorState cursor_;
};

// Keeps the main frame's side lines of rows top..bottom (columns 0 and 79)
// and puts them back when it goes out of scope: for a form or grid box as
// wide as the screen, which draws its own lines over them. Only the two
// columns come back; what the box showed inside stays.
class FrameSides {
 public:
  FrameSides(Station& st, int top, int bottom);
  ~FrameSides();
  FrameSides(const FrameSides&) = delete;
  FrameSides& operator=(const FrameSides&) = delete;

 private:
  console::Console& console_;
  console::SavedRegion left_, right_;
};

// Remembers the selected work area and, when a table is open there, its
// record, order and filter; puts them back when it goes out of scope. A
// window that closed or replaced the caller's table leaves only the area
// selected again. Never throws from the destructor.
class SelectionGuard {
 public:
  explicit SelectionGuard(db::WorkAreas& areas);
  ~SelectionGuard();
  SelectionGuard(const SelectionGuard&) = delete;
  SelectionGuard& operator=(const SelectionGuard&) = delete;

 private:
  db::WorkAreas& areas_;
  int area_;
  bool used_ = false;
  std::uint64_t table_id_ = 0;
  std::uint32_t recno_ = 0;
  bool eof_ = false;
  int order_ = 0;
  std::string filter_;
};

// One entry of a menu loop: its label, the message shown while it is
// highlighted, and what choosing it does. An action returning false ends
// the loop (as Esc does).
struct LoopItem {
  std::string label;
  std::string message;
  std::function<bool()> action;
};

// Where the loop's menu stands.
struct LoopLayout {
  enum class Shape { Horizontal, Box } shape = Shape::Box;
  int row = 3, col = 2, gap = 2;  // Horizontal: the bar's row, first column, blanks between
  ui::MenuBox box{};              // Box: the frame; items from box.top + 1
  std::optional<Colour> colour_role;  // FARBE role for the menu, none: the current colours
  // Box: an item whose label is a dashed line is drawn as a separator that
  // cannot be chosen (its action never runs).
  bool dashes_separate = false;
};

// The menu loop: draws the menu (before_pass first, e.g. clearing the work
// area), lets the user choose, runs the item's action, and shows the menu
// again on the item chosen last, until Esc or an action returning false.
// `start` is the item to begin on (1-based); returns the item highlighted
// last, for a screen that starts the loop again where it was.
int menu_loop(Station& st, const LoopLayout& layout, const std::vector<LoopItem>& items, int start = 1,
              const std::function<void()>& before_pass = {});

// The wait of a lock retried with the user watching: a pause of `pause_ms`
// between tries that a key press cuts short (the key is used up), `tries`
// attempts in all (db::WaitPolicy::kForever: no limit). With no key a
// headless run times out its waits like any other.
db::WaitPolicy key_cuts_pause(Station& st, int tries = db::WaitPolicy::kForever, int pause_ms = 1000);

}  // namespace pelora::core
