/*
 * Converts code page 850 bytes to Unicode code points and back, and whole strings to and from
 * UTF-8. Bytes to code points is a plain index into kHigh or kControlGlyphs. Code points to bytes
 * is one sorted table, built at compile time from both tables and the substitutes and searched
 * with lower_bound. The string converters send each byte, or each decoded code point, through
 * these one-character functions.
 */
#include "platform/text/cp850.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pelora::text {
namespace {

// Upper half of the code page, 0x80-0xFF.
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// What a screen shows for the control bytes 0x00-0x1F.
constexpr std::array<char16_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Code point -> byte, sorted by code point for binary search.
struct Reverse {
  // Room for everything make_reverse adds: 128 upper-half entries, at most 31 control glyphs, one
  // entry for 0x7F and 12 substitutes. size counts the entries in use.
  std::array<std::pair<char32_t, unsigned char>, 128 + 32 + 1 + 12> entries{};
  std::size_t size = 0;
};

// Letters outside the code page that map to a close one.
constexpr std::pair<char32_t, unsigned char> kSubstitutes[] = {
    {0x011E, 'G'}, {0x011F, 'g'},  // Ğ ğ
    {0x0130, 'I'},                 // İ
    {0x015E, 'S'}, {0x015F, 's'},  // Ş ş
    {0x0218, 'S'}, {0x0219, 's'},  // Ș ș
    {0x20AC, 'E'},                 // €
    {0x2018, '\''}, {0x2019, '\''}, {0x201C, '"'}, {0x201D, '"'},
};

// Entries are added in any order and sorted at the end. The sort swaps only strictly smaller
// neighbours, so it keeps the order of equal code points.
constexpr Reverse make_reverse() {
  Reverse r;
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    r.entries[r.size++] = {kHigh[i], static_cast<unsigned char>(0x80 + i)};
  // Control glyphs read back as their bytes (a pasted ► is 0x10), except the
  // ones the upper half already has (¶ §) and the blank.
  for (std::size_t i = 1; i < kControlGlyphs.size(); ++i) {
    const char32_t g = kControlGlyphs[i];
    bool taken = false;
    // A glyph the upper half already holds is left out, so it reads back as its upper-half byte
    // and not as a control byte.
    for (std::size_t j = 0; j < kHigh.size(); ++j) taken = taken || kHigh[j] == g;
    if (!taken) r.entries[r.size++] = {g, static_cast<unsigned char>(i)};
  }
  r.entries[r.size++] = {0x2302, 0x7F};  // ⌂
  for (const auto& s : kSubstitutes) r.entries[r.size++] = s;
  // Insertion sort: constexpr-friendly and the table is small.
  for (std::size_t i = 1; i < r.size; ++i)
    for (std::size_t j = i; j > 0 && r.entries[j].first < r.entries[j - 1].first; --j)
      std::swap(r.entries[j], r.entries[j - 1]);
  return r;
}

// Computed by the compiler. Lookups search only the first size entries.
constexpr Reverse kReverse = make_reverse();

}  // namespace

char32_t cp850_to_unicode(unsigned char byte) {
  // Bytes below 0x80 pass through unchanged, control bytes included. Only the upper half is looked
  // up in the table.
  return byte < 0x80 ? char32_t{byte} : char32_t{kHigh[byte - 0x80]};
}

char32_t cp850_glyph(unsigned char byte) {
  // Only 0x00-0x1F and 0x7F differ from cp850_to_unicode; every other byte goes to it.
  if (byte < 0x20) return kControlGlyphs[byte];
  if (byte == 0x7F) return 0x2302;
  return cp850_to_unicode(byte);
}

unsigned char unicode_to_cp850(char32_t cp, unsigned char fallback) {
  // An ASCII code point, control characters included, becomes the byte of the same value without a
  // search.
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  const auto* first = kReverse.entries.data();
  const auto* last = first + kReverse.size;
  const auto* it = std::lower_bound(first, last, cp,
                                    [](const auto& e, char32_t c) { return e.first < c; });
  // lower_bound finds the first entry not below cp. Only an exact match counts; anything else
  // gives fallback, including a point past every entry.
  return (it != last && it->first == cp) ? it->second : fallback;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Example: 0xE9 is below 0x800, so it takes two bytes: 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string cp850_to_utf8(std::string_view s) {
  std::string out;
  // ASCII takes one byte and upper-half bytes two or three (every table entry is below 0x10000),
  // so this is only an estimate. The string grows when a text needs more.
  out.reserve(s.size() + s.size() / 2);
  for (char c : s) append_utf8(out, cp850_to_unicode(static_cast<unsigned char>(c)));
  return out;
}

std::string utf8_to_cp850(std::string_view s, unsigned char fallback) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out += static_cast<char>(b0);
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead byte sets the length and its own payload bits. A continuation byte or 0xF8-0xFF
    // leaves len at 0, and the check below fails.
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      ok = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects a cut-off or broken sequence, an overlong form (a value below the least its length
    // allows), a value beyond U+10FFFF and a surrogate. Only one byte is skipped, so each
    // remaining byte is judged again on its own. "\xC0\x80" is overlong and gives two fallbacks.
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += static_cast<char>(fallback);
      ++i;
      continue;
    }
    // A valid code point with no byte in the code page also becomes fallback. Here the whole
    // sequence is consumed, so the character gives just one fallback.
    out += static_cast<char>(unicode_to_cp850(cp, fallback));
    i += static_cast<std::size_t>(len);
  }
  return out;
}

}  // namespace pelora::text
