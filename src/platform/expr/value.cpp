/*
 * Names types for messages, compares values exactly and renders them for debugging and test
 * output. All three switch on the type tag. Only the field matching the tag is read, so the stale
 * contents the setters leave in the other fields never affect a comparison or a rendering.
 */
#include "platform/expr/value.h"

#include <ostream>

#include "platform/text/number.h"

namespace pelora::expr {

std::string_view type_name(Type t) {
  switch (t) {
    case Type::Text: return "text";
    case Type::Number: return "number";
    case Type::Date: return "date";
    case Type::Logical: return "logical";
    case Type::Nil: break;
  }
  return "nil";
}

bool operator==(const Value& a, const Value& b) {
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case Type::Text: return a.text_ == b.text_;
    case Type::Number: return a.number_ == b.number_;
    case Type::Date: return a.date_ == b.date_;
    case Type::Logical: return a.logical_ == b.logical_;
    case Type::Nil: break;
  }
  // Two nils are equal.
  return true;
}

std::string debug_string(const Value& v) {
  switch (v.type()) {
    case Type::Text: return "C:" + v.text();
    // Six decimals are passed to str_trimmed.
    case Type::Number: return "N:" + text::str_trimmed(v.number(), 6);
    // The empty date shows as "(empty)" rather than its dtos form.
    case Type::Date: return "D:" + (v.date().empty() ? std::string("(empty)") : text::to_dtos(v.date()));
    case Type::Logical: return v.logical() ? "L:.T." : "L:.F.";
    case Type::Nil: break;
  }
  return "U";
}

void PrintTo(const Value& v, std::ostream* os) { *os << debug_string(v); }

}  // namespace pelora::expr
