/*
 * Checks values bound for control and header lines and breaks up "@@" in document text.
 * mail_address_problem trims first and then runs header_value_problem, so an address must pass
 * every rule a plain value does before its own address rules apply.
 */
#include "platform/print/header_values.h"

#include <algorithm>

#include "platform/text/strings.h"

namespace pelora::print {

std::string header_value_problem(std::string_view value) {
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r' || c == '\n') return "line break in the value";
    if (c < 0x20 || c == 0x7F) return "control character in the value";
  }
  if (value.find("@@") != std::string_view::npos) return "\"@@\" in the value";
  if (!value.empty() && value.back() == '@') return "value ends with \"@\"";
  return {};
}

std::string mail_address_problem(std::string_view address) {
  const std::string_view a = text::alltrim(address);
  if (a.empty()) return "no e-mail address";
  if (std::string p = header_value_problem(a); !p.empty()) return p;
  if (a.find_first_of(" <>,;\"") != std::string_view::npos) {
    return "blank or one of < > , ; \" in the e-mail address";
  }
  if (a.front() == '-') return "e-mail address starts with \"-\"";
  const std::size_t at = a.find('@');
  // find() gives the first "@"; the count is what makes "a@b@c" fail even though an "@" was found.
  if (at == std::string_view::npos || std::count(a.begin(), a.end(), '@') != 1) {
    return "e-mail address needs exactly one \"@\"";
  }
  if (at == 0 || at + 1 == a.size()) return "e-mail address incomplete";
  return {};
}

std::string neutralise_control_marks(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    out.push_back(body[i]);
    // A blank follows every "@" that has another "@" after it, so "@@@" becomes "@ @ @" and no two
    // "@" stay adjacent.
    if (body[i] == '@' && i + 1 < body.size() && body[i + 1] == '@') out.push_back(' ');
  }
  return out;
}

}  // namespace pelora::print
