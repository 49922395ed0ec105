#pragma once
// Key codes of the console: one number per key, the classic PC values that
// business routines compare against (Enter 13, Esc 27, F2 -1, Ctrl+PgDn 30,
// Alt+F 289 ...). Every back end delivers these codes; the table at the end
// names each of them for key scripts and for showing a key on screen.
//
// Ranges:
//   1..31      control keys; a Ctrl+letter shares its code with the PC key of
//              the same number (Ctrl+C = PgDn = 3, Ctrl+H = BackSpace = 8 ...)
//   32..255    a printable character, as a byte of code page 850
//   127        Ctrl+BackSpace
//   256..      Alt combinations: 256 + the PC scan code (Alt+Q 272, Alt+A 286,
//              Alt+1 376), and Ctrl+/Alt+ cursor keys
//   -1..-47    function keys: F2..F10 = -1..-9 (F1 is 28), Shift+F1..F10 =
//              -10..-19, Ctrl+F1..F10 = -20..-29, Alt+F1..F10 = -30..-39,
//              F11/F12 = -40/-41, Shift -42/-43, Ctrl -44/-45, Alt -46/-47
//   0          no key (a wait that timed out)
//
// Keys a terminal cannot tell apart (see the terminal back end):
//   Ctrl+Enter     arrives as Enter in terminal emulators; type Ctrl+J instead
//                  (LF, code 10, which is what Ctrl+Enter is on a PC).
//   Ctrl+BackSpace most terminals send ^H for it (BackSpace sends DEL); where
//                  BackSpace itself sends ^H, type Alt+BackSpace instead.
//   Both also arrive as themselves from terminals that report modified keys
//   (CSI u / modifyOtherKeys sequences).

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pelora::console::key {

inline constexpr int kNone = 0;

// Editing and control keys.
inline constexpr int kEnter = 13;
inline constexpr int kCtrlEnter = 10;
inline constexpr int kEsc = 27;
inline constexpr int kBackSpace = 8;
inline constexpr int kCtrlBackSpace = 127;
inline constexpr int kTab = 9;
inline constexpr int kShiftTab = 271;
inline constexpr int kIns = 22;
inline constexpr int kDel = 7;
inline constexpr int kSpace = 32;

// Cursor keys.
inline constexpr int kUp = 5;
inline constexpr int kDown = 24;
inline constexpr int kLeft = 19;
inline constexpr int kRight = 4;
inline constexpr int kHome = 1;
inline constexpr int kEnd = 6;
inline constexpr int kPgUp = 18;
inline constexpr int kPgDn = 3;
inline constexpr int kCtrlLeft = 26;
inline constexpr int kCtrlRight = 2;
inline constexpr int kCtrlHome = 29;
inline constexpr int kCtrlEnd = 23;
inline constexpr int kCtrlPgUp = 31;
inline constexpr int kCtrlPgDn = 30;
inline constexpr int kCtrlUp = 397;
inline constexpr int kCtrlDown = 401;
inline constexpr int kCtrlIns = 402;
inline constexpr int kCtrlDel = 403;
inline constexpr int kAltUp = 408;
inline constexpr int kAltDown = 416;
inline constexpr int kAltLeft = 411;
inline constexpr int kAltRight = 413;
inline constexpr int kAltEnter = 284;

// Ctrl+letter: Ctrl+A = 1 ... Ctrl+Z = 26.
constexpr int ctrl(char letter) { return (letter | 0x20) - 'a' + 1; }
inline constexpr int kCtrlU = 21;  // what the keyboard reset stuffs

// Function keys. REQUIRES: 1 <= n <= 12.
constexpr int f(int n) { return n == 1 ? 28 : n <= 10 ? 1 - n : -40 - (n - 11); }
constexpr int shift_f(int n) { return n <= 10 ? -9 - n : -42 - (n - 11); }
constexpr int ctrl_f(int n) { return n <= 10 ? -19 - n : -44 - (n - 11); }
constexpr int alt_f(int n) { return n <= 10 ? -29 - n : -46 - (n - 11); }

inline constexpr int kF1 = f(1), kF2 = f(2), kF3 = f(3), kF4 = f(4), kF5 = f(5), kF6 = f(6),
                     kF7 = f(7), kF8 = f(8), kF9 = f(9), kF10 = f(10), kF11 = f(11),
                     kF12 = f(12);
inline constexpr int kShiftF1 = shift_f(1), kShiftF2 = shift_f(2), kShiftF3 = shift_f(3),
                     kShiftF4 = shift_f(4), kShiftF5 = shift_f(5), kShiftF6 = shift_f(6),
                     kShiftF7 = shift_f(7), kShiftF8 = shift_f(8), kShiftF9 = shift_f(9),
                     kShiftF10 = shift_f(10), kShiftF11 = shift_f(11), kShiftF12 = shift_f(12);
inline constexpr int kCtrlF1 = ctrl_f(1), kCtrlF2 = ctrl_f(2), kCtrlF3 = ctrl_f(3),
                     kCtrlF4 = ctrl_f(4), kCtrlF5 = ctrl_f(5), kCtrlF6 = ctrl_f(6),
                     kCtrlF7 = ctrl_f(7), kCtrlF8 = ctrl_f(8), kCtrlF9 = ctrl_f(9),
                     kCtrlF10 = ctrl_f(10), kCtrlF11 = ctrl_f(11), kCtrlF12 = ctrl_f(12);
inline constexpr int kAltF1 = alt_f(1), kAltF2 = alt_f(2), kAltF3 = alt_f(3), kAltF4 = alt_f(4),
                     kAltF5 = alt_f(5), kAltF6 = alt_f(6), kAltF7 = alt_f(7), kAltF8 = alt_f(8),
                     kAltF9 = alt_f(9), kAltF10 = alt_f(10), kAltF11 = alt_f(11),
                     kAltF12 = alt_f(12);

// Alt+letter and Alt+digit: 256 + the PC scan code of the key.
inline constexpr std::array<int, 26> kAltLetterCodes = {
    286, 304, 302, 288, 274, 289, 290, 291, 279, 292, 293, 294, 306,  // A..M
    305, 280, 281, 272, 275, 287, 276, 278, 303, 273, 301, 277, 300,  // N..Z
};
// REQUIRES: letter is A-Z or a-z.
constexpr int alt(char letter) { return kAltLetterCodes[static_cast<std::size_t>((letter | 0x20) - 'a')]; }
// REQUIRES: digit is '0'-'9'. Alt+1 = 376 ... Alt+9 = 384, Alt+0 = 385.
constexpr int alt_digit(char digit) { return digit == '0' ? 385 : 375 + (digit - '0'); }
inline constexpr int kAltF = 289;
inline constexpr int kAltM = 306;

// Names of keys as key scripts write them and as the program shows them.
// The first name of a code is its display name; later entries are aliases.
// Ctrl+letter, Alt+letter and Alt+digit are named by rule and not listed.
struct KeyName {
  int code;
  std::string_view name;
};

inline constexpr KeyName kKeyNames[] = {
    {kEnter, "Enter"},         {kCtrlEnter, "Ctrl+Enter"},  {kEsc, "Esc"},
    {kBackSpace, "BackSpace"}, {kCtrlBackSpace, "Ctrl+BackSpace"},
    {kTab, "Tab"},             {kShiftTab, "Shift+Tab"},    {kIns, "Ins"},
    {kDel, "Del"},             {kSpace, "Space"},
    {kUp, "Up"},               {kDown, "Down"},             {kLeft, "Left"},
    {kRight, "Right"},         {kHome, "Home"},             {kEnd, "End"},
    {kPgUp, "PgUp"},           {kPgDn, "PgDn"},             {kCtrlLeft, "Ctrl+Left"},
    {kCtrlRight, "Ctrl+Right"}, {kCtrlHome, "Ctrl+Home"},   {kCtrlEnd, "Ctrl+End"},
    {kCtrlPgUp, "Ctrl+PgUp"},  {kCtrlPgDn, "Ctrl+PgDn"},    {kCtrlUp, "Ctrl+Up"},
    {kCtrlDown, "Ctrl+Down"},  {kCtrlIns, "Ctrl+Ins"},      {kCtrlDel, "Ctrl+Del"},
    {kAltUp, "Alt+Up"},        {kAltDown, "Alt+Down"},      {kAltLeft, "Alt+Left"},
    {kAltRight, "Alt+Right"},  {kAltEnter, "Alt+Enter"},
    {kF1, "F1"},   {kF2, "F2"},   {kF3, "F3"},   {kF4, "F4"},   {kF5, "F5"},   {kF6, "F6"},
    {kF7, "F7"},   {kF8, "F8"},   {kF9, "F9"},   {kF10, "F10"}, {kF11, "F11"}, {kF12, "F12"},
    {kShiftF1, "Shift+F1"},   {kShiftF2, "Shift+F2"},   {kShiftF3, "Shift+F3"},
    {kShiftF4, "Shift+F4"},   {kShiftF5, "Shift+F5"},   {kShiftF6, "Shift+F6"},
    {kShiftF7, "Shift+F7"},   {kShiftF8, "Shift+F8"},   {kShiftF9, "Shift+F9"},
    {kShiftF10, "Shift+F10"}, {kShiftF11, "Shift+F11"}, {kShiftF12, "Shift+F12"},
    {kCtrlF1, "Ctrl+F1"},     {kCtrlF2, "Ctrl+F2"},     {kCtrlF3, "Ctrl+F3"},
    {kCtrlF4, "Ctrl+F4"},     {kCtrlF5, "Ctrl+F5"},     {kCtrlF6, "Ctrl+F6"},
    {kCtrlF7, "Ctrl+F7"},     {kCtrlF8, "Ctrl+F8"},     {kCtrlF9, "Ctrl+F9"},
    {kCtrlF10, "Ctrl+F10"},   {kCtrlF11, "Ctrl+F11"},   {kCtrlF12, "Ctrl+F12"},
    {kAltF1, "Alt+F1"},       {kAltF2, "Alt+F2"},       {kAltF3, "Alt+F3"},
    {kAltF4, "Alt+F4"},       {kAltF5, "Alt+F5"},       {kAltF6, "Alt+F6"},
    {kAltF7, "Alt+F7"},       {kAltF8, "Alt+F8"},       {kAltF9, "Alt+F9"},
    {kAltF10, "Alt+F10"},     {kAltF11, "Alt+F11"},     {kAltF12, "Alt+F12"},
    // Aliases accepted in key scripts.
    {kEsc, "Escape"},   {kBackSpace, "Backspace"}, {kBackSpace, "BS"},
    {kCtrlBackSpace, "Ctrl+Backspace"}, {kCtrlBackSpace, "Ctrl+BS"},
    {kIns, "Insert"},  {kDel, "Delete"},
    {kPgUp, "PageUp"},  {kPgDn, "PageDown"}, {kEnter, "Return"},
};

// The display name of a key: "Shift+F3", "Alt+F", "Ctrl+U", "A", "Ä" (as
// UTF-8). Unknown codes read "Key(<n>)".
std::string key_name(int code);

// The code of a named key as key scripts write it ("F3", "Ctrl+PgDn",
// "Alt+F", "Ctrl+U", "Alt+1"); case-insensitive. Empty when unknown.
std::optional<int> key_from_name(std::string_view name);

}  // namespace pelora::console::key
