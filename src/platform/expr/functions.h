#pragma once
// Functions: a table of functions expressions may call beyond the built-in
// ones (the string, number and date functions of the language). The table
// store registers its work-area functions here (DELETED, RECNO, RECCOUNT,
// LASTREC, EOF, BOF, FOUND); a station keeps one table and passes it to every
// compile. Registered functions are never folded into constants: they are
// called on every evaluation.
//
// Function names are case-insensitive and, as the language allows, may be
// shortened to their first four or more characters when that is unambiguous.

#include <cstddef>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expr/value.h"

namespace pelora::expr {

struct Function {
  // The type of every result; Type::Nil when it is only known at run time.
  Type result = Type::Nil;
  // Parameter types; Type::Nil accepts any type. Arguments of a known wrong
  // type are rejected when the expression is compiled, values only known at
  // run time are checked before the call.
  std::vector<Type> params;
  // How many leading parameters must be given (the rest are optional and are
  // simply not passed).
  std::size_t required = 0;
  // Computes the result from the arguments. Must not have side effects; may
  // throw ExprError. `out` is reused between calls (assign, don't append).
  std::function<void(std::span<const Value> args, Value& out)> call;
};

class Functions {
 public:
  Functions() = default;
  Functions(const Functions&) = delete;
  Functions& operator=(const Functions&) = delete;

  // Registers (or replaces) a function. A registered function takes
  // precedence over a built-in one of the same name.
  // REQUIRES: `name` is a valid name; f.call is set; f.required <= f.params.size().
  // Throws std::invalid_argument otherwise.
  void add(std::string_view name, Function f);

  // Shorthands for functions without arguments.
  void add_logical(std::string_view name, std::function<bool()> f);
  void add_number(std::string_view name, std::function<double()> f);

  // REQUIRES: `upper_name` is upper case. Exact names only.
  const Function* find(std::string_view upper_name) const;

  // Every registered name, for resolving abbreviations.
  std::vector<std::string_view> names() const;

 private:
  std::map<std::string, Function, std::less<>> functions_;
};

}  // namespace pelora::expr
