/*
 * Checks the code page 850 conversions both ways: single bytes against their Unicode characters, a
 * round trip of all 256 byte values, screen glyphs for control bytes, the fallback for input with
 * no code-page form or malformed UTF-8, and base-letter substitutes for Turkish letters the code
 * page lacks.
 */
#include "platform/text/cp850.h"

#include <gtest/gtest.h>

namespace pelora::text {
namespace {

TEST(Cp850, KnownBytesMapBothWays) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  // Each pair is checked in both directions, covering letters, box-drawing and shade characters,
  // and the no-break space.
  const Case cases[] = {
      {0x84, "ä"}, {0x94, "ö"}, {0x81, "ü"}, {0x8E, "Ä"}, {0x99, "Ö"}, {0x9A, "Ü"},
      {0xE1, "ß"}, {0x80, "Ç"}, {0xD5, "ı"}, {0xDD, "¦"}, {0xDB, "█"}, {0xB3, "│"},
      {0xC4, "─"}, {0xDA, "┌"}, {0xBF, "┐"}, {0xC0, "└"}, {0xD9, "┘"}, {0xCD, "═"},
      {0xBA, "║"}, {0xC9, "╔"}, {0xBB, "╗"}, {0xC8, "╚"}, {0xBC, "╝"}, {0xB0, "░"},
      {0xB1, "▒"}, {0xB2, "▓"}, {0xDC, "▄"}, {0xDF, "▀"}, {0xFE, "■"}, {0xFF, "\u00A0"},
      {0x9F, "ƒ"}, {0xF2, "‗"}, {0xF8, "°"}, {0x41, "A"},
  };
  for (const auto& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(cp850_to_utf8(byte), c.utf8) << std::hex << int{c.byte};
    EXPECT_EQ(utf8_to_cp850(c.utf8), byte) << std::hex << int{c.byte};
  }
}

TEST(Cp850, EveryByteRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // Converting to UTF-8 and back returns every byte unchanged, control bytes included.
  EXPECT_EQ(utf8_to_cp850(cp850_to_utf8(all)), all);
  // The upper half has 128 distinct code points.
  for (int i = 0x80; i < 0x100; ++i)
    for (int j = i + 1; j < 0x100; ++j)
      ASSERT_NE(cp850_to_unicode(static_cast<unsigned char>(i)),
                cp850_to_unicode(static_cast<unsigned char>(j)));
}

TEST(Cp850, ControlBytesShowGlyphsOnScreenAndReadBack) {
  // cp850_glyph shows control bytes as screen symbols and 0x00 as a blank, while cp850_to_unicode
  // keeps 0x10 as the control character. Converting the symbol back still yields the control byte.
  EXPECT_EQ(cp850_glyph(0x10), U'►');
  EXPECT_EQ(cp850_glyph(0x11), U'◄');
  EXPECT_EQ(cp850_glyph(0x00), U' ');
  EXPECT_EQ(cp850_glyph(0x84), U'ä');
  EXPECT_EQ(cp850_to_unicode(0x10), U'\x10');
  EXPECT_EQ(unicode_to_cp850(U'►'), 0x10);
  EXPECT_EQ(unicode_to_cp850(U'¶'), 0xF4);  // the upper-half byte, not 0x14
}

TEST(Cp850, UnmappableAndMalformedInputFallsBack) {
  // Each unusable unit becomes one fallback character, '?' or the given second argument. Malformed
  // sequences yield one per byte, as in the overlong and surrogate cases, while a valid character
  // outside the code page, even beyond the BMP, yields one.
  EXPECT_EQ(utf8_to_cp850("a\xE4" "b"), "a?b");         // Latin-1 byte, not UTF-8
  EXPECT_EQ(utf8_to_cp850("\xC3"), "?");                  // truncated sequence
  EXPECT_EQ(utf8_to_cp850("\xC0\xAF"), "??");             // overlong "/"
  EXPECT_EQ(utf8_to_cp850("\xED\xA0\x80", '#'), "###");   // surrogate
  EXPECT_EQ(utf8_to_cp850("日本"), "??");
  EXPECT_EQ(utf8_to_cp850("x😀y"), "x?y");
}

TEST(Cp850, TurkishLettersOutsideTheCodePageKeepTheirBaseLetter) {
  // Letters missing from the code page lose their marks, while Ç and dotless ı, which it has, keep
  // their own bytes.
  EXPECT_EQ(utf8_to_cp850("Şişli Ğ İ"), "Sisli G I");
  EXPECT_EQ(utf8_to_cp850("Çarşı"), "\x80" "ars\xD5");
}

}  // namespace
}  // namespace pelora::text
