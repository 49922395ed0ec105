#pragma once
// Variables: the memory variables expressions and "&" macros can name.
//
// Most variables are references to typed storage owned elsewhere: the public
// globals (members of the station's globals struct, bound once by name through
// a member table) and the form variables `X_...` of a screen, bound for as long
// as a filter that names them is in force (a scoped Binding). The registry never
// writes through a reference; the owners change their values directly and a
// compiled expression reads the current value on every evaluation. Dynamic
// variables are held by the registry itself (set()/get()).
//
// A name bound again hides the earlier binding until the newer one ends, like a
// private variable of a called routine. An expression compiled while a binding
// was in force keeps reading that binding; once it ends, evaluating such an
// expression fails with ExprError (Kind::Runtime) instead of reading freed
// storage.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/expr/scope.h"
#include "platform/expr/value.h"

namespace pelora::expr {

// A computed variable: its type and how to read it.
struct VarGetter {
  Type type = Type::Nil;  // Nil: any type, decided per read
  std::function<void(Value&)> get;
};

// What a variable name refers to. A `const Value*` is a variable whose type
// may change; the others are typed storage.
using VarRef = std::variant<const std::string*, const double*, const int*, const text::Date*,
                            const bool*, const Value*, VarGetter>;

class Variables;
namespace detail {
struct VarSlot;  // one binding of one name; defined in variables.cpp
}

// RAII handle of one scoped binding; the binding ends when the handle is
// destroyed or reset. Movable, not copyable.
class Binding {
 public:
  Binding() = default;
  Binding(Binding&& other) noexcept;
  Binding& operator=(Binding&& other) noexcept;
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
  ~Binding() { reset(); }

  // Ends the binding now.
  void reset();
  bool active() const;

 private:
  friend class Variables;
  Binding(std::shared_ptr<Variables*> owner, std::shared_ptr<detail::VarSlot> slot);
  std::shared_ptr<Variables*> owner_;  // null inside once the registry is gone
  std::shared_ptr<detail::VarSlot> slot_;
};

class Variables final : public Scope {
 public:
  Variables();
  ~Variables() override;
  Variables(const Variables&) = delete;
  Variables& operator=(const Variables&) = delete;

  // Binds `name` for the life of the registry.
  // REQUIRES: `name` is a valid name (letter or "_", then letters, digits,
  // "_"; case is ignored); the referenced storage outlives the registry.
  // Throws std::invalid_argument for a bad name.
  void bind(std::string_view name, VarRef ref);

  // Binds `name` until the returned handle ends.
  // REQUIRES: as bind(); the storage outlives the handle. (A handle that
  // outlives the registry is harmless: it then does nothing.)
  [[nodiscard]] Binding bind_scoped(std::string_view name, VarRef ref);

  // Dynamic variables held by the registry. set() creates the variable or
  // replaces its value (any type). Throws std::invalid_argument for a bad name
  // or when the name is currently bound to a reference.
  void set(std::string_view name, Value v);
  // Removes a dynamic variable; false when there was none.
  bool release(std::string_view name);

  // The current value of any variable, or nullopt when the name is unknown.
  std::optional<Value> get(std::string_view name) const;
  bool contains(std::string_view name) const;

  // Scope: memory variables by name (qualified names are not variables).
  std::unique_ptr<Accessor> find(std::string_view name) const override;

 private:
  friend class Binding;
  using SlotPtr = std::shared_ptr<detail::VarSlot>;
  void unbind(const SlotPtr& slot);
  SlotPtr push(std::string_view name, VarRef ref);
  const SlotPtr* top(std::string_view name) const;

  // name (upper case) -> bindings, the newest last
  std::map<std::string, std::vector<SlotPtr>, std::less<>> names_;
  // Lets Binding handles notice that the registry has gone.
  std::shared_ptr<Variables*> self_;
};

// A name table for a struct of typed members, so a globals struct can bind all
// its members at once:
//   static constexpr MemberName<Globals> kNames[] = {{"P_JAHR", &Globals::P_JAHR}, ...};
//   bind_members(vars, globals, kNames);
template <class S>
struct MemberName {
  using Ptr = std::variant<std::string S::*, double S::*, int S::*, text::Date S::*, bool S::*>;
  std::string_view name;
  Ptr member;
};

// REQUIRES: `s` outlives `vars`.
template <class S, class Table>
void bind_members(Variables& vars, const S& s, const Table& table) {
  for (const MemberName<S>& entry : table) {
    std::visit([&](auto ptr) { vars.bind(entry.name, VarRef(&(s.*ptr))); }, entry.member);
  }
}

}  // namespace pelora::expr
