/*
 * Keeps each variable name as a stack of shared slots, the newest last, and answers lookups with
 * an accessor for the top slot. An accessor holds a shared reference to its slot and tests the
 * slot's alive flag on every read. Ending a binding through Binding::reset, unbind or the
 * registry's destructor therefore turns later reads into ExprError rather than a read of released
 * storage. Pointer references get a RefAccessor of the pointee type, and getters get a
 * GetterAccessor that checks the delivered type. Dynamic variables keep their Value owned in the
 * slot and are reached through a const Value* like any other reference.
 */
#include "platform/expr/variables.h"

#include <stdexcept>

#include "platform/expr/error.h"
#include "platform/expr/names.h"

namespace pelora::expr {

namespace detail {

// One binding of one name, shared by the registry's stack, any Binding handle and every accessor
// made from it, so it outlives whichever of them ends first.
struct VarSlot {
  std::string name;
  VarRef ref;
  std::unique_ptr<Value> owned;  // set for dynamic variables held by the registry
  // Cleared when the binding ends; accessors test it before each read.
  bool alive = true;
};

}  // namespace detail

namespace {

using detail::VarSlot;

// The empty third argument is the empty source the Accessor contract asks for, so the Expr being
// evaluated supplies its own text.
[[noreturn]] void gone(const VarSlot& slot) {
  throw ExprError(ExprError::Kind::Runtime, "variable " + slot.name + " is no longer defined", "");
}

// Raised when a getter declared with one type delivers another, e.g. declared Number but setting a
// text gives "variable X should be a number but is a text".
[[noreturn]] void getter_type_fault(const VarSlot& slot, Type wanted, Type got) {
  throw ExprError(ExprError::Kind::Type,
                  "variable " + slot.name + " should be a " + std::string(type_name(wanted)) +
                      " but is a " + std::string(type_name(got)),
                  "");
}

// Accessors keep the slot alive, so a binding that ended is noticed instead of
// reading storage that may be gone.
template <class T>
class RefAccessor final : public Accessor {
 public:
  RefAccessor(std::shared_ptr<const VarSlot> slot, const T* p) : slot_(std::move(slot)), p_(p) {}

  // int and double both read as Number; a Value reference reports Nil, so callers use value() or
  // value_ref() instead of the typed readers.
  Type type() const override {
    if constexpr (std::is_same_v<T, std::string>) return Type::Text;
    if constexpr (std::is_same_v<T, double> || std::is_same_v<T, int>) return Type::Number;
    if constexpr (std::is_same_v<T, text::Date>) return Type::Date;
    if constexpr (std::is_same_v<T, bool>) return Type::Logical;
    if constexpr (std::is_same_v<T, Value>) return Type::Nil;
  }
  std::string_view text() const override {
    // For any other T the reader falls back to the default; only the reader matching type() is
    // ever called.
    if constexpr (std::is_same_v<T, std::string>) return *get();
    return {};
  }
  double number() const override {
    if constexpr (std::is_same_v<T, double> || std::is_same_v<T, int>)
      return static_cast<double>(*get());
    return 0;
  }
  text::Date date() const override {
    if constexpr (std::is_same_v<T, text::Date>) return *get();
    return {};
  }
  bool logical() const override {
    if constexpr (std::is_same_v<T, bool>) return *get();
    return false;
  }
  void value(Value& out) const override {
    if constexpr (std::is_same_v<T, Value>) {
      out = *get();
    } else {
      Accessor::value(out);
    }
  }
  // For a Value reference this returns the registry's own Value without a copy, valid until the
  // variable is assigned again.
  const Value& value_ref(Value& scratch) const override {
    if constexpr (std::is_same_v<T, Value>) {
      return *get();
    } else {
      return Accessor::value_ref(scratch);
    }
  }
  NumberFormat number_format() const override {
    // An int variable reports unknown width and zero decimals, so STR() shows it without a
    // fraction.
    if constexpr (std::is_same_v<T, int>) return {-1, 0};
    return {};
  }

 private:
  const T* get() const {
    // The alive test precedes every dereference; p_ may point into storage already released.
    if (!slot_->alive) gone(*slot_);
    return p_;
  }
  std::shared_ptr<const VarSlot> slot_;
  const T* p_;
};

class GetterAccessor final : public Accessor {
 public:
  GetterAccessor(std::shared_ptr<const VarSlot> slot, const VarGetter* g)
      : slot_(std::move(slot)), g_(g) {}

  Type type() const override { return g_->type; }
  // Each typed reader fills scratch_ and checks the getter's result type. The returned text stays
  // valid until the next read through this accessor, which meets the text() contract.
  std::string_view text() const override { return read(Type::Text).text(); }
  double number() const override { return read(Type::Number).number(); }
  text::Date date() const override { return read(Type::Date).date(); }
  bool logical() const override { return read(Type::Logical).logical(); }
  // A getter typed Nil is read only through here, and it may deliver a different type on each
  // call.
  void value(Value& out) const override {
    if (!slot_->alive) gone(*slot_);
    g_->get(out);
  }

