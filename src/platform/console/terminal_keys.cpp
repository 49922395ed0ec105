/*
 * Turns the parts of a CSI or SS3 sequence into a key code by table lookup. decode_sequence reads
 * at most three numeric fields, turns the modifier field into Shift, Alt and Ctrl bits, and then
 * picks a lookup by introducer and final byte: kTildeKeys by number, kLetterKeys by final byte, or
 * plain_key for the CSI u and CSI 27;m;k ~ forms. with_mods takes one modifier at most, so any
 * combination yields nothing.
 */
#include "platform/console/terminal_keys.h"

#include "platform/console/keys.h"

namespace pelora::console {
namespace {

// Bits of m - 1 in the modifier field; kMeta is only ever masked off.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// A key and what it becomes with each modifier (0: not a key of ours).
struct Modified {
  int plain, shift, ctrl, alt;
};

constexpr Modified function_key(int n) {
  return {key::f(n), key::shift_f(n), key::ctrl_f(n), key::alt_f(n)};
}

// Shift on a cursor key is the key itself, as on a PC keyboard.
constexpr Modified kUp{key::kUp, key::kUp, key::kCtrlUp, key::kAltUp};
constexpr Modified kDown{key::kDown, key::kDown, key::kCtrlDown, key::kAltDown};
constexpr Modified kRight{key::kRight, key::kRight, key::kCtrlRight, key::kAltRight};
constexpr Modified kLeft{key::kLeft, key::kLeft, key::kCtrlLeft, key::kAltLeft};
constexpr Modified kHome{key::kHome, key::kHome, key::kCtrlHome, 0};
constexpr Modified kEnd{key::kEnd, key::kEnd, key::kCtrlEnd, 0};
constexpr Modified kIns{key::kIns, key::kIns, key::kCtrlIns, 0};
constexpr Modified kDel{key::kDel, key::kDel, key::kCtrlDel, 0};
constexpr Modified kPgUp{key::kPgUp, key::kPgUp, key::kCtrlPgUp, 0};
constexpr Modified kPgDn{key::kPgDn, key::kPgDn, key::kCtrlPgDn, 0};

// "CSI n ~" by n.
struct Tilde {
  int n;
  Modified key;
};
constexpr Tilde kTildeKeys[] = {
    {1, kHome}, {2, kIns}, {3, kDel}, {4, kEnd}, {5, kPgUp}, {6, kPgDn}, {7, kHome}, {8, kEnd},
    {11, function_key(1)}, {12, function_key(2)}, {13, function_key(3)}, {14, function_key(4)},
    {15, function_key(5)}, {17, function_key(6)}, {18, function_key(7)}, {19, function_key(8)},
    {20, function_key(9)}, {21, function_key(10)}, {23, function_key(11)}, {24, function_key(12)},
};

// "CSI 1;m X" and "SS3 X" by the final byte.
struct LetterKey {
  char final_byte;
  Modified key;
};
constexpr LetterKey kLetterKeys[] = {
    {'A', kUp}, {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome}, {'F', kEnd},
    {'P', function_key(1)}, {'Q', function_key(2)}, {'R', function_key(3)}, {'S', function_key(4)},
};

// "CSI k;m u" by the unmodified key's character.
struct Plain {
  int ch;
  Modified key;
};
constexpr Plain kPlainKeys[] = {
    {13, {key::kEnter, key::kEnter, key::kCtrlEnter, key::kAltEnter}},
    {127, {key::kBackSpace, key::kBackSpace, key::kCtrlBackSpace, key::kCtrlBackSpace}},
    {8, {key::kBackSpace, key::kBackSpace, key::kCtrlBackSpace, key::kCtrlBackSpace}},
    {9, {key::kTab, key::kShiftTab, 0, 0}},
    {27, {key::kEsc, key::kEsc, 0, 0}},
    {32, {key::kSpace, key::kSpace, 0, 0}},
};

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Mods 5 (Shift and Ctrl) fall to the default and give nothing, as does a 0 entry such as Alt with
// Home.
std::optional<int> with_mods(const Modified& k, int mods) {
  int code = 0;
  switch (mods) {
    case 0: code = k.plain; break;
    case kShift: code = k.shift; break;
    case kCtrl: code = k.ctrl; break;
    case kAlt: code = k.alt; break;
    default: break;  // several at once: none of ours
  }
  if (code == 0) return std::nullopt;
  return code;
}

std::optional<int> plain_key(int ch, int mods) {
  for (const auto& p : kPlainKeys)
    if (p.ch == ch) return with_mods(p.key, mods);
  if (is_letter(ch) && mods == kCtrl) return key::ctrl(static_cast<char>(ch));
  // Alt with or without Shift: mods 3 masks to 2, so Alt+Shift on a letter still becomes key::alt
  // of the character as sent.
  if (is_letter(ch) && (mods & ~kShift) == kAlt) return key::alt(static_cast<char>(ch));
  if (is_digit(ch) && mods == kAlt) return key::alt_digit(static_cast<char>(ch));
  // Printable ASCII other than space, alone or with Shift, is the character itself.
  if (ch > 32 && ch < 127 && (mods & ~kShift) == 0) return ch;
  return std::nullopt;
}

}  // namespace

std::optional<int> decode_sequence(char introducer, std::string_view params, char final_byte) {
  // n counts the semicolons, so it is also the index of the last field; a fourth field fails.
  int field[3] = {0, 0, 0};
  int n = 0;
  for (char c : params) {
    if (c == ';') {
      if (++n == 3) return std::nullopt;
    } else if (is_digit(c)) {
      // Stops a long digit run before the multiplication could overflow.
      if (field[n] > 100000) return std::nullopt;
      field[n] = field[n] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  const bool has_mods = n >= 1;
  // Modifier field m counts from 1; an absent one means none.
  auto mods_of = [](int m) { return (m - 1) & ~kMeta; };
  // An empty or zero modifier field, as in "1;", is malformed.
  if (has_mods && field[n] < 1) return std::nullopt;

  if (introducer == 'O') {
    // SS3 takes no semicolon; a lone number is read as the modifier, and 0 or 1 means none.
    if (n > 0) return std::nullopt;
    for (const auto& l : kLetterKeys)
      if (l.final_byte == final_byte) return with_mods(l.key, field[0] > 1 ? mods_of(field[0]) : 0);
    return std::nullopt;
  }
  if (introducer != '[') return std::nullopt;

  // "13;5u" is Ctrl+Enter: 13 finds the Enter entry, and 5 - 1 = 4 is Ctrl.
  if (final_byte == 'u' && n <= 1) return plain_key(field[0], has_mods ? mods_of(field[1]) : 0);
  if (final_byte == '~') {
    // The same as CSI k;m u, with the key and modifier fields in the other order.
    if (n == 2 && field[0] == 27) return plain_key(field[2], mods_of(field[1]));
    if (n > 1) return std::nullopt;
    for (const auto& t : kTildeKeys)
      if (t.n == field[0]) return with_mods(t.key, has_mods ? mods_of(field[1]) : 0);
    return std::nullopt;
  }
  // Letter finals take no number or exactly "1;m": "1;5A" is Ctrl+Up, while "2A" is refused.
  if (n > 1 || (n == 1 && field[0] != 1) || (n == 0 && field[0] != 0)) return std::nullopt;
  for (const auto& l : kLetterKeys)
    if (l.final_byte == final_byte) return with_mods(l.key, has_mods ? mods_of(field[1]) : 0);
  return std::nullopt;
}

}  // namespace pelora::console
