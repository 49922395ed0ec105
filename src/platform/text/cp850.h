#pragma once
// Code page 850: the character set of every table, screen and printout.
// Texts inside the program are byte strings in this code page; only the
// edges (terminal, PDF, e-mail) convert to and from UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace pelora::text {

// The Unicode code point of one code-page-850 byte.
char32_t cp850_to_unicode(unsigned char byte);

// The code-page-850 byte for a code point, or `fallback` when there is none.
unsigned char unicode_to_cp850(char32_t cp, unsigned char fallback = '?');

// Whole strings.
std::string cp850_to_utf8(std::string_view cp850);
std::string utf8_to_cp850(std::string_view utf8, unsigned char fallback = '?');

}  // namespace pelora::text
