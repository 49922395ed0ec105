// Key codes and their names.
#include "platform/console/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/console/terminal_keys.h"

namespace pelora::console::key {
namespace {

// The codes business routines compare against.
TEST(KeyCodes, ClassicPcValues) {
  // In the fixed codes, F2 to F10 run downward from -1 and F11 and F12 sit at -40 and -41. The
  // Shift, Ctrl and Alt function blocks start at -10, -20 and -30, Alt letters start at 272 and
  // Alt digits at 376.
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"Enter", 13},       {"Esc", 27},         {"Ctrl+U", 21},       {"BackSpace", 8},
      {"Tab", 9},          {"Shift+Tab", 271},  {"Ctrl+Enter", 10},   {"Ctrl+BackSpace", 127},
      {"F1", 28},          {"F2", -1},          {"F10", -9},          {"F11", -40},
      {"F12", -41},        {"Shift+F1", -10},   {"Shift+F3", -12},    {"Shift+F10", -19},
      {"Ctrl+F1", -20},    {"Ctrl+F10", -29},   {"Alt+F1", -30},      {"Alt+F10", -39},
      {"Up", 5},           {"Down", 24},        {"Left", 19},         {"Right", 4},
      {"PgUp", 18},        {"PgDn", 3},         {"Home", 1},          {"End", 6},
      {"Ins", 22},         {"Del", 7},          {"Ctrl+PgUp", 31},    {"Ctrl+PgDn", 30},
      {"Ctrl+Home", 29},   {"Ctrl+End", 23},    {"Ctrl+Left", 26},    {"Ctrl+Right", 2},
      {"Alt+Q", 272},      {"Alt+A", 286},      {"Alt+Z", 300},       {"Alt+F", 289},
      {"Alt+M", 306},      {"Alt+1", 376},      {"Alt+0", 385},       {"Space", 32},
      {"escape", 27},      {"ctrl+pgdn", 30},   {"Delete", 7},        {"Backspace", 8},
  };
  // key_from_name returns an empty optional for names it does not know. Matching ignores case and
  // accepts aliases such as Delete and Backspace.
  for (const auto& c : cases) EXPECT_EQ(key_from_name(c.name), c.code) << c.name;
  EXPECT_EQ(kAltF, alt('f'));
  EXPECT_EQ(kCtrlU, ctrl('U'));
  // Rejected names: the empty name, F13, a modifier with no key, Alt+F99, an unknown modifier, and
  // Ctrl with a digit.
  for (const char* unknown : {"", "F13", "Ctrl+", "Alt+F99", "Hyper+X", "Ctrl+1"})
    EXPECT_FALSE(key_from_name(unknown)) << unknown;
}

// Every key has one display name that reads back as the same code.
TEST(KeyCodes, NamesReadBack) {
  // Every nonzero code from -47 to 31 is included, plus 127, each entry of kKeyNames, and all Alt
  // letters and digits. Each of these must turn into a name and read back to the same code.
  std::vector<int> codes;
  for (int c = -47; c <= 31; ++c)
    if (c != 0) codes.push_back(c);
  codes.push_back(127);
  for (const auto& k : kKeyNames) codes.push_back(k.code);
  for (char c = 'A'; c <= 'Z'; ++c) codes.push_back(alt(c));
  for (char c = '0'; c <= '9'; ++c) codes.push_back(alt_digit(c));
  for (int code : codes) {
    const std::string name = key_name(code);
    EXPECT_EQ(key_from_name(name), code) << name;
  }
  // kPgDn shares its value with what Ctrl+C would be, and the key's own name must win.
  EXPECT_EQ(key_name(kPgDn), "PgDn");  // not Ctrl+C
  EXPECT_EQ(key_name('a'), "a");
  EXPECT_EQ(key_name(0x8E), "Ä");
  // A code that has no name prints as Key(n) with its number.
  EXPECT_EQ(key_name(999), "Key(999)");
}

// Function-key numbers of the four blocks do not overlap.
TEST(KeyCodes, FunctionKeyBlocksAreDistinct) {
  // The 48 codes of the four twelve-key blocks must all differ, and insert().second is false on
  // the first repeat.
  std::set<int> seen;
  for (int n = 1; n <= 12; ++n)
    for (int code : {f(n), shift_f(n), ctrl_f(n), alt_f(n)}) EXPECT_TRUE(seen.insert(code).second) << code;
}

// Escape sequences the terminal description may not list.
TEST(TerminalKeys, XtermSequences) {
  // The modifier parameter follows the xterm rule of 1 plus a bit sum (Shift 1, Alt 2, Ctrl 4,
  // Meta 8). Shift on a cursor key is dropped, Ctrl+Shift gives no key, and Meta is ignored. The
  // 'u' sequences carry the key's character code first.
  const struct {
    char introducer;
    const char* params;
    char final_byte;
    std::optional<int> code;
  } cases[] = {
      // Editing keys and function keys as "CSI n ~", with modifiers.
      {'[', "1", '~', kHome},          {'[', "4", '~', kEnd},            {'[', "2", '~', kIns},
      {'[', "3", '~', kDel},           {'[', "5;5", '~', kCtrlPgUp},     {'[', "6;5", '~', kCtrlPgDn},
      {'[', "15;2", '~', kShiftF5},    {'[', "21;3", '~', kAltF10},      {'[', "24;5", '~', kCtrlF12},
      {'[', "17", '~', kF6},           {'[', "3;5", '~', kCtrlDel},      {'[', "16", '~', std::nullopt},
      // Cursor keys and F1-F4 as letters.
      {'[', "", 'A', kUp},             {'[', "1;5", 'A', kCtrlUp},       {'[', "1;3", 'B', kAltDown},
      {'[', "1;5", 'H', kCtrlHome},    {'[', "1;5", 'F', kCtrlEnd},      {'[', "1;2", 'R', kShiftF3},
      {'[', "1;2", 'C', kRight},       {'O', "", 'P', kF1},              {'O', "", 'H', kHome},
      {'[', "2;5", 'A', std::nullopt}, {'[', "1;6", 'A', std::nullopt},  // Ctrl+Shift: none
      // Modified plain keys: how Ctrl+Enter and Ctrl+BackSpace can arrive.
      {'[', "13;5", 'u', kCtrlEnter},  {'[', "27;5;13", '~', kCtrlEnter}, {'[', "13;3", 'u', kAltEnter},
      {'[', "13", 'u', kEnter},        {'[', "127;5", 'u', kCtrlBackSpace}, {'[', "9;2", 'u', kShiftTab},
      {'[', "117;5", 'u', ctrl('u')},  {'[', "102;3", 'u', kAltF},       {'[', "49;3", 'u', alt_digit('1')},
      {'[', "97", 'u', 'a'},           {'[', "13;13", 'u', kCtrlEnter},  // Meta ignored
      // Not keys.
      {'[', "13;5;1;1", 'u', std::nullopt}, {'[', "?1", 'u', std::nullopt},
      {'[', "99999999999", 'u', std::nullopt}, {'[', "13;0", 'u', std::nullopt},
      {'[', "2;1", 'A', std::nullopt}, {'[', "", 'M', std::nullopt},     {'X', "", 'A', std::nullopt},
  };
  // The failure message prints the introducer, the parameters and the final byte as one sequence.
  for (const auto& c : cases)
    EXPECT_EQ(decode_sequence(c.introducer, c.params, c.final_byte), c.code)
        << c.introducer << c.params << c.final_byte;
}

}  // namespace
}  // namespace pelora::console::key
