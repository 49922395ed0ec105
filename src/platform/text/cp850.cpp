#include "platform/text/cp850.h"

namespace pelora::text {
// Placeholder until the table lands.
char32_t cp850_to_unicode(unsigned char byte) { return byte; }
unsigned char unicode_to_cp850(char32_t cp, unsigned char fallback) {
  return cp < 0x80 ? static_cast<unsigned char>(cp) : fallback;
}
std::string cp850_to_utf8(std::string_view s) { return std::string(s); }
std::string utf8_to_cp850(std::string_view s, unsigned char) { return std::string(s); }
}  // namespace pelora::text
