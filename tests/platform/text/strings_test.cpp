/*
 * Tests the CP850 string helpers. It covers upper and lower case for accented letters, case
 * classification over all 256 byte values, and padding, trimming and repeating with their edge
 * widths.
 */
#include "platform/text/strings.h"

#include <gtest/gtest.h>

#include "platform/text/cp850.h"

namespace pelora::text {
namespace {

// Converts UTF-8 literals to CP850 bytes, so inputs and expected results compare byte by byte.
std::string cp(std::string_view utf8) { return utf8_to_cp850(utf8); }

TEST(TextCase, UmlautsAndAccentsChangeCaseSharpSStays) {
  struct Case {
    const char* in;
    const char* up;
    const char* low;
  };
  const Case cases[] = {
      {"Müller-Lüdenscheidt", "MÜLLER-LÜDENSCHEIDT", "müller-lüdenscheidt"},
      {"Straße", "STRAßE", "straße"},
      {"Öztürk Çelik", "ÖZTÜRK ÇELIK", "öztürk çelik"},
      {"José Ñúñez", "JOSÉ ÑÚÑEZ", "josé ñúñez"},
      {"ähnlich ÄÖÜ", "ÄHNLICH ÄÖÜ", "ähnlich äöü"},
      {"abc 123 │─┐", "ABC 123 │─┐", "abc 123 │─┐"},
      {"Kırşehir", "KıRSEHIR", "kırsehir"},  // ı has no partner; ş arrives as s
  };
  for (const auto& c : cases) {
    EXPECT_EQ(upper(cp(c.in)), cp(c.up)) << c.in;
    EXPECT_EQ(lower(cp(c.in)), cp(c.low)) << c.in;
  }
}

// Lowercase bytes without an uppercase partner map to themselves and are skipped by the
// to_upper(c) != c test. Every uppercase byte must round-trip.
TEST(TextCase, EveryUpperLowerPairRoundTrips) {
  for (int i = 0; i < 256; ++i) {
    const auto c = static_cast<unsigned char>(i);
    if (is_lower(c) && to_upper(c) != c) {
      EXPECT_EQ(to_lower(to_upper(c)), c) << i;
    }
    if (is_upper(c)) {
      EXPECT_EQ(to_upper(to_lower(c)), c) << i;
    }
    if (is_alpha(c)) {
      EXPECT_TRUE(is_upper(c) || is_lower(c)) << i;
    }
  }
  EXPECT_TRUE(is_alpha(0xE1));   // ß
  EXPECT_FALSE(is_alpha(0xDB));  // █
  EXPECT_FALSE(is_alpha('1'));
}

TEST(TextPad, PadTrimReplicate) {
  EXPECT_EQ(padr("ab", 5), "ab   ");
  EXPECT_EQ(padl("ab", 5), "   ab");
  // When the gap is odd, padc puts the extra fill character on the right: three blanks around "ab"
  // become one on the left and two on the right.
  EXPECT_EQ(padc("ab", 5), " ab  ");
  EXPECT_EQ(padc("ab", 6, '*'), "**ab**");
  // All three pads cut a longer text to its first width characters.
  EXPECT_EQ(padr("abcdef", 3), "abc");
  EXPECT_EQ(padl("abcdef", 3), "abc");
  EXPECT_EQ(padc("abcdef", 3), "abc");
  EXPECT_EQ(padr("", 3, '-'), "---");
  // A negative width yields an empty string.
  EXPECT_EQ(padr("x", -1), "");
  EXPECT_EQ(rtrim("  a b  "), "  a b");
  EXPECT_EQ(ltrim("  a b  "), "a b  ");
  EXPECT_EQ(alltrim("  a b  "), "a b");
  EXPECT_EQ(alltrim("     "), "");
  // A tab is kept, because only blanks are trimmed.
  EXPECT_EQ(rtrim("a\t"), "a\t");  // only blanks are trimmed
  EXPECT_EQ(replicate("-=", 3), "-=-=-=");
  EXPECT_EQ(replicate("-", 0), "");
  EXPECT_EQ(space(3), "   ");
  EXPECT_EQ(space(-2), "");
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \t\r\n"));
  EXPECT_FALSE(is_blank("  x"));
}

}  // namespace
}  // namespace pelora::text
