/*
 * Supplies the default accessor and scope behaviour and a chain that asks several scopes in turn.
 * Accessor::value picks the typed reader from the static type. The base scope answers every
 * qualified lookup with nullptr. ScopeChain tries each non-null scope in the order given and
 * returns the first accessor found.
 */
#include "platform/expr/scope.h"

namespace pelora::expr {

void Accessor::value(Value& out) const {
  switch (type()) {
    case Type::Text: out.set_text(text()); return;
    case Type::Number: out.set_number(number()); return;
    case Type::Date: out.set_date(date()); return;
    case Type::Logical: out.set_logical(logical()); return;
    case Type::Nil: break;
  }
  // Reached for Type::Nil, so a run-time-typed accessor that does not override value() yields nil.
  out.set_nil();
}

std::unique_ptr<Accessor> Scope::find_qualified(std::string_view, std::string_view) const {
  return nullptr;
}

ScopeChain::ScopeChain(std::initializer_list<const Scope*> scopes) : scopes_(scopes) {}

std::unique_ptr<Accessor> ScopeChain::find(std::string_view name) const {
  for (const Scope* s : scopes_) {
    if (s == nullptr) continue;
    if (auto a = s->find(name)) return a;
  }
  return nullptr;
}

// Uses the same first-match order as find(), so an earlier scope that knows the alias hides later
// ones.
std::unique_ptr<Accessor> ScopeChain::find_qualified(std::string_view alias,
                                                     std::string_view name) const {
  for (const Scope* s : scopes_) {
    if (s == nullptr) continue;
    if (auto a = s->find_qualified(alias, name)) return a;
  }
  return nullptr;
}

}  // namespace pelora::expr
