#include "platform/console/terminal_backend.h"

// ncurses wants wide-character support switched on before its header.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

#include "platform/console/keys.h"
#include "platform/console/terminal_keys.h"
#include "platform/text/cp850.h"

namespace pelora::console {
namespace {

// ---- Key tables ---------------------------------------------------------------

struct CursesKey {
  int curses;
  int code;
};

// Curses key codes with a fixed meaning.
const CursesKey kCursesKeys[] = {
    {KEY_UP, key::kUp},         {KEY_DOWN, key::kDown},     {KEY_LEFT, key::kLeft},
    {KEY_RIGHT, key::kRight},   {KEY_HOME, key::kHome},     {KEY_END, key::kEnd},
    {KEY_PPAGE, key::kPgUp},    {KEY_NPAGE, key::kPgDn},    {KEY_IC, key::kIns},
    {KEY_DC, key::kDel},        {KEY_BACKSPACE, key::kBackSpace},
    {KEY_ENTER, key::kEnter},   {KEY_BTAB, key::kShiftTab},
    // Shifted cursor keys are the plain ones, as on a PC keyboard.
    {KEY_SR, key::kUp},         {KEY_SF, key::kDown},       {KEY_SLEFT, key::kLeft},
    {KEY_SRIGHT, key::kRight},  {KEY_SHOME, key::kHome},    {KEY_SEND, key::kEnd},
    {KEY_SPREVIOUS, key::kPgUp}, {KEY_SNEXT, key::kPgDn},  {KEY_SDC, key::kDel},
    // Keypad corners and the names some terminals give Home and End.
    {KEY_A1, key::kHome},       {KEY_A3, key::kPgUp},       {KEY_C1, key::kEnd},
    {KEY_C3, key::kPgDn},       {KEY_FIND, key::kHome},     {KEY_SELECT, key::kEnd},
};

// Function keys: xterm-like terminals number the modified ones on, twelve
// per modifier: F13-F24 Shift, F25-F36 Ctrl, F49-F60 Alt.
struct FunctionBlock {
  int first;  // curses function key number of F1 in this block
  int (*code)(int n);
};
const FunctionBlock kFunctionBlocks[] = {
    {1, key::f}, {13, key::shift_f}, {25, key::ctrl_f}, {49, key::alt_f},
};

// Keys the terminal description names by extended capabilities; ncurses
// gives them codes of its own, found through their names at start.
struct NamedKey {
  const char* name;
  int code;
};
const NamedKey kNamedKeys[] = {
    {"kUP5", key::kCtrlUp},     {"kDN5", key::kCtrlDown},   {"kLFT5", key::kCtrlLeft},
    {"kRIT5", key::kCtrlRight}, {"kHOM5", key::kCtrlHome},  {"kEND5", key::kCtrlEnd},
    {"kPRV5", key::kCtrlPgUp},  {"kNXT5", key::kCtrlPgDn},  {"kIC5", key::kCtrlIns},
    {"kDC5", key::kCtrlDel},    {"kUP3", key::kAltUp},      {"kDN3", key::kAltDown},
    {"kLFT3", key::kAltLeft},   {"kRIT3", key::kAltRight},
    {"kUP", key::kUp},          {"kDN", key::kDown},  // shifted: plain, as on a PC
};

// Plain characters that are keys of their own. Ctrl+J is the stand-in for
// Ctrl+Enter (terminals send Ctrl+Enter as a plain Enter); ^H is what
// terminals send for Ctrl+BackSpace while BackSpace itself sends DEL.
const CursesKey kControlChars[] = {
    {13, key::kEnter},  {10, key::kCtrlEnter},  {9, key::kTab},
    {127, key::kBackSpace}, {8, key::kCtrlBackSpace},
};

// Keys after Esc (the Alt modifier in a terminal), other than letters and
// digits: Alt+BackSpace stands in for Ctrl+BackSpace.
const CursesKey kAfterEsc[] = {
    {13, key::kAltEnter}, {127, key::kCtrlBackSpace}, {8, key::kCtrlBackSpace},
};

// Keys that gain Alt when a terminal sends Esc before them (Alt+BackSpace
// is the stand-in for Ctrl+BackSpace).
const CursesKey kWithAlt[] = {
    {key::kUp, key::kAltUp}, {key::kDown, key::kAltDown}, {key::kLeft, key::kAltLeft},
    {key::kRight, key::kAltRight}, {key::kEnter, key::kAltEnter},
    {key::kBackSpace, key::kCtrlBackSpace},
};

int lookup(const CursesKey* first, const CursesKey* last, int value) {
  const auto it = std::find_if(first, last, [&](const CursesKey& k) { return k.curses == value; });
  return it == last ? key::kNone : it->code;
}
template <std::size_t N>
int lookup(const CursesKey (&table)[N], int value) {
  return lookup(table, table + N, value);
}

// PC colour numbers (blue = 1, red = 4) to curses ones (red = 1, blue = 4).
constexpr int kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// ---- The terminal as a process-wide resource ------------------------------------
// Signal handlers and atexit cannot be handed an object, so the one active
// terminal is known here. Nothing else is kept at file level.

TerminalBackend* g_active = nullptr;
bool g_curses_on = false;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT};
struct sigaction g_previous[std::size(kFatalSignals)];

void restore_terminal() {
  if (g_curses_on) {
    g_curses_on = false;
    endwin();
  }
}

void on_fatal_signal(int sig) {
  restore_terminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void at_exit() { restore_terminal(); }

void install_handlers() {
  static bool atexit_done = false;
  if (!atexit_done) {
    std::atexit(at_exit);
    atexit_done = true;
  }
  struct sigaction sa {};
  sa.sa_handler = on_fatal_signal;
  sigemptyset(&sa.sa_mask);
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    sigaction(kFatalSignals[i], &sa, &g_previous[i]);
}

void remove_handlers() {
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    sigaction(kFatalSignals[i], &g_previous[i], nullptr);
}

// Only the character set: a German LC_NUMERIC would put decimal commas
// into every number the program formats or reads.
void ensure_utf8_locale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

// ---- Set-up -------------------------------------------------------------------

TerminalBackend::TerminalBackend(TerminalOptions options) : options_(options) {
  if (g_active != nullptr) throw std::runtime_error("the terminal is already in use");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw std::runtime_error("standard input and output must be a terminal");
  ensure_utf8_locale();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal type \"") + (term ? term : "") + "\"");
  }
  set_term(screen);
  g_active = this;
  g_curses_on = true;
  install_handlers();

  raw();
  noecho();
  nonl();  // Enter stays CR, so Ctrl+J (LF) can be told apart
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  set_escdelay(25);
  curs_set(0);
  setup_colours();

  // Extended key names (kUP5 ...) get codes above KEY_MAX.
  for (int code = KEY_MAX + 1; code < KEY_MAX + 2048; ++code) {
    const char* name = keyname(code);
    if (name == nullptr) continue;
    for (const auto& k : kNamedKeys)
      if (std::strcmp(name, k.name) == 0) named_keys_[code] = k.code;
  }
  valid_ = false;
  if (const char* file = std::getenv("PELORA_KEY_WAIT_FILE"); file != nullptr && *file != '\0')
    key_wait_fd_ = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

