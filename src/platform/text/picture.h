#pragma once
// Pictures: the format strings of displays and input fields ("@!", "@D",
// "999,999.99", "!!##-####", "@!S31" ...). A picture is a function part
// (after "@", up to the first blank) and a template; Picture holds both
// parsed, transform() formats values with it for display and print, and the
// input widgets use the same Picture to decide what a key may put where.

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/date.h"

namespace pelora::text {

struct Picture {
  // Function part.
  bool upper = false;         // "@!": letters upper case
  bool date = false;          // "@D": date in "dd.mm.yy"
  bool blank_zero = false;    // "@Z": zero shows as blanks
  bool left_justify = false;  // "@B": numbers left-justified
  bool debit = false;         // "@X": negatives without sign and with " DB"
  bool credit = false;        // "@C": positives with " CR"
  bool raw_literals = false;  // "@R": template literals are shown, not stored
  bool clear_on_key = false;  // "@K": first key clears the field (input only)
  bool digits_only = false;   // "@9": digits only (input only)
  // "@S<n>" (also "@<n>!" as some forms write it): the field shows n columns
  // and scrolls a longer value. 0 = no window.
  int scroll_width = 0;

  // Template part: "9 # ! X A N L Y" take a character each, "." is the
  // decimal point and "," the thousands separator of numbers ("*" and "$" are
  // digit positions that show their own sign in place of leading blanks),
  // everything else is a literal.
  std::string templ;

  // Template positions that take a character.
  static bool is_template_char(char c);
  // Digit positions of a number template ("9 # * $").
  static bool is_digit_position(char c) { return c == '9' || c == '#' || c == '*' || c == '$'; }
  // Number template: digit positions before and after the point.
  int integer_digits() const;
  int decimal_digits() const;
  bool has_template() const { return !templ.empty(); }
};

// Splits and reads a picture. Unknown function letters ("@#", "@A", "@E" ...)
// are ignored. A run of 9s glued to the function part ("@B999999") is read as
// the template.
Picture parse_picture(std::string_view picture);

// The number template STR(n, width, decimals) lays a number out in: "999999"
// or "9999.99" (the point counts in the width). A width <= 0 means 10.
std::string number_template(int width, int decimals);

// Whether template character `t` accepts byte `c` as typed, and the byte it
// stores (upper-cased for "!", "L", "Y", and for any position under "@!").
// `t` == '\0' is a position of a field without template (any character, or
// digits under "@9"). Control characters are never accepted.
bool template_accepts(char t, unsigned char c, const Picture& pic);
unsigned char template_store(char t, unsigned char c, const Picture& pic);

// Display forms (the language's TRANSFORM) of the four value types.
// Numbers without a template use `width` and `decimals` as STR() does.
std::string transform(std::string_view text, std::string_view picture);
std::string transform(std::string_view text, const Picture& picture);
std::string transform(double number, std::string_view picture, int width = 10, int decimals = 0);
std::string transform(double number, const Picture& picture, int width = 10, int decimals = 0);
std::string transform(Date date, std::string_view picture);
std::string transform(Date date, const Picture& picture);
std::string transform_logical(bool value, std::string_view picture);
std::string transform_logical(bool value, const Picture& picture);

}  // namespace pelora::text
