#pragma once
// Code page 850: the character set of every table, screen and printout.
// Texts inside the program are byte strings in this code page; only the
// edges (terminal, PDF, e-mail) convert to and from UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace pelora::text {

// The Unicode code point of one code-page-850 byte. Bytes below 0x80 are
// ASCII (control characters stay control characters).
char32_t cp850_to_unicode(unsigned char byte);

// The code point a screen shows for one byte: like cp850_to_unicode, but the
// control bytes 0x01-0x1F and 0x7F show their classic glyphs (arrows, ☺, ♦ ...)
// and 0x00 shows a blank.
char32_t cp850_glyph(unsigned char byte);

// The code-page-850 byte for a code point, or `fallback` when there is none.
// Letters the code page lacks but users type (Turkish ş, ğ, İ ...) map to
// their base letter, so names stay readable.
unsigned char unicode_to_cp850(char32_t cp, unsigned char fallback = '?');

// Whole strings. Malformed UTF-8 sequences become `fallback`, one per bad byte.
std::string cp850_to_utf8(std::string_view cp850);
std::string utf8_to_cp850(std::string_view utf8, unsigned char fallback = '?');

// Appends the UTF-8 encoding of one code point.
void append_utf8(std::string& out, char32_t cp);

}  // namespace pelora::text