TerminalBackend::~TerminalBackend() {
  if (key_wait_fd_ >= 0) ::close(key_wait_fd_);
  restore_terminal();
  remove_handlers();
  g_active = nullptr;
}

void TerminalBackend::setup_colours() {
  if (!has_colors()) return;
  start_color();
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  sixteen_colours_ = COLORS >= 16 && COLOR_PAIRS > 256;
  if (sixteen_colours_) {
    for (int bg = 0; bg < 16; ++bg)
      for (int fg = 0; fg < 16; ++fg)
        init_pair(static_cast<short>(1 + bg * 16 + fg),
                  static_cast<short>(kCursesColour[fg & 7] + (fg & 8)),
                  static_cast<short>(kCursesColour[bg & 7] + (bg & 8)));
  } else {
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg) {
        const int pair = bg * 8 + (7 - fg);  // W/N is pair 0, the default
        if (pair != 0 && pair < COLOR_PAIRS)
          init_pair(static_cast<short>(pair), static_cast<short>(kCursesColour[fg]),
                    static_cast<short>(kCursesColour[bg]));
      }
  }
}

int TerminalBackend::colour_pair(Attr a) const {
  if (!has_colors()) return 0;
  if (sixteen_colours_) return 1 + a.bg() * 16 + a.fg();
  return (a.bg() & 7) * 8 + (7 - (a.fg() & 7));
}

