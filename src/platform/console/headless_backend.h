#pragma once
// A back end without a terminal, for tests: keys come from a script, the
// screen can be read back as text and colours, tones are recorded, and a
// wait with a time-out moves the virtual clock at once. A wait for ever
// with no key left in the script throws ScriptExhausted instead of hanging.
//
// Script syntax: plain text is typed character by character (UTF-8, turned
// into code page 850); named keys go in braces: "{Enter}", "{F3}",
// "{Alt+F10}", "{Ctrl+PgDn}", "{Ctrl+U}", "{Alt+F}" (names as in keys.h,
// case-insensitive); "{Down*3}" repeats a key; "{{" types "{".
// "{Timeout}" lets the next wait with a time-out run out (a wait for ever
// meeting it is a script error).
//
// Keys are handed over only when the program waits for one: they are what
// the user types next, not keys typed ahead, so emptying the type-ahead
// buffer does not eat them.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console/backend.h"
#include "platform/sys/clock.h"

namespace pelora::console {

// The script ran out while the program waited for a key.
class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The script does not fit what the program did (a "{Timeout}" for a wait
// without one) or cannot be read.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One step of a key script.
struct ScriptItem {
  enum class Kind : std::uint8_t { key, timeout } kind = Kind::key;
  int code = 0;
  friend bool operator==(const ScriptItem&, const ScriptItem&) = default;
};

// Parses a key script. Throws ScriptError naming the bad part.
std::vector<ScriptItem> parse_key_script(std::string_view script);

struct ToneEvent {
  double hz = 0, ticks = 0;
  friend bool operator==(const ToneEvent&, const ToneEvent&) = default;
};

class HeadlessBackend final : public Backend {
 public:
  // REQUIRES: clock outlives the back end (the console's clock too).
  explicit HeadlessBackend(sys::VirtualClock& clock, std::string_view script = {});
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  // Appends keys to the script. Throws ScriptError for a bad script.
  void type(std::string_view script);
  // Keys of the script not yet read.
  std::size_t keys_left() const { return script_.size() - next_; }

  // Called when the program waits for a key (with or without a time-out)
  // and the script holds none: it may type more keys, from what the screen
  // shows. Without keys typed the wait goes on as it would without it (a
  // time-out runs out, a wait for ever throws ScriptExhausted).
  void on_out_of_keys(std::function<void()> fn) { out_of_keys_ = std::move(fn); }

  // The screen as last presented, and the cursor.
  const ScreenBuffer& screen() const { return screen_; }
  const CursorState& cursor() const { return cursor_; }
  const std::vector<ToneEvent>& tones() const { return tones_; }

  // Waits with a time-out that may still run out, once the script is empty,
  // before the run counts as hung and throws ScriptExhausted.
  static constexpr int kIdleTimeoutsAllowed = 1000;

  void present(const ScreenBuffer& screen, const CursorState& cursor) override;
  std::optional<int> wait_key(std::int64_t max_ms) override;
  void drain_typeahead() override {}
  void tone(double hz, double ticks) override { tones_.push_back({hz, ticks}); }

 private:
  sys::VirtualClock& clock_;
  std::vector<ScriptItem> script_;
  std::size_t next_ = 0;
  int idle_timeouts_ = 0;
  std::function<void()> out_of_keys_;
  ScreenBuffer screen_;
  CursorState cursor_;
  std::vector<ToneEvent> tones_;
};

}  // namespace pelora::console
