#pragma once
// ExprError: every failure of the evaluator, at compile time (syntax, unknown
// name or function, type mismatch between known types, limits) and at run time
// (type mismatch of values only known then, zero divide, a variable that went
// away). The message names the problem and quotes the expression text.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelora::expr {

class ExprError : public std::runtime_error {
 public:
  enum class Kind {
    Syntax,           // the text is not an expression
    UnknownName,      // no field or variable of that name
    UnknownFunction,  // no function of that name
    Type,             // operand or argument of the wrong type
    Argument,         // wrong number of arguments, or a value out of range
    Limit,            // text too long, nesting too deep, result too large
    Runtime,          // zero divide, a variable no longer defined
  };

  // `position` is the byte offset in `source` where the problem was found
  // (npos when it has no place, e.g. at run time).
  ExprError(Kind kind, std::string_view message, std::string_view source,
            std::size_t position = npos);

  Kind kind() const { return kind_; }
  // The message without the quoted expression.
  const std::string& message() const { return message_; }
  const std::string& source() const { return source_; }
  std::size_t position() const { return position_; }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  Kind kind_;
  std::string message_;
  std::string source_;
  std::size_t position_;
};

}  // namespace pelora::expr
