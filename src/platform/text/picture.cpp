/*
 * Parses a picture into function flags and a template, formats texts, numbers, dates and logicals
 * with it, and answers per keystroke what a template position accepts and stores. The string_view
 * overloads only parse and delegate. Numbers whose template has digit positions are laid out digit
 * by digit from round_decimal's result; others go through str().
 */
#include "platform/text/picture.h"

#include <algorithm>
#include <cmath>

#include "platform/text/decimal.h"
#include "platform/text/number.h"
#include "platform/text/strings.h"

namespace pelora::text {
namespace {

// "@B" moves the leading blanks behind the text.
std::string left_justified(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos || first == 0) return s;
  return s.substr(first) + std::string(first, ' ');
}

std::string with_window(std::string s, const Picture& pic) {
  // Only shortens: a value longer than scroll_width is cut, a shorter one is not padded.
  if (pic.scroll_width > 0 && s.size() > static_cast<std::size_t>(pic.scroll_width))
    s.resize(static_cast<std::size_t>(pic.scroll_width));
  return s;
}

std::string number_by_template(double x, const Picture& pic) {
  const std::string& t = pic.templ;
  const auto point = t.find('.');
  const int decimals = pic.decimal_digits();
  const int int_positions = pic.integer_digits();

  const detail::Decimal d = detail::round_decimal(x, decimals);
  const bool zero = d.int_digits == "0" && d.frac_digits.find_first_not_of('0') == std::string::npos;
  // Under @Z a value that rounds to zero at the template's decimals shows as one blank per
  // template character, literals included.
  if (pic.blank_zero && zero) return std::string(t.size(), ' ');

  const bool sign = d.negative && !pic.debit;
  // A lone zero before the point is shown only when there is room for it.
  std::string ds = d.int_digits == "0" ? "" : d.int_digits;
  const int needed = static_cast<int>(ds.size()) + (sign ? 1 : 0);
  // When the digits do not fit, every digit position and separator becomes a star, but the point
  // and literals stay: 123.4 in "99.99" gives "**.**".
  if (needed > int_positions) {
    std::string out = t;
    for (std::size_t i = 0; i < out.size(); ++i)
      if (Picture::is_digit_position(out[i]) || out[i] == ',') out[i] = '*';
    return out;
  }
  // 0.5 in "99.99" gets its zero, " 0.50"; -0.5 in "9.99" has room only for the sign and shows
  // "-.50".
  if (ds.empty() && needed < int_positions) ds = "0";
  int digits_left = static_cast<int>(ds.size());
  if (sign) ds.insert(ds.begin(), '-');

  std::string out = t;
  const std::size_t int_end = point == std::string::npos ? t.size() : point;
  std::size_t next = ds.size();  // ds is consumed from the right
  // Walks the integer part right to left, taking ds from its end: -1234.5 in "999,999.99" gives "
  // -1,234.50", and -123 in "9,999" puts the sign where the separator stands, " -123".
  for (std::size_t i = int_end; i-- > 0;) {
    const char c = t[i];
    if (Picture::is_digit_position(c)) {
      if (next > 0) {
        const char ch = ds[--next];
        if (ch != '-') --digits_left;
        out[i] = ch;
      } else {
        // Unused leading positions turn blank, except "*" and "$", which show themselves: 5 in
        // "$$$9.99" gives "$$$5.00".
        out[i] = c == '*' ? '*' : (c == '$' ? '$' : ' ');
      }
    } else if (c == ',') {
      // A separator shows between digits only; a pending sign may take its place.
      if (digits_left > 0)
        out[i] = ',';
      else if (next > 0)
        out[i] = ds[--next];
      else
        out[i] = ' ';
    }
  }
  std::size_t f = 0;
  // Fraction positions take round_decimal's digits left to right, which number exactly
  // decimal_digits(); literals after the point stay as written.
  for (std::size_t i = int_end + 1; i < t.size(); ++i)
    if (Picture::is_digit_position(t[i])) out[i] = f < d.frac_digits.size() ? d.frac_digits[f++] : '0';
  return out;
}

}  // namespace