// ---- Output -------------------------------------------------------------------

bool TerminalBackend::big_enough() const { return LINES >= kRows && COLS >= kCols; }

void TerminalBackend::show_size_message() {
  erase();
  const std::string lines[] = {
      "Das Fenster ist zu klein: PELORA braucht 80 x 25 Zeichen,",
      "jetzt sind es " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
      "The window is too small: PELORA needs 80 x 25 characters.",
  };
  for (int i = 0; i < 3 && i < LINES; ++i) mvaddnstr(i, 0, lines[i].c_str(), COLS);
  curs_set(0);
  refresh();
  valid_ = false;
  size_message_shown_ = true;
}

void TerminalBackend::draw_cell(int row, int col, const Cell& cell) {
  wchar_t wide[2] = {static_cast<wchar_t>(text::cp850_glyph(cell.ch)), L'\0'};
  attr_t attrs = A_NORMAL;
  if (!sixteen_colours_ && (cell.attr.fg() & colour::kBright)) attrs |= A_BOLD;
  // Without colours, dark text on a coloured ground (bars, selections) is
  // the one thing that must still stand out.
  if (!has_colors() && (cell.attr.fg() & 7) == 0 && (cell.attr.bg() & 7) != 0) attrs |= A_REVERSE;
  cchar_t cc;
  setcchar(&cc, wide, attrs, static_cast<short>(colour_pair(cell.attr)), nullptr);
  mvadd_wch(row, col, &cc);
}

void TerminalBackend::place_cursor() {
  if (cursor_.shape == CursorShape::hidden) {
    curs_set(0);
  } else if (curs_set(cursor_.shape == CursorShape::insert ? 2 : 1) == ERR) {
    curs_set(1);
  }
  move(cursor_.row, cursor_.col);
}

void TerminalBackend::redraw_all() {
  if (!big_enough()) return show_size_message();
  erase();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) draw_cell(r, c, wanted_.at(r, c));
  shown_ = wanted_;
  valid_ = true;
  size_message_shown_ = false;
  place_cursor();
  refresh();
}

void TerminalBackend::present(const ScreenBuffer& screen, const CursorState& cursor) {
  wanted_ = screen;
  cursor_ = cursor;
  if (!big_enough()) {
    if (!size_message_shown_) show_size_message();
    return;
  }
  if (!valid_) return redraw_all();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (!(wanted_.at(r, c) == shown_.at(r, c))) {
        draw_cell(r, c, wanted_.at(r, c));
        shown_.at(r, c) = wanted_.at(r, c);
      }
  place_cursor();
  refresh();
}

void TerminalBackend::tone(double /*hz*/, double ticks) {
  // A terminal has one sound; clicks shorter than a tick stay silent.
  if (options_.sound && ticks >= 1.0) beep();
}

// ---- Input --------------------------------------------------------------------

std::optional<TerminalBackend::Input> TerminalBackend::read_input(int timeout_ms) {
  if (pending_) {
    const Input in = *pending_;
    pending_.reset();
    return in;
  }
  timeout(timeout_ms);
  wint_t ch = 0;
  const int rc = get_wch(&ch);
  if (rc == ERR) return std::nullopt;
  return Input{rc == KEY_CODE_YES, static_cast<int>(ch)};
}

std::optional<int> TerminalBackend::decode_key(int curses_key) {
  if (curses_key == KEY_RESIZE) {
    if (big_enough()) redraw_all();
    else show_size_message();
    return std::nullopt;
  }
  for (const auto& block : kFunctionBlocks)
    if (curses_key >= KEY_F(block.first) && curses_key < KEY_F(block.first + 12))
      return block.code(curses_key - KEY_F(block.first) + 1);
  if (const int k = lookup(kCursesKeys, curses_key)) return k;
  if (const auto it = named_keys_.find(curses_key); it != named_keys_.end()) return it->second;
  return std::nullopt;
}

