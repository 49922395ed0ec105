#pragma once
// Expr: one compiled expression (an index key, a filter, a browse column, a
// printer code). The text is parsed once, every name is resolved against the
// Bindings into an accessor, constant parts are folded, and then the result is
// calculated as often as needed without parsing or looking up anything again.
//
// Syntax: text literals in "..", '..' or [..], numbers, .T. .F. .Y. .N.,
// names, alias->name, M->name, function calls, unary + - ! .NOT., binary
// + - * / % ^ **, comparisons = == != <> # < <= > >= and $, .AND. .OR.,
// parentheses and expression lists "a, b" (the value is the last one).
// "&name" and "&name." inside a text literal are replaced by the current value
// of that text variable (plain text, never evaluated again).
//
// Names: a bare name is a field of the current work area first, then a memory
// variable; M->name is a variable only; alias->name a field of another area.
//
// Comparison rules: "=" on texts ignores trailing blanks but otherwise needs
// the whole text, "==" compares exactly, "$" is case-sensitive and false for
// an empty left operand, texts order by their code-page-850 bytes, an empty
// date sorts before every date.
//
// An Expr is evaluated by one thread at a time (its nodes keep scratch
// buffers); it is cheap to evaluate and not copyable.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expr/error.h"
#include "platform/expr/functions.h"
#include "platform/expr/scope.h"
#include "platform/expr/value.h"

namespace pelora::expr {

// Everything a compile resolves names against. All pointers may be null.
// The scopes are only asked while compiling (the accessors they hand out
// belong to the Expr from then on); the function table and the clock are
// called during evaluation and must outlive the compiled expression.
struct Bindings {
  // The current work area: bare names are looked up here first; alias->name
  // is asked here too.
  const Scope* fields = nullptr;
  // Memory variables: bare names not found among the fields, and M->name.
  const Scope* variables = nullptr;
  // Functions beyond the built-in ones (the work-area functions).
  const Functions* functions = nullptr;
  // DATE(), TIME(), SECONDS(); calling them without a clock is an error.
  const TimeSource* clock = nullptr;
};

// Longest expression text accepted, and deepest nesting (parentheses, function
// calls, operators). Results longer than kMaxTextLength end with an error.
inline constexpr std::size_t kMaxSourceLength = 8192;
inline constexpr int kMaxDepth = 200;
inline constexpr std::size_t kMaxTextLength = 65535;

class Node;  // internal

class Expr {
 public:
  // Compiles `source`. Throws ExprError for every fault (syntax, unknown name
  // or function, type mismatch, limits).
  static Expr compile(std::string_view source, const Bindings& bindings);

  Expr(Expr&&) noexcept;
  Expr& operator=(Expr&&) noexcept;
  ~Expr();
  Expr(const Expr&) = delete;
  Expr& operator=(const Expr&) = delete;

  const std::string& source() const { return source_; }
  // The type of the (last) value, Type::Nil when it is only known at run time.
  Type type() const;

  // Evaluation (REQUIRES: not moved from). Each throws ExprError on a run-time fault; the typed ones also
  // when the value is of another type. A list gives its last value (the others
  // have no effects, so they are not calculated).
  Value eval() const;
  void eval(Value& out) const;  // reuses out's text buffer
  bool eval_logical() const;
  double eval_number() const;
  text::Date eval_date() const;
  // The bytes stay valid until this Expr is evaluated again or the record or
  // variables it reads change.
  std::string_view eval_text() const;

  // Every value of the list as the language prints it ("?"): texts as they
  // are, numbers as STR() without a width, dates as DTOC(), logicals ".T." or
  // ".F.", each separated by one blank. This is how printer codes are sent.
  std::string eval_print() const;

 private:
  Expr(std::string source, std::vector<std::unique_ptr<Node>> list);
  const Node& last() const { return *list_.back(); }
  [[noreturn]] void type_fault(Type wanted, Type found) const;

  std::string source_;
  std::vector<std::unique_ptr<Node>> list_;  // never empty
  mutable Value scratch_;                    // eval_text() of a run-time typed text
};

// Replaces every "&name" and "&name." in `text` by the value of the text
// variable `name` found in `variables` (the "." ends the name and is dropped).
// The result is plain text and is never evaluated. A name that is unknown or
// not a text is left as it stands, "&" and "." included.
std::string expand_macros(std::string_view text, const Scope& variables);

}  // namespace pelora::expr