bool Picture::is_template_char(char c) {
  switch (c) {
    case '9': case '#': case '!': case 'X': case 'A': case 'N': case 'L': case 'Y':
    case '*': case '$':
      return true;
    default:
      return false;
  }
}

int Picture::integer_digits() const {
  int n = 0;
  for (char c : templ) {
    if (c == '.') break;
    if (Picture::is_digit_position(c)) ++n;
  }
  return n;
}

int Picture::decimal_digits() const {
  const auto point = templ.find('.');
  if (point == std::string::npos) return 0;
  int n = 0;
  for (std::size_t i = point + 1; i < templ.size(); ++i)
    if (Picture::is_digit_position(templ[i])) ++n;
  return n;
}

std::string number_template(int width, int decimals) {
  if (width <= 0) width = 10;
  if (decimals <= 0) return std::string(static_cast<std::size_t>(width), '9');
  // The integer part keeps at least one digit, so the template can exceed width: width 3 with 2
  // decimals gives "9.99".
  const int int_digits = std::max(1, width - decimals - 1);
  return std::string(static_cast<std::size_t>(int_digits), '9') + "." +
         std::string(static_cast<std::size_t>(decimals), '9');
}

Picture parse_picture(std::string_view picture) {
  Picture pic;
  if (picture.empty() || picture[0] != '@') {
    pic.templ = std::string(picture);
    return pic;
  }
  // "@!S31 XX" gives functions "!S31" and template "XX"; without a blank there is no template, and
  // without "@" the whole text is the template.
  const auto blank = picture.find(' ');
  const std::string_view functions =
      picture.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
  if (blank != std::string_view::npos) pic.templ = std::string(picture.substr(blank + 1));

  auto read_number = [&](std::size_t& i) {
    int n = 0;
    // Stops taking digits once n reaches 10000, which bounds the value; any digits left over are
    // read by the main loop.
    while (i < functions.size() && is_digit(static_cast<unsigned char>(functions[i])) && n < 10000)
      n = n * 10 + (functions[i++] - '0');
    return n;
  };
  for (std::size_t i = 0; i < functions.size();) {
    const char c = static_cast<char>(to_upper(static_cast<unsigned char>(functions[i])));
    if (c == 'S') {
      ++i;
      pic.scroll_width = read_number(i);
      continue;
    }
    if (is_digit(static_cast<unsigned char>(c))) {
      std::size_t j = i;
      while (j < functions.size() && functions[j] == '9') ++j;
      // Two or more 9s that reach the end or a non-digit are a template glued on, so "@B999999"
      // gets template "999999"; a single trailing 9 is @9, and "@95" reads as scroll width 95.
      const bool run_of_nines = j - i >= 2 && (j == functions.size() || !is_digit(static_cast<unsigned char>(functions[j])));
      if (run_of_nines) {
        pic.templ = std::string(functions.substr(i)) + pic.templ;
        break;
      }
      if (c == '9' && (i + 1 == functions.size() || !is_digit(static_cast<unsigned char>(functions[i + 1])))) {
        pic.digits_only = true;
        ++i;
        continue;
      }
      pic.scroll_width = read_number(i);
      continue;
    }
    switch (c) {
      case '!': pic.upper = true; break;
      case 'D': pic.date = true; break;
      case 'Z': pic.blank_zero = true; break;
      case 'B': pic.left_justify = true; break;
      case 'X': pic.debit = true; break;
      case 'C': pic.credit = true; break;
      case 'R': pic.raw_literals = true; break;
      case 'K': pic.clear_on_key = true; break;
      default: break;  // "#", "A", "E", "(" ...: no display effect here
    }
    ++i;
  }
  return pic;
}

