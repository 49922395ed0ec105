#pragma once
// The built-in function library: the language's pure string, number and date
// functions (IIF/IF is compiled by the compiler itself, lazily). Internal.

#include <span>
#include <string>
#include <string_view>

#include "platform/expr/nodes.h"

namespace pelora::expr::detail {

struct Builtin {
  std::string_view name;
  // One letter per parameter: C N D L, or X for any type.
  std::string_view params;
  int required;
  // The result type, or Type::Nil when `shape` decides it.
  Type result;
  BuiltinBody body;
  // Refines the result type and the number format from the argument nodes;
  // returns a message when the arguments cannot be used. May be null.
  std::string (*shape)(std::span<const NodePtr> args, Type& result, NumberFormat& format) = nullptr;
  // Reads the clock (DATE, TIME, SECONDS): never folded, needs a TimeSource.
  bool reads_clock = false;
};

// SUBSTR(), LEFT() and RIGHT() of a text: the part of `s` they give.
std::string_view substr_of(std::string_view s, double from, bool has_count, double count);
std::string_view left_of(std::string_view s, double count);
std::string_view right_of(std::string_view s, double count);

// REQUIRES: `upper_name` is upper case. Exact names only.
const Builtin* find_builtin(std::string_view upper_name);
std::span<const Builtin> builtins();

// The decimals a number shows with when nothing else is said: the format's,
// else none for whole values and 2 (the language's default) otherwise.
int shown_decimals(NumberFormat f, double value);
// STR()'s default width for a number of that format shown with `decimals`.
int shown_width(NumberFormat f, int decimals);
// The language's "?" form of a value: numbers as STR(), dates as DTOC().
void print_value(const Value& v, NumberFormat f, std::string& out);

}  // namespace pelora::expr::detail
