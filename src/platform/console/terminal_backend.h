#pragma once
// The back end for a real terminal, through ncursesw: cells are written as
// UTF-8 and only where they changed, the 16 console colours map onto the
// terminal's (bright foregrounds through bold where it has only eight),
// and function keys with Shift, Ctrl and Alt are decoded from the
// terminal's key codes and names by tables (keys.h lists what each key
// becomes and the stand-ins for keys a terminal cannot send).
//
// The terminal is a resource of the whole process, so only one of these may
// exist at a time. It is put back to normal when the object goes, at exit,
// and on SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE and
// SIGABRT. A window smaller than 80x25 shows a message in place of the
// screen until it is made large enough.
//
// For tests that drive the program from outside: when the environment
// variable PELORA_KEY_WAIT_FILE names a file, each wait for a key that
// finds nothing typed writes the time it begins (the system's monotonic
// clock in nanoseconds, one line of fixed width) into that file just before
// it blocks, and 0 when a key ends it. A driver that sees a time after its
// last key knows the program has read every key and drawn its screen, and
// that the next key is read, not thrown away with the type-ahead, without
// guessing a pause.

#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include "platform/console/backend.h"

namespace pelora::console {

struct TerminalOptions {
  bool sound = true;  // tones ring the terminal bell; false: silent
};

class TerminalBackend final : public Backend {
 public:
  // Takes over the terminal. Throws std::runtime_error when standard input
  // or output is not a terminal, or when another one is active.
  explicit TerminalBackend(TerminalOptions options = {});
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void present(const ScreenBuffer& screen, const CursorState& cursor) override;
  std::optional<int> wait_key(std::int64_t max_ms) override;
  void drain_typeahead() override;
  void tone(double hz, double ticks) override;

 private:
  // One input from the terminal: a wide character or a curses key code.
  struct Input {
    bool is_key = false;
    int value = 0;
  };
  std::optional<Input> read_input(int timeout_ms);
  std::optional<int> decode_key(int curses_key);
  std::optional<int> decode_char(int ch);
  std::optional<int> decode_escape();
  std::optional<int> decode_sequence(int introducer);
  void setup_colours();
  int colour_pair(Attr a) const;
  bool big_enough() const;
  void show_size_message();
  void redraw_all();
  void draw_cell(int row, int col, const Cell& cell);
  void place_cursor();
  // Into PELORA_KEY_WAIT_FILE: the time a key wait begins, or 0 once a
  // key has come.
  void announce_key_wait(bool waiting);

  TerminalOptions options_;
  ScreenBuffer shown_;      // what the terminal shows now
  ScreenBuffer wanted_;     // what the console handed over last
  CursorState cursor_;
  bool valid_ = false;      // `shown_` matches the terminal
  bool size_message_shown_ = false;  // the window-too-small message is up
  bool sixteen_colours_ = false;
  std::map<int, int> named_keys_;  // curses codes of kUP5 etc. -> key code
  std::optional<Input> pending_;   // read ahead while decoding, not yet used
  int key_wait_fd_ = -1;           // PELORA_KEY_WAIT_FILE, -1 when not asked for
};

}  // namespace pelora::console
