/*
 * Builds the exception's what() text from the message and the quoted expression, while keeping the
 * kind, the bare message, the source and the position apart for callers.
 */
#include "platform/expr/error.h"

namespace pelora::expr {
namespace {

// An empty source adds nothing, so "zero divide" with source "A/B" reads: zero divide in
// expression "A/B".
std::string compose(std::string_view message, std::string_view source) {
  std::string s(message);
  if (!source.empty()) {
    s += " in expression \"";
    s += source;
    s += '"';
  }
  return s;
}

}  // namespace

ExprError::ExprError(Kind kind, std::string_view message, std::string_view source,
                     std::size_t position)
    : std::runtime_error(compose(message, source)),
      kind_(kind),
      message_(message),
      source_(source),
      position_(position) {}

}  // namespace pelora::expr
