/*
 * Tests picture strings. parse_picture reads an "@" function part, whose letters set flags and
 * whose digits set a scroll width. A template follows after a blank, or the whole picture is a
 * template when it does not start with "@". transform then formats numbers, texts, dates and
 * logicals through the parsed picture. In numeric templates, digits fill the 9 positions and the
 * other characters are copied; a value that does not fit turns the digit positions into stars. The
 * last test checks the per-character rules used when input is typed into a template position.
 */
#include "platform/text/picture.h"

#include <gtest/gtest.h>

#include "platform/text/cp850.h"

namespace pelora::text {
namespace {

TEST(TextPicture, ParsesFunctionsAndTemplate) {
  struct Case {
    const char* pic;
    bool upper;
    int scroll;
    bool digits_only;
    const char* templ;
  };
  // Digits in the function part set the scroll width whether or not an S precedes them, and in any
  // order with the letters ("@S26!", "@24!"). A picture without a leading "@" is all template,
  // even when it starts with "!".
  const Case cases[] = {
      {"@!", true, 0, false, ""},          {"@!S31", true, 31, false, ""},
      {"@#S22", false, 22, false, ""},     {"@XS8", false, 8, false, ""},
      {"@9S10", false, 10, true, ""},      {"@S26!", true, 26, false, ""},
      {"@24!", true, 24, false, ""},       {"@4!", true, 4, false, ""},
      {"@9", false, 0, true, ""},          {"999,999.99", false, 0, false, "999,999.99"},
      {"@! XXX", true, 0, false, "XXX"},   {"@B999999", false, 0, false, "999999"},
      {"", false, 0, false, ""},           {"!!##-####-####-####-####-##", false, 0, false,
                                            "!!##-####-####-####-####-##"},
  };
  for (const auto& c : cases) {
    const Picture p = parse_picture(c.pic);
    EXPECT_EQ(p.upper, c.upper) << c.pic;
    EXPECT_EQ(p.scroll_width, c.scroll) << c.pic;
    EXPECT_EQ(p.digits_only, c.digits_only) << c.pic;
    EXPECT_EQ(p.templ, c.templ) << c.pic;
  }
  // Each letter of the function part sets its own flag, independent of the order.
  const Picture p = parse_picture("@ZBXCRKD");
  EXPECT_TRUE(p.blank_zero && p.left_justify && p.debit && p.credit && p.raw_literals &&
              p.clear_on_key && p.date);
  EXPECT_TRUE(parse_picture("@B999999").left_justify);
  // integer_digits counts the 9s before the point, leaving out the commas: 9,999,999 gives 7.
  EXPECT_EQ(parse_picture("9,999,999.99").integer_digits(), 7);
  EXPECT_EQ(parse_picture("9,999,999.99").decimal_digits(), 2);
}

TEST(TextPicture, NumbersWithTemplates) {
  struct Case {
    double x;
    const char* pic;
    const char* expected;
  };
  // Commas are blanked when no digit stands to their left: 999 in 9,999 is "  999". A minus sign
  // takes a leading position, so -123 fits in 9,999 but -100 needs four places in 999 and gives
  // stars. On overflow, the point and literals such as % stay in place.
  const Case cases[] = {
      {1234.5, "999,999.99", "  1,234.50"},
      {1234567.891, "9,999,999.99", "1,234,567.89"},
      {123456.7, "99,999,999.99", "   123,456.70"},
      {-1234.5, "999,999.99", " -1,234.50"},
      {-123, "9,999", " -123"},
      {999, "9,999", "  999"},
      {0.5, "999.99", "  0.50"},
      {0, "999.99", "  0.00"},
      {0, "9999", "   0"},
      {-0.001, "999.99", "  0.00"},
      {2.675, "9.99", "2.68"},
      {12.5, "99.99%", "12.50%"},
      {7, "99/", " 7/"},
      {8.3, "99.99", " 8.30"},
      {1234567, "999,999", "*******"},
      {100, "99.99%", "**.**%"},
      {-100, "999", "***"},
      {1234.5, "9999999999.99", "      1234.50"},
      {19.999, "999.99", " 20.00"},
      {42, "@B999999", "42    "},
      {42, "@B 999999", "42    "},
      {0, "@Z 999.99", "      "},
      {0.004, "@Z 9.99", "    "},
      {-5, "@X 999.99", "  5.00 DB"},
      {5, "@X 999.99", "  5.00"},
      {5, "@C 999.99", "  5.00 CR"},
      {-1234.5, "@BX 999,999.99", "1,234.50   DB"},
  };
  // @Z blanks a value that rounds to zero, such as 0.004. @X drops the minus sign and appends "
  // DB", @C appends " CR" to positive values, and @B left-justifies.
  for (const auto& c : cases) EXPECT_EQ(transform(c.x, c.pic), c.expected) << c.x << " " << c.pic;
}

TEST(TextPicture, NumbersWithoutTemplateFollowStr) {
  // Without a template, the width and decimals come from the extra arguments, as with str. The
  // suffix added by @X lies beyond that width: width 5 yields eight characters.
  EXPECT_EQ(transform(1234.5, "", 10, 2), "   1234.50");
  EXPECT_EQ(transform(1234.5, "@B", 10, 2), "1234.50   ");
  EXPECT_EQ(transform(0.0, "@Z", 6, 0), "      ");
  EXPECT_EQ(transform(-3.0, "@X", 5, 0), "    3 DB");
  EXPECT_EQ(transform(123456.0, "@!", 4, 0), "****");
}

TEST(TextPicture, Texts) {
  // The text goes through CP850 so that the single-byte case mapping can upper-case the umlaut.
  const std::string mueller = utf8_to_cp850("müller");
  struct Case {
    std::string text;
    const char* pic;
    std::string expected;
  };
  // The result is always as long as the template: shorter values are padded with blanks and longer
  // ones are cut. Template literals overwrite the value's character at their position, whereas @R
  // inserts them, so "1226" becomes "12/26".
  const Case cases[] = {
      {mueller, "@!", utf8_to_cp850("MÜLLER")},
      {"abc", "!XX", "Abc"},
      {"abc", "@! XXX", "ABC"},
      {"ab", "XXXX", "ab  "},
      {"abcdef", "XX", "ab"},
      {"12/26", "99/99", "12/26"},
      {"1226", "@R 99/99", "12/26"},
      {"de12-3456", "!!##-####", "DE12-3456"},
      {"tk  1234", "!!! 9999", "TK  1234"},  // the literal blank takes the value's
      {"tk 1234", "!!! 9999", "TK  234 "},   // character at its position
      {"abcdefghij", "@S4", "abcd"},
      {"abcdefghij", "@!S4", "ABCD"},
      {"abc", "@24!", "ABC"},
      {"(x) rest", "(!)", "(X)"},
      {"anything", "@X", "anything"},
      {"0711-12345", "@#S22", "0711-12345"},
  };
  for (const auto& c : cases) EXPECT_EQ(transform(c.text, c.pic), c.expected) << c.text << " " << c.pic;
}

TEST(TextPicture, DatesAndLogicals) {
  // An empty picture formats a date the same way @D does.
  const Date d = Date::from_ymd(2026, 1, 5).value();
  EXPECT_EQ(transform(d, "@D"), "05.01.26");
  EXPECT_EQ(transform(d, ""), "05.01.26");
  EXPECT_EQ(transform(Date(), "@D"), "  .  .  ");
  // Logicals print T or F by default, and Y or N with the "Y" picture.
  EXPECT_EQ(transform_logical(true, ""), "T");
  EXPECT_EQ(transform_logical(false, "L"), "F");
  EXPECT_EQ(transform_logical(true, "Y"), "Y");
  EXPECT_EQ(transform_logical(false, "Y"), "N");
}

TEST(TextPicture, InputPositionsAcceptAndStore) {
  const Picture plain = parse_picture("");
  const Picture up = parse_picture("@!");
  const Picture digits = parse_picture("@9S10");
  struct Case {
    char t;
    unsigned char c;
    const Picture* pic;
    bool accepts;
    unsigned char stored;
  };
  // template_accepts tells whether a typed byte fits the position. template_store gives the byte
  // to store, upper-cased for !, Y and L or under @!, even when the byte is refused. A '\0'
  // template position accepts any printable byte unless the picture is digits only.
  const Case cases[] = {
      {'9', '5', &plain, true, '5'},   {'9', 'a', &plain, false, 'a'},
      {'#', '-', &plain, true, '-'},   {'#', 'x', &plain, false, 'x'},
      {'A', 0x84, &plain, true, 0x84}, {'A', '1', &plain, false, '1'},
      {'N', '1', &plain, true, '1'},   {'N', '-', &plain, false, '-'},
      {'!', 0x84, &plain, true, 0x8E}, {'X', 0x84, &up, true, 0x8E},
      {'Y', 'n', &plain, true, 'N'},   {'Y', 'j', &plain, false, 'J'},
      {'L', 't', &plain, true, 'T'},   {'\0', 'q', &plain, true, 'q'},
      {'\0', 'q', &digits, false, 'q'}, {'\0', '7', &digits, true, '7'},
      {'X', 0x07, &plain, false, 0x07}, {'\0', 0x7F, &plain, false, 0x7F},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(template_accepts(c.t, c.c, *c.pic), c.accepts) << c.t << " " << int{c.c};
    EXPECT_EQ(template_store(c.t, c.c, *c.pic), c.stored) << c.t << " " << int{c.c};
  }
}

}  // namespace
}  // namespace pelora::text
