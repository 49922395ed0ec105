#pragma once
// Finds "&name" and "&name." in a text. Internal to the evaluator.

#include <string>
#include <string_view>

#include "platform/expr/names.h"

namespace pelora::expr::detail {

// Calls on_text(run) for the plain runs of `s` and on_macro(upper_name,
// as_written) for each macro, in order. An "&" not followed by a name start
// is plain text.
template <class OnText, class OnMacro>
void scan_macros(std::string_view s, OnText on_text, OnMacro on_macro) {
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '&' || i + 1 >= s.size() || !is_name_start(s[i + 1])) {
      ++i;
      continue;
    }
    if (i > run) on_text(s.substr(run, i - run));
    std::size_t j = i + 1;
    while (j < s.size() && is_name_char(s[j])) ++j;
    std::string name = upper_name(s.substr(i + 1, j - i - 1));
    if (j < s.size() && s[j] == '.') ++j;  // "&name." : the dot ends the name
    on_macro(name, s.substr(i, j - i));
    i = run = j;
  }
  if (run < s.size()) on_text(s.substr(run));
}

}  // namespace pelora::expr::detail
