#pragma once
// Name rules shared by the variable registry, the function table and the
// lexer: names are letters, digits and "_", not starting with a digit, and are
// compared in upper case.

#include <string>
#include <string_view>

namespace pelora::expr::detail {

inline bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

inline bool valid_name(std::string_view s) {
  if (s.empty() || !is_name_start(s[0])) return false;
  for (char c : s)
    if (!is_name_char(c)) return false;
  return true;
}

// ASCII upper case: names never hold other letters.
inline std::string upper_name(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

}  // namespace pelora::expr::detail
