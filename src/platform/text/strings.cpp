/*
 * Answers every per-byte case query with one lookup in three 256-entry tables (upper, lower,
 * flags), which make_tables builds at compile time from the ASCII letters and the code-page pair
 * lists. The string functions apply those lookups byte by byte. The trim functions return views
 * into the caller's text, so their results live only as long as that text. The pad functions cut
 * or fill to a width, and a negative width counts as zero.
 */
#include "platform/text/strings.h"

#include <array>
#include <utility>

namespace pelora::text {
namespace {

// Lower/upper pairs of code page 850 outside ASCII.
constexpr std::pair<unsigned char, unsigned char> kCasePairs[] = {
    {0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A},  // ä ö ü
    {0x82, 0x90}, {0x87, 0x80}, {0x86, 0x8F}, {0x91, 0x92}, {0x9B, 0x9D},  // é ç å æ ø
    {0xA0, 0xB5}, {0x83, 0xB6}, {0x85, 0xB7}, {0xC6, 0xC7},                // á â à ã
    {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4},                              // ê ë è
    {0xA1, 0xD6}, {0x8C, 0xD7}, {0x8B, 0xD8}, {0x8D, 0xDE},                // í î ï ì
    {0xA2, 0xE0}, {0x93, 0xE2}, {0x95, 0xE3}, {0xE4, 0xE5},                // ó ô ò õ
    {0xA3, 0xE9}, {0x96, 0xEA}, {0x97, 0xEB},                              // ú û ù
    {0xA4, 0xA5}, {0xEC, 0xED}, {0xE7, 0xE8}, {0xD0, 0xD1},                // ñ ý þ ð
};
// Lower-case letters without an upper-case partner in the code page.
constexpr unsigned char kLowerOnly[] = {0xE1, 0x98, 0xD5};  // ß ÿ ı

// Bit flags, so one byte can be both a letter and upper or lower; each is_* test checks a single
// bit.
enum : unsigned char { kAlpha = 1, kUpper = 2, kLower = 4 };

struct CaseTables {
  std::array<unsigned char, 256> upper{}, lower{}, flags{};
};

// Identity comes first, so every byte without a case maps to itself. Next, ASCII letters are set
// 32 apart ('a' 97 to 'A' 65). The code-page pairs are applied after that.
constexpr CaseTables make_tables() {
  CaseTables t;
  for (int i = 0; i < 256; ++i) {
    t.upper[i] = t.lower[i] = static_cast<unsigned char>(i);
  }
  for (int c = 'a'; c <= 'z'; ++c) {
    t.upper[c] = static_cast<unsigned char>(c - 32);
    t.lower[c - 32] = static_cast<unsigned char>(c);
    t.flags[c] = kAlpha | kLower;
    t.flags[c - 32] = kAlpha | kUpper;
  }
  for (const auto& [lo, up] : kCasePairs) {
    t.upper[lo] = up;
    t.lower[up] = lo;
    t.flags[lo] = kAlpha | kLower;
    t.flags[up] = kAlpha | kUpper;
  }
  // These get letter flags but keep their identity mappings, so to_upper returns them unchanged
  // while is_lower is true.
  for (unsigned char c : kLowerOnly) t.flags[c] = kAlpha | kLower;
  return t;
}

constexpr CaseTables kTables = make_tables();

// Negative widths become zero, so padr("abc", -3) gives "".
std::string_view::size_type clamp_width(int width) {
  return width < 0 ? 0 : static_cast<std::string_view::size_type>(width);
}

}  // namespace

unsigned char to_upper(unsigned char c) { return kTables.upper[c]; }
unsigned char to_lower(unsigned char c) { return kTables.lower[c]; }
bool is_alpha(unsigned char c) { return (kTables.flags[c] & kAlpha) != 0; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_upper(unsigned char c) { return (kTables.flags[c] & kUpper) != 0; }
bool is_lower(unsigned char c) { return (kTables.flags[c] & kLower) != 0; }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(to_upper(static_cast<unsigned char>(c)));
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(to_lower(static_cast<unsigned char>(c)));
  return out;
}

// A text that is empty or all blanks gives an empty view. For "ab  ", the last non-blank is at 1,
// so substr(0, 2) gives "ab".
std::string_view rtrim(std::string_view s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

std::string_view ltrim(std::string_view s) {
  const auto begin = s.find_first_not_of(' ');
  return begin == std::string_view::npos ? std::string_view() : s.substr(begin);
}

// The right is trimmed, then the left: " a b " becomes " a b", then "a b".
std::string_view alltrim(std::string_view s) { return ltrim(rtrim(s)); }

std::string padr(std::string_view s, int width, char fill) {
  const auto w = clamp_width(width);
  // A longer text keeps its first w characters: padr("abcdef", 3) gives "abc".
  if (s.size() >= w) return std::string(s.substr(0, w));
  std::string out(s);
  out.append(w - s.size(), fill);
  return out;
}

std::string padl(std::string_view s, int width, char fill) {
  const auto w = clamp_width(width);
  if (s.size() >= w) return std::string(s.substr(0, w));
  std::string out(w - s.size(), fill);
  out += s;
  return out;
}

std::string padc(std::string_view s, int width, char fill) {
  const auto w = clamp_width(width);
  if (s.size() >= w) return std::string(s.substr(0, w));
  // The left side gets the smaller half. padc("ab", 5) puts 1 fill on the left and 2 on the right,
  // giving " ab  ".
  const auto left = (w - s.size()) / 2;
  std::string out(left, fill);
  out += s;
  out.append(w - out.size(), fill);
  return out;
}

std::string replicate(std::string_view s, int count) {
  std::string out;
  if (count <= 0) return out;
  out.reserve(s.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += s;
  return out;
}

std::string space(int count) { return std::string(clamp_width(count), ' '); }

// Unlike is_blank, an empty text is not digits.
bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const unsigned char c : s)
    if (!is_digit(c)) return false;
  return true;
}

bool is_blank(std::string_view s) {
  // A plain loop: a search for any of a set of characters runs a library
  // search per character, and this is asked per field of whole tables.
  for (const char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  // An empty text counts as blank.
  return true;
}

}  // namespace pelora::text