bool template_accepts(char t, unsigned char c, const Picture& pic) {
  // Control bytes are refused before the template is consulted, so even "X" and a field without a
  // template reject them.
  if (c < 0x20 || c == 0x7F) return false;
  switch (t) {
    case '\0': return !pic.digits_only || is_digit(c);
    case '9': return is_digit(c);
    case '#': return is_digit(c) || c == ' ' || c == '+' || c == '-' || c == '.';
    case 'A': return is_alpha(c);
    case 'N': return is_alpha(c) || is_digit(c);
    case 'L': {
      const unsigned char u = to_upper(c);
      return u == 'T' || u == 'F' || u == 'Y' || u == 'N' || u == 'J';
    }
    case 'Y': {
      const unsigned char u = to_upper(c);
      return u == 'Y' || u == 'N';
    }
    default: return true;  // "X", "!" and anything else
  }
}

unsigned char template_store(char t, unsigned char c, const Picture& pic) {
  if (pic.upper || t == '!' || t == 'L' || t == 'Y') return to_upper(c);
  return c;
}

std::string transform(std::string_view text, std::string_view picture) {
  return transform(text, parse_picture(picture));
}

std::string transform(std::string_view text, const Picture& pic) {
  if (!pic.has_template()) return with_window(pic.upper ? upper(text) : std::string(text), pic);
  std::string out;
  out.reserve(pic.templ.size());
  std::size_t v = 0;
  for (char t : pic.templ) {
    if (Picture::is_template_char(t)) {
      const auto c = v < text.size() ? static_cast<unsigned char>(text[v]) : static_cast<unsigned char>(' ');
      ++v;
      out += static_cast<char>(template_store(t, c, pic));
    } else {
      // A literal takes the place of the value's character at that position,
      // unless "@R" says the value holds no literals.
      out += t;
      // Without @R the value holds the literals itself: "AB-CD" under "!!-!!" and "ABCD" under "@R
      // !!-!!" both give "AB-CD".
      if (!pic.raw_literals) ++v;
    }
  }
  return with_window(std::move(out), pic);
}

std::string transform(double number, std::string_view picture, int width, int decimals) {
  return transform(number, parse_picture(picture), width, decimals);
}

std::string transform(double number, const Picture& pic, int width, int decimals) {
  std::string out;
  // A template with no digit positions, such as "@!" or "XX", leaves numbers to str() with width
  // and decimals.
  if (pic.integer_digits() + pic.decimal_digits() > 0) {
    out = number_by_template(number, pic);
  } else {
    out = str(number, width, decimals);
    // Blanking under @Z judges zero at the decimals str() used; under @X the minus is cut out and
    // a blank is put in front so the width stays, except when the field shows asterisks.
    if (pic.blank_zero && std::isfinite(number) && round_half_away(number, decimals) == 0)
      out = std::string(out.size(), ' ');
    else if (pic.debit && out.find('-') != std::string::npos && out.find('*') == std::string::npos)
      out = std::string(1, ' ') + out.substr(0, out.find('-')) + out.substr(out.find('-') + 1);
  }
  // A value that rounds to zero at the shown decimals, such as -0.004 at 2, counts as not
  // negative, and a starred field never gets " DB".
  const bool negative = std::isfinite(number) && out.find('*') == std::string::npos &&
                        round_half_away(number, pic.has_template() ? pic.decimal_digits() : decimals) < 0;
  // Justifying comes first, so " DB" and " CR" follow the moved blanks.
  if (pic.left_justify) out = left_justified(out);
  if (pic.debit && negative) out += " DB";
  if (pic.credit && !negative && !(pic.blank_zero && out.find_first_not_of(' ') == std::string::npos) &&
      std::isfinite(number) && number > 0)
    out += " CR";
  return out;
}

std::string transform(Date date, std::string_view picture) {
  return transform(date, parse_picture(picture));
}

// Every date goes through to_dtoc; of the picture, only the scroll window applies.
std::string transform(Date date, const Picture& pic) { return with_window(to_dtoc(date), pic); }

std::string transform_logical(bool value, const Picture& pic) {
  if (pic.templ.find('Y') != std::string::npos) return value ? "Y" : "N";
  return value ? "T" : "F";
}

std::string transform_logical(bool value, std::string_view picture) {
  return transform_logical(value, parse_picture(picture));
}

}  // namespace pelora::text
