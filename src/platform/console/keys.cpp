/*
 * Converts between key codes and key names. Both directions search kKeyNames first, then fall back
 * to rules for printable characters, Ctrl+letter, Alt+letter and Alt+digit. Matching names ignores
 * case.
 */
#include "platform/console/keys.h"

#include <cctype>

#include "platform/text/cp850.h"

namespace pelora::console::key {
namespace {

bool iequals_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool istarts(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequals_key(s.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string key_name(int code) {
  // A listed code gets its first entry, so 8 reads "BackSpace", not "Ctrl+H".
  for (const auto& k : kKeyNames)
    if (k.code == code) return std::string(k.name);
  // Printable bytes become their code page 850 glyph, so 65 gives "A".
  if (code > kSpace && code <= 255 && code != kCtrlBackSpace) {
    std::string out;
    text::append_utf8(out, text::cp850_glyph(static_cast<unsigned char>(code)));
    return out;
  }
  // Codes 1..26 that the table does not name read as Ctrl+letter, so 21 gives "Ctrl+U".
  if (code >= 1 && code <= 26) return std::string("Ctrl+") + static_cast<char>('A' + code - 1);
  // Alt codes follow no formula, so each letter and digit is tried in turn.
  for (char c = 'A'; c <= 'Z'; ++c)
    if (alt(c) == code) return std::string("Alt+") + c;
  for (char c = '0'; c <= '9'; ++c)
    if (alt_digit(c) == code) return std::string("Alt+") + c;
  return "Key(" + std::to_string(code) + ")";
}

std::optional<int> key_from_name(std::string_view name) {
  for (const auto& k : kKeyNames)
    if (iequals_key(k.name, name)) return k.code;
  // This accepts exactly "Ctrl+" and one letter, so "ctrl+u" gives 21.
  if (name.size() == 6 && istarts(name, "Ctrl+") && std::isalpha(static_cast<unsigned char>(name[5])))
    return ctrl(name[5]);
  if (name.size() == 5 && istarts(name, "Alt+")) {
    const char c = name[4];
    if (std::isalpha(static_cast<unsigned char>(c))) return alt(c);
    if (std::isdigit(static_cast<unsigned char>(c))) return alt_digit(c);
  }
  return std::nullopt;
}

}  // namespace pelora::console::key