std::optional<int> TerminalBackend::decode_char(int ch) {
  if (const int k = lookup(kControlChars, ch)) return k;
  if (ch > 0 && ch < 32) return ch;  // Ctrl+letter, same code as on a PC
  if (ch < 32) return std::nullopt;
  const unsigned char byte = text::unicode_to_cp850(static_cast<char32_t>(ch), 0);
  if (byte == 0) return std::nullopt;  // a character the code page lacks
  return byte;
}

// After an Esc: nothing more means Esc itself; a key right behind it is that
// key with Alt; "[" or "O" starts a sequence the terminal description does
// not know, read to its end and decoded if it reports a modified key.
std::optional<int> TerminalBackend::decode_escape() {
  const auto next = read_input(0);
  if (!next) return key::kEsc;
  if (next->is_key) {
    const auto k = decode_key(next->value);
    if (!k) return std::nullopt;
    for (int n = 1; n <= 12; ++n)
      if (*k == key::f(n)) return key::alt_f(n);
    for (const auto& m : kWithAlt)
      if (m.curses == *k) return m.code;
    return k;
  }
  const int ch = next->value;
  if (ch == 27) {
    pending_ = next;  // Esc pressed twice
    return key::kEsc;
  }
  if (ch == '[' || ch == 'O') return decode_sequence(ch);
  if (const int k = lookup(kAfterEsc, ch)) return k;
  if (ch < 128 && std::isalpha(ch)) return key::alt(static_cast<char>(ch));
  if (ch < 128 && std::isdigit(ch)) return key::alt_digit(static_cast<char>(ch));
  return std::nullopt;
}

std::optional<int> TerminalBackend::decode_sequence(int introducer) {
  // Parameters, then one final byte (0x40-0x7E); the bytes came together.
  std::string params;
  for (int i = 0; i < 32; ++i) {
    const auto in = read_input(10);
    if (!in && i == 0 && introducer == 'O') return key::alt('O');  // Alt+O itself
    if (!in || in->is_key) return std::nullopt;
    if (in->value >= 0x40 && in->value <= 0x7E)
      return console::decode_sequence(static_cast<char>(introducer), params, static_cast<char>(in->value));
    params += static_cast<char>(in->value);
  }
  return std::nullopt;
}

void TerminalBackend::announce_key_wait(bool waiting) {
  unsigned long long ns = 0;
  if (waiting) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    ns = static_cast<unsigned long long>(now.tv_sec) * 1000000000ULL + static_cast<unsigned long long>(now.tv_nsec);
  }
  // Fixed width, so a later number always overwrites the whole earlier one.
  char line[24];
  const int n = std::snprintf(line, sizeof line, "%20llu\n", ns);
  if (::pwrite(key_wait_fd_, line, static_cast<std::size_t>(n), 0) != n) {
    // a driver that cannot read the number falls back to its time-outs
  }
}

std::optional<int> TerminalBackend::wait_key(std::int64_t max_ms) {
  const int wait = max_ms < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(max_ms, 1 << 30));
  std::optional<Input> in;
  if (key_wait_fd_ >= 0 && wait != 0 && !pending_) {
    // Announced only when nothing is typed yet: a key already there is read
    // at once, so the number says the program has read all it was given.
    in = read_input(0);
    if (!in) {
      announce_key_wait(true);
      in = read_input(wait);
      if (in) announce_key_wait(false);
    }
  } else {
    in = read_input(wait);
  }
  if (!in) return std::nullopt;
  if (in->is_key) return decode_key(in->value);
  if (in->value == 27) return decode_escape();
  return decode_char(in->value);
}

void TerminalBackend::drain_typeahead() {
  pending_.reset();
  while (const auto in = read_input(0))
    if (in->is_key && in->value == KEY_RESIZE) decode_key(in->value);
}

}  // namespace pelora::console
