#pragma once
// Screen texts in the three languages of the program. Each message is kept
// in one place with its German, Dutch and Turkish wording side by side; the
// station's P_LANG picks one. A missing translation falls back to German.

#include <string_view>

namespace pelora::core {

struct Text3 {
  std::string_view de;
  std::string_view nl = {};
  std::string_view tr = {};
};

// The wording for language `lang` ("DE", "NL", "TR").
constexpr std::string_view in_language(std::string_view lang, const Text3& t) {
  if (lang == "NL" && !t.nl.empty()) return t.nl;
  if (lang == "TR" && !t.tr.empty()) return t.tr;
  return t.de;
}

}  // namespace pelora::core
