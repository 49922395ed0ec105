/*
 * Runs compiled expressions: compile hands the text to the compiler and keeps the returned node
 * list with its source, and each evaluation asks the last node for its value, or every node when
 * printing. A typed evaluator calls the node's typed accessor when the type is known at compile
 * time; otherwise it evaluates into a Value and checks the type at run time. Faults thrown by
 * nodes without the expression text are rethrown with it through with_source.
 */
#include "platform/expr/expr.h"

#include "platform/expr/builtins.h"
#include "platform/expr/compiler.h"
#include "platform/expr/macro_scan.h"
#include "platform/expr/nodes.h"

namespace pelora::expr {

namespace {

// Run-time faults are raised deep in the tree without the source; the Expr
// adds it on the way out.
template <class F>
decltype(auto) with_source(const std::string& source, F&& f) {
  try {
    return f();
  } catch (const ExprError& e) {
    // Compile faults already quote the text and pass through unchanged; for the others, kind,
    // message and position are carried over and only the source is added.
    if (!e.source().empty()) throw;
    throw ExprError(e.kind(), e.message(), source, e.position());
  }
}

}  // namespace

Expr Expr::compile(std::string_view source, const Bindings& bindings) {
  return Expr(std::string(source), detail::compile_list(source, bindings));
}

Expr::Expr(std::string source, std::vector<std::unique_ptr<Node>> list)
    : source_(std::move(source)), list_(std::move(list)) {}

Expr::Expr(Expr&&) noexcept = default;
Expr& Expr::operator=(Expr&&) noexcept = default;
Expr::~Expr() = default;

Type Expr::type() const { return last().type(); }

void Expr::type_fault(Type wanted, Type found) const {
  throw ExprError(ExprError::Kind::Type,
                  std::string(type_name(wanted)) + " expected, " + std::string(type_name(found)) +
                      " found",
                  source_);
}

Value Expr::eval() const {
  Value v;
  eval(v);
  return v;
}

void Expr::eval(Value& out) const {
  with_source(source_, [&] {
    // Earlier list members have no effects to wait for: only the last counts.
    last().value(out);
  });
}

bool Expr::eval_logical() const {
  // With a static Logical type no Value is built and no check is needed; other types, Nil
  // included, take the full evaluation checked below.
  if (last().type() == Type::Logical) return with_source(source_, [&] { return last().logical(); });
  Value v = eval();
  if (!v.is_logical()) type_fault(Type::Logical, v.type());
  return v.logical();
}

double Expr::eval_number() const {
  if (last().type() == Type::Number) return with_source(source_, [&] { return last().number(); });
  Value v = eval();
  if (!v.is_number()) type_fault(Type::Number, v.type());
  return v.number();
}

text::Date Expr::eval_date() const {
  if (last().type() == Type::Date) return with_source(source_, [&] { return last().date(); });
  Value v = eval();
  if (!v.is_date()) type_fault(Type::Date, v.type());
  return v.date();
}

std::string_view Expr::eval_text() const {
  if (last().type() == Type::Text) return with_source(source_, [&] { return last().text(); });
  // The member scratch_ is used instead of a local Value so that the returned view still points at
  // live bytes after this returns.
  eval(scratch_);
  if (!scratch_.is_text()) type_fault(Type::Text, scratch_.type());
  return scratch_.text();
}

std::string Expr::eval_print() const {
  std::string out;
  with_source(source_, [&] {
    Value v;
    // Unlike eval, every member of the list is calculated here, all into one reused Value.
    for (std::size_t i = 0; i < list_.size(); ++i) {
      if (i > 0) out += ' ';
      list_[i]->value(v);
      detail::print_value(v, list_[i]->format, out);
    }
  });
  return out;
}

std::string expand_macros(std::string_view text, const Scope& variables) {
  std::string out;
  Value scratch;
  detail::scan_macros(
      text, [&](std::string_view run) { out.append(run); },
      [&](const std::string& name, std::string_view as_written) {
        // One scratch Value serves every macro in the text; an unknown name or a value that is not
        // text keeps its spelling, so "&X." stays "&X.".
        auto a = variables.find(name);
        if (a) {
          a->value(scratch);
          if (scratch.is_text()) {
            out.append(scratch.text());
            return;
          }
        }
        out.append(as_written);
      });
  return out;
}

}  // namespace pelora::expr
