#pragma once
// Case, padding and trimming of code-page-850 texts, with the semantics of
// the language the screens and index keys were written in: one byte is one
// character, blanks are the only white space trimmed, and padding cuts a
// longer text to the width.

#include <cstddef>
#include <string>
#include <string_view>

namespace pelora::text {

// Case of one byte. Letters are ASCII plus the accented letters of code page
// 850 that have both cases (ä/Ä, ö/Ö, ü/Ü, é/É, ç/Ç, ...); ß, ÿ and the dotless
// ı have no upper-case partner in the code page and stay as they are.
// The one rule used by upper(), the "!" picture and every index key.
unsigned char to_upper(unsigned char c);
unsigned char to_lower(unsigned char c);
bool is_alpha(unsigned char c);  // a letter of the code page (ß included)
bool is_digit(unsigned char c);  // '0'-'9'
bool is_upper(unsigned char c);
bool is_lower(unsigned char c);

std::string upper(std::string_view s);
std::string lower(std::string_view s);

// Trailing / leading / both blanks removed (only ' ', as the language does).
std::string_view rtrim(std::string_view s);
std::string_view ltrim(std::string_view s);
std::string_view alltrim(std::string_view s);

// Padded with `fill` to exactly `width` characters; a longer text is cut to
// its first `width` characters. padl pads on the left, padc on both sides
// (the odd blank goes to the right). A negative width gives "".
std::string padr(std::string_view s, int width, char fill = ' ');
std::string padl(std::string_view s, int width, char fill = ' ');
std::string padc(std::string_view s, int width, char fill = ' ');

// `s` repeated `count` times; "" for count <= 0.
std::string replicate(std::string_view s, int count);
// `count` blanks; "" for count <= 0.
std::string space(int count);

// True when the text holds nothing but blanks (the language's EMPTY() for a
// text). Tabs, CR and LF count as blank as well.
bool is_blank(std::string_view s);
// True when the text is one or more of the digits "0"-"9" and nothing else.
bool is_digits(std::string_view s);

}  // namespace pelora::text