 private:
  const Value& read(Type wanted) const {
    value(scratch_);
    if (scratch_.type() != wanted) getter_type_fault(*slot_, wanted, scratch_.type());
    return scratch_;
  }
  std::shared_ptr<const VarSlot> slot_;
  const VarGetter* g_;
  // Mutable so the const readers can reuse it; its text buffer is kept, so repeated reads stop
  // allocating once it has grown.
  mutable Value scratch_;
};

// std::visit picks the accessor from the alternative held. A VarGetter is pointed at in place
// inside the slot, which the accessor keeps alive. A pointer becomes RefAccessor of its pointee,
// e.g. const int* gives RefAccessor<int>.
std::unique_ptr<Accessor> make_accessor(const std::shared_ptr<VarSlot>& slot) {
  return std::visit(
      [&](const auto& ref) -> std::unique_ptr<Accessor> {
        using R = std::decay_t<decltype(ref)>;
        if constexpr (std::is_same_v<R, VarGetter>) {
          return std::make_unique<GetterAccessor>(slot, &ref);
        } else {
          using T = std::remove_const_t<std::remove_pointer_t<R>>;
          return std::make_unique<RefAccessor<T>>(slot, ref);
        }
      },
      slot->ref);
}

// Validates the name, then upper-cases it, so "p_jahr" and "P_JAHR" become the same key.
std::string checked_name(std::string_view name) {
  if (!detail::valid_name(name))
    throw std::invalid_argument("not a variable name: \"" + std::string(name) + "\"");
  return detail::upper_name(name);
}

// Null means a getter with no function or a null pointer of any alternative.
bool ref_is_null(const VarRef& ref) {
  return std::visit(
      [](const auto& r) {
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, VarGetter>) {
          return !r.get;
        } else {
          return r == nullptr;
        }
      },
      ref);
}

}  // namespace

// ---- Binding ----

Binding::Binding(std::shared_ptr<Variables*> owner, std::shared_ptr<detail::VarSlot> slot)
    : owner_(std::move(owner)), slot_(std::move(slot)) {}

// Moving leaves the source holding nothing, so its destructor unbinds nothing.
Binding::Binding(Binding&& other) noexcept
    : owner_(std::move(other.owner_)), slot_(std::move(other.slot_)) {}

Binding& Binding::operator=(Binding&& other) noexcept {
  if (this != &other) {
    // Ends this handle's own binding before taking over the other's; the self-check stops a
    // self-move from ending the binding it would keep.
    reset();
    owner_ = std::move(other.owner_);
    slot_ = std::move(other.slot_);
  }
  return *this;
}

void Binding::reset() {
  // The registry is told only while it still exists; ~Variables sets *owner_ to null.
  if (slot_ && owner_ && *owner_ != nullptr) (*owner_)->unbind(slot_);
  // The flag is cleared even when the registry is gone, so accessors still stop reading.
  if (slot_) slot_->alive = false;
  slot_.reset();
  owner_.reset();
}

bool Binding::active() const { return slot_ && slot_->alive; }

// ---- Variables ----

Variables::Variables() : self_(std::make_shared<Variables*>(this)) {}

// Nulls the shared pointer first, so handles that outlive the registry skip unbind and accessors
// that outlive it throw.
Variables::~Variables() {
  *self_ = nullptr;
  for (auto& [name, stack] : names_)
    for (auto& slot : stack) slot->alive = false;
}

// Binding a name again adds a slot on top rather than replacing, hiding the earlier binding until
// this one ends.
Variables::SlotPtr Variables::push(std::string_view name, VarRef ref) {
  std::string upper = checked_name(name);
  if (ref_is_null(ref))
    throw std::invalid_argument("variable " + upper + " bound to nothing");
  auto slot = std::make_shared<VarSlot>();
  slot->name = upper;
  slot->ref = std::move(ref);
  names_[upper].push_back(slot);
  return slot;
}

void Variables::bind(std::string_view name, VarRef ref) { push(name, std::move(ref)); }

Binding Variables::bind_scoped(std::string_view name, VarRef ref) {
  return Binding(self_, push(name, std::move(ref)));
}

void Variables::unbind(const SlotPtr& slot) {
  slot->alive = false;
  auto it = names_.find(slot->name);
  if (it == names_.end()) return;
  auto& stack = it->second;
  // Erases the slot wherever it sits in the stack, so bindings may end in any order. An emptied
  // stack is dropped, so top() and contains() report the name as unknown.
  std::erase(stack, slot);
  if (stack.empty()) names_.erase(it);
}

const Variables::SlotPtr* Variables::top(std::string_view name) const {
  auto it = names_.find(detail::upper_name(name));
  if (it == names_.end() || it->second.empty()) return nullptr;
  return &it->second.back();
}

void Variables::set(std::string_view name, Value v) {
  std::string upper = checked_name(name);
  // Only a registry-owned top binding is overwritten. It is replaced in place, so accessors
  // compiled against it see the new value and type.
  if (const SlotPtr* t = top(upper)) {
    if (!(*t)->owned)
      throw std::invalid_argument("variable " + upper + " is bound to storage of its owner");
    *(*t)->owned = std::move(v);
    return;
  }
  // The Value is allocated first so its address can go into the slot's reference; the slot then
  // takes ownership.
  auto owned = std::make_unique<Value>(std::move(v));
  const Value* p = owned.get();
  SlotPtr slot = push(upper, VarRef(p));
  slot->owned = std::move(owned);
}

bool Variables::release(std::string_view name) {
  const SlotPtr* t = top(name);
  // Only an owned top binding is released; a reference binding on top gives false even if an owned
  // one lies beneath it.
  if (t == nullptr || !(*t)->owned) return false;
  SlotPtr slot = *t;  // unbind() erases the vector entry `t` points at
  unbind(slot);
  return true;
}

std::optional<Value> Variables::get(std::string_view name) const {
  // Copies the current value through a fresh accessor; a name with no binding gives nullopt.
  auto a = find(detail::upper_name(name));
  if (!a) return std::nullopt;
  Value v;
  a->value(v);
  return v;
}

bool Variables::contains(std::string_view name) const { return top(name) != nullptr; }

std::unique_ptr<Accessor> Variables::find(std::string_view name) const {
  const SlotPtr* t = top(name);
  if (t == nullptr) return nullptr;
  return make_accessor(*t);
}

}  // namespace pelora::expr
