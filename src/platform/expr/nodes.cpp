/*
 * Evaluates compiled expression trees: the typed readers of every node class, the rules on plain
 * values in apply_binary, and the comparison and arithmetic helpers they share. Each constructor
 * derives depth and constant from its children, so a parent learns both once its children exist.
 * Typed nodes call their children's typed readers. Nodes of run-time type (Type::Nil) answer
 * through value() or value_ref() and fall back on apply_binary, and Expect turns such a value back
 * into a typed answer. Text results live in mutable per-node buffers, so a returned view holds
 * only until that node is evaluated again. Every fault is thrown as an ExprError with an empty
 * source.
 */
#include "platform/expr/nodes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/expr/builtins.h"
#include "platform/expr/error.h"
#include "platform/text/date.h"

namespace pelora::expr {

namespace {

// Thrown when a node is asked for a type it does not have or a switch finds an operator it does
// not handle, which means the compiler built an inconsistent tree rather than that the user's
// input was wrong.
[[noreturn]] void internal_fault(std::string_view what) {
  throw ExprError(ExprError::Kind::Runtime, std::string("internal fault: ") + std::string(what), "");
}

// One more than the deepest child: children of depth 3 and 1 give 4, and an empty list gives 1,
// the depth of a leaf.
int max_depth(std::initializer_list<const Node*> nodes) {
  int d = 0;
  for (const Node* n : nodes) d = std::max(d, n->depth);
  return d + 1;
}

// The same rule for argument lists; a call with no arguments gets depth 1.
int max_depth(const std::vector<NodePtr>& nodes) {
  int d = 0;
  for (const auto& n : nodes) d = std::max(d, n->depth);
  return d + 1;
}

// Day numbers past 31.12.9999 (or before the calendar starts) are no dates.
constexpr std::int32_t kLastDayNumber = 5373484;
// 1.1.0001, the first date a date field can hold.
constexpr std::int32_t kFirstStoredDayNumber = 1721426;

}  // namespace

Node::~Node() = default;

// Each subclass overrides only the readers of its own type, so reaching one of these defaults
// means the wrong reader was called.
bool Node::logical() const { internal_fault("not a logical node"); }
double Node::number() const { internal_fault("not a number node"); }
text::Date Node::date() const { internal_fault("not a date node"); }
std::string_view Node::text() const { internal_fault("not a text node"); }

// Dispatches on the static type; a node of type Nil must override value(), otherwise it ends in an
// internal fault.
void Node::value(Value& out) const {
  switch (type_) {
    case Type::Text: out.set_text(text()); return;
    case Type::Number: out.set_number(number()); return;
    case Type::Date: out.set_date(date()); return;
    case Type::Logical: out.set_logical(logical()); return;
    case Type::Nil: break;
  }
  internal_fault("node without a value");
}

namespace detail {

// "<>" is shown for every spelling of not-equal, since the operator no longer knows how it was
// written; used in type-mismatch messages.
std::string_view op_spelling(Op op) {
  switch (op) {
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Mul: return "*";
    case Op::Div: return "/";
    case Op::Mod: return "%";
    case Op::Pow: return "^";
    case Op::Eq: return "=";
    case Op::ExactEq: return "==";
    case Op::Ne: return "<>";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    case Op::Contains: return "$";
    case Op::And: return ".AND.";
    case Op::Or: return ".OR.";
  }
  return "?";
}

// Example: Date - Date gives Number, Date - Number gives Date, but Number - Date and Date + Date
// give Nil. Comparisons need two equal, known types.
Type binary_result(Op op, Type a, Type b) {
  using enum Type;
  switch (op) {
    case Op::Add:
      if (a == Text && b == Text) return Text;
      if (a == Number && b == Number) return Number;
      if ((a == Date && b == Number) || (a == Number && b == Date)) return Date;
      return Nil;
    case Op::Sub:
      if (a == Text && b == Text) return Text;
      if (a == Number && b == Number) return Number;
      if (a == Date && b == Number) return Date;
      if (a == Date && b == Date) return Number;
      return Nil;
    case Op::Mul:
    case Op::Div:
    case Op::Mod:
    case Op::Pow: return a == Number && b == Number ? Number : Nil;
    case Op::Eq:
    case Op::ExactEq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: return a == b && a != Nil ? Logical : Nil;
    case Op::Contains: return a == Text && b == Text ? Logical : Nil;
    case Op::And:
    case Op::Or: return a == Logical && b == Logical ? Logical : Nil;
  }
  return Nil;
}

int compare_text(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // The length check keeps memcmp from being called with the data pointer of an empty view.
  if (n > 0) {
    int c = std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  // The rest of the longer text against the blanks the shorter is padded with.
  const std::string_view& longer = a.size() > n ? a : b;
  // +1 when `a` is the longer text, so a byte above blank in its tail makes `a` the greater.
  // Example: "AB" against "AB\t" gives -sign = 1, because the padded blank sorts above the tab.
  const int sign = a.size() > n ? 1 : -1;
  for (std::size_t i = n; i < longer.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(longer[i]);
    if (x != ' ') return x < ' ' ? -sign : sign;
  }
  return 0;
}

// The tolerance is relative, scale * 1e-12 with a scale of at least 1. So 0.1 + 0.2 equals 0.3,
// and 1e6 equals 1e6 + 1e-7 (tolerance 1e-6). A NaN operand is never equal, never less, and so
// comes out as 1.
int compare_number(double a, double b) {
  if (a == b) return 0;
  const double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
  if (std::fabs(a - b) <= scale * 1e-12) return 0;
  return a < b ? -1 : 1;
}

bool text_contains(std::string_view needle, std::string_view hay) {
  // An empty needle is rejected before find(), which would otherwise report a match at position 0.
  return !needle.empty() && hay.find(needle) != std::string_view::npos;
}

void check_text_length(std::size_t n) {
  // Called before appending, so no buffer grows past kMaxTextLength.
  if (n > kMaxTextLength)
    throw ExprError(ExprError::Kind::Limit,
                    "text result longer than " + std::to_string(kMaxTextLength) + " characters",
                    "");
}

void runtime_error(std::string_view message) {
  throw ExprError(ExprError::Kind::Runtime, message, "");
}

void type_error(std::string_view message) { throw ExprError(ExprError::Kind::Type, message, ""); }

namespace {

// Maps a three-way result onto the operator. ExactEq behaves like Eq here, because exact text
// equality is handled before this is reached.
bool test(Op op, int c) {
  switch (op) {
    case Op::Eq:
    case Op::ExactEq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Le: return c <= 0;
    case Op::Gt: return c > 0;
    case Op::Ge: return c >= 0;
    default: break;
  }
  internal_fault("not a comparison");
}

// Div and Mod check for a zero divisor first. Every other case returns the double arithmetic as it
// comes.
double arith(Op op, double a, double b) {
  switch (op) {
    case Op::Add: return a + b;
    case Op::Sub: return a - b;
    case Op::Mul: return a * b;
    case Op::Div:
      if (b == 0) runtime_error("zero divide");
      return a / b;
    case Op::Mod:
      if (b == 0) runtime_error("zero divide");
      return std::fmod(a, b);
    case Op::Pow: return std::pow(a, b);
    default: break;
  }
  internal_fault("not an arithmetic operator");
}

text::Date shift(text::Date d, double days) {
  if (d.empty()) return d;
  if (!std::isfinite(days) || std::fabs(days) > kLastDayNumber) runtime_error("date out of range");
  const std::int64_t n = static_cast<std::int64_t>(d.day_number()) + static_cast<std::int64_t>(days);
  if (n < 1 || n > kLastDayNumber) runtime_error("date out of range");
  return text::Date::from_day_number(static_cast<std::int32_t>(n));
}

// Example: "AB  " - "CD" gives "ABCD  ". The result is always a.size() + b.size() long, which is
// the length that is checked.
void text_minus(std::string_view a, std::string_view b, std::string& out) {
  std::size_t keep = a.size();
  while (keep > 0 && a[keep - 1] == ' ') --keep;
  check_text_length(a.size() + b.size());
  out.assign(a.data(), keep);
  out.append(b.data(), b.size());
  out.append(a.size() - keep, ' ');
}

int compare_dates(text::Date a, text::Date b) { return a < b ? -1 : (a == b ? 0 : 1); }

// = == != < <= > >= on two texts.
bool test_texts(Op op, std::string_view a, std::string_view b) {
  // ExactEq compares bytes exactly, so trailing blanks count: "AB" == "AB " is false while "AB" =
  // "AB " is true.
  return op == Op::ExactEq ? a == b : test(op, compare_text(a, b));
}

// The operands keep their source order in the message, with the operator's spelling between them.
[[noreturn]] void mismatch(Op op, Type a, Type b) {
  type_error("type mismatch: " + std::string(type_name(a)) + " " + std::string(op_spelling(op)) + " " +
             std::string(type_name(b)));
}

// The caller has already made both operands the same type through binary_result. For logicals,
// false sorts before true.
int compare_values(const Value& a, const Value& b) {
  switch (a.type()) {
    case Type::Text: return compare_text(a.text(), b.text());
    case Type::Number: return compare_number(a.number(), b.number());
    case Type::Date: return compare_dates(a.date(), b.date());
    case Type::Logical: return static_cast<int>(a.logical()) - static_cast<int>(b.logical());
    case Type::Nil: break;
  }
  return 0;
}

}  // namespace

void apply_binary(Op op, const Value& a, const Value& b, Value& out) {
  // The type check comes first, so every branch below may read both operands with their typed
  // accessors.
  if (binary_result(op, a.type(), b.type()) == Type::Nil) mismatch(op, a.type(), b.type());
  switch (op) {
    case Op::Add:
    case Op::Sub:
      if (a.is_text()) {
        if (op == Op::Add) {
          check_text_length(a.text().size() + b.text().size());
          // `out` may be the same Value as `a` or `b`. When it is `b`, writing into its buffer
          // would destroy `b` before it is read, so a fresh concatenation is built instead.
          if (&out == &b) {
            out.set_text(a.text() + b.text());
          } else {
            std::string& buf = out.text_buffer();
            // When `out` is `a`, its buffer already holds the left text and only `b` is appended.
            if (&out != &a) buf.assign(a.text());
            buf.append(b.text());
          }
        } else {
          // A temporary is used because `out` may alias either operand while text_minus reads
          // both.
          std::string tmp;
          text_minus(a.text(), b.text(), tmp);
          out.set_text(tmp);
        }
      } else if (a.is_date() && b.is_date()) {
        out.set_number(static_cast<double>(a.date().day_number()) - b.date().day_number());
      } else if (a.is_date()) {
        out.set_date(shift(a.date(), op == Op::Add ? b.number() : -b.number()));
      } else if (b.is_date()) {
        // Only Add reaches here, since binary_result rejects Number - Date.
        out.set_date(shift(b.date(), a.number()));
      } else {
        out.set_number(arith(op, a.number(), b.number()));
      }
      return;
    case Op::Mul:
    case Op::Div:
    case Op::Mod:
    case Op::Pow: out.set_number(arith(op, a.number(), b.number())); return;
    // Texts compare byte for byte. Other types fall through to the same test as Eq.
    case Op::ExactEq:
      if (a.is_text()) {
        out.set_logical(a.text() == b.text());
        return;
      }
      [[fallthrough]];
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: out.set_logical(test(op, compare_values(a, b))); return;
    case Op::Contains: out.set_logical(text_contains(a.text(), b.text())); return;
    case Op::And: out.set_logical(a.logical() && b.logical()); return;
    case Op::Or: out.set_logical(a.logical() || b.logical()); return;
  }
}

// ---- nodes ----

Literal::Literal(Value v, NumberFormat f) : Node(v.type()), v_(std::move(v)) {
  format = f;
  // Marked constant so the compiler may fold any parent whose other operands are also literals.
  constant = true;
}

// The number format comes from the field or variable. constant stays false, since the value can
// change between evaluations.
Read::Read(std::unique_ptr<Accessor> a) : Node(a->type()), a_(std::move(a)) {
  format = a_->number_format();
}

// Takes the wanted type as its static type, one level above the child.
Expect::Expect(NodePtr child, Type want) : Node(want), child_(std::move(child)) {
  format = child_->format;
  depth = child_->depth + 1;
  constant = child_->constant;
}

const Value& Expect::fetch() const {
  // value_ref avoids a copy when the child holds its own Value. A wrong type is found only here,
  // at run time.
  const Value& v = child_->value_ref(v_);
  if (v.type() != type_)
    type_error("type mismatch: " + std::string(type_name(type_)) + " expected, " +
               std::string(type_name(v.type())) + " found");
  return v;
}

NaryNode::NaryNode(Type t, std::vector<NodePtr> parts) : Node(t), parts_(std::move(parts)) {
  depth = max_depth(parts_);
  // all_of makes an empty list constant.
  constant = std::all_of(parts_.begin(), parts_.end(), [](const NodePtr& p) { return p->constant; });
}

void NaryNode::append(NodePtr part) {
  // Keeps depth and constant as they would be had all parts been given to the constructor.
  depth = std::max(depth, part->depth + 1);
  constant = constant && part->constant;
  parts_.push_back(std::move(part));
}

std::string_view Concat::text() const {
  // The buffer is cleared on every evaluation, so views returned earlier become invalid.
  buf_.clear();
  for (const NodePtr& p : parts_) {
    std::string_view s = p->text();
    check_text_length(buf_.size() + s.size());
    buf_.append(s.data(), s.size());
  }
  return buf_;
}

TextMinus::TextMinus(NodePtr l, NodePtr r) : Node(Type::Text), l_(std::move(l)), r_(std::move(r)) {
  depth = max_depth({l_.get(), r_.get()});
  constant = l_->constant && r_->constant;
}

std::string_view TextMinus::text() const {
  text_minus(l_->text(), r_->text(), buf_);
  return buf_;
}

NumberBinary::NumberBinary(Op op, NodePtr l, NodePtr r)
    : Node(Type::Number), op_(op), l_(std::move(l)), r_(std::move(r)) {
  depth = max_depth({l_.get(), r_.get()});
  constant = l_->constant && r_->constant;
}

double NumberBinary::number() const { return arith(op_, l_->number(), r_->number()); }

Negate::Negate(NodePtr child) : Node(Type::Number), child_(std::move(child)) {
  // Keeps the child's number format, so -x prints like x.
  format = child_->format;
  depth = child_->depth + 1;
  constant = child_->constant;
}

DateShift::DateShift(NodePtr date, NodePtr days, int sign)
    : Node(Type::Date), date_(std::move(date)), days_(std::move(days)), sign_(sign) {
  depth = max_depth({date_.get(), days_.get()});
  constant = date_->constant && days_->constant;
}

// The sign is applied before shift truncates, so date - 1.5 and date + 1.5 move by the same one
// day.
text::Date DateShift::date() const { return shift(date_->date(), sign_ * days_->number()); }

DateDiff::DateDiff(NodePtr l, NodePtr r) : Node(Type::Number), l_(std::move(l)), r_(std::move(r)) {
  // Width -1, as Iif uses when its branches disagree, and no decimals, since a difference of day
  // numbers is whole.
  format = {-1, 0};
  depth = max_depth({l_.get(), r_.get()});
  constant = l_->constant && r_->constant;
}

double DateDiff::number() const {
  return static_cast<double>(l_->date().day_number()) - r_->date().day_number();
}

template <Type T>
Compare<T>::Compare(Op op, NodePtr l, NodePtr r)
    : Node(Type::Logical), op_(op), l_(std::move(l)), r_(std::move(r)) {
  depth = max_depth({l_.get(), r_.get()});
  constant = l_->constant && r_->constant;
}

template <Type T>
bool Compare<T>::logical() const {
  if constexpr (T == Type::Text) {
    // The left view is taken in its own statement so the left operand is read before the right;
    // inside a single call the order of argument evaluation is unspecified.
    const std::string_view a = l_->text();
    return test_texts(op_, a, r_->text());
  } else if constexpr (T == Type::Number) {
    return test(op_, compare_number(l_->number(), r_->number()));
  } else if constexpr (T == Type::Date) {
    const text::Date a = l_->date();
    return test(op_, compare_dates(a, r_->date()));
  } else {
    return test(op_, static_cast<int>(l_->logical()) - static_cast<int>(r_->logical()));
  }
}

template class Compare<Type::Text>;
template class Compare<Type::Number>;
template class Compare<Type::Date>;
template class Compare<Type::Logical>;

namespace {
// Eight bytes as a number that orders as the bytes do.
std::uint64_t byte_order(const char* p) {
  // Reads the eight bytes big-endian, so comparing two such numbers gives the same order as memcmp
  // on the bytes: "1xxxxxxx" is below "2xxxxxxx" whatever follows.
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  // __builtin_bswap64 is a GCC and Clang builtin.
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}
}  // namespace

int StoredDateOrder::compare(const char* stored, text::Date d) const {
  const std::int32_t n = d.day_number();
  // Only dates from the first storable day to the last have an eight-byte form to compare against.
  if (n >= kFirstStoredDayNumber && n <= kLastDayNumber) {
    // day_ starts at 0, below kFirstStoredDayNumber, so the first in-range call always fills the
    // cache. Later calls with the same date reuse key_.
    if (n != day_) {
      text::write_dtos(d, bytes_);
      key_ = byte_order(bytes_.data());
      day_ = n;
    }
    const std::uint64_t k = byte_order(stored);
    // The same bytes are that date; lower ones an earlier date or none (the
    // empty date, earlier still); only higher ones need to be a date.
    if (k == key_) return 0;
    if (k < key_) return -1;
    // Higher bytes that are no date count as the empty date and sort before `d`.
    return text::is_dtos_date({stored, 8}) ? 1 : -1;
  }
  // For `d` outside the storable range: an empty `d` equals stored non-date bytes and sorts below
  // a real date. Otherwise non-date bytes sort below `d`, and a real stored date is above a `d`
  // before the first storable day and below one past the last.
  const bool real = text::is_dtos_date({stored, 8});
  if (d.empty()) return real ? 1 : 0;
  if (!real) return -1;
  return n < kFirstStoredDayNumber ? 1 : -1;
}

DateCompare::DateCompare(Op op, NodePtr l, NodePtr r)
    : Node(Type::Logical), op_(op), l_(std::move(l)), r_(std::move(r)), left_stored_(l_->stores_dates()) {
  depth = max_depth({l_.get(), r_.get()});
  constant = l_->constant && r_->constant;
}

bool DateCompare::logical() const {
  // Left before right, as every comparison reads its operands.
  if (left_stored_) {
    // stored_date() may return null, and then the comparison falls back to plain dates.
    if (const char* s = l_->stored_date()) return test(op_, order_.compare(s, r_->date()));
    const text::Date a = l_->date();
    return test(op_, compare_dates(a, r_->date()));
  }
  const text::Date a = l_->date();
  // order_ compares the stored right side with `a`; negating gives `a` against the right side.
  if (const char* s = r_->stored_date()) return test(op_, -order_.compare(s, a));
  return test(op_, compare_dates(a, r_->date()));
}

MixedCompare::MixedCompare(Op op, NodePtr l, NodePtr r)
    : Node(Type::Nil), op_(op), l_(std::move(l)), r_(std::move(r)) {
  // When the right operand is the one of run-time type, the typed operand is on the left; by the
  // precondition exactly one of them is Nil.
  typed_left_ = r_->type() == Type::Nil;
  const Node& typed = typed_left_ ? *l_ : *r_;
  known_ = typed.type();
  stored_ = known_ == Type::Date && typed.stores_dates();
  depth = max_depth({l_.get(), r_.get()});
  constant = l_->constant && r_->constant;
}

void MixedCompare::value(Value& out) const {
  const Node& typed = typed_left_ ? *l_ : *r_;
  const Node& other = typed_left_ ? *r_ : *l_;
  // Copies the typed operand's answer into mutable members before the other side runs. text_ is a
  // view, valid until the typed node is evaluated again.
  auto read_typed = [&] {
    switch (known_) {
      case Type::Text: text_ = typed.text(); break;
      case Type::Number: number_ = typed.number(); break;
      case Type::Date:
        stored_bytes_ = stored_ ? typed.stored_date() : nullptr;
        if (stored_bytes_ == nullptr) date_ = typed.date();
        break;
      case Type::Logical: logical_ = typed.logical(); break;
      case Type::Nil: break;
    }
  };
  // Left before right, as DynamicBinary reads them.
  if (typed_left_) read_typed();
  const Value& v = other.value_ref(scratch_);
  if (!typed_left_) read_typed();
  // Values of two types: no comparison takes them, as the rules on plain
  // values say.
  if (v.type() != known_) {
    if (typed_left_) mismatch(op_, known_, v.type());
    mismatch(op_, v.type(), known_);
  }
  out.set_logical(compare_typed(v));
}

bool MixedCompare::compare_typed(const Value& other) const {
  int c = 0;
  switch (known_) {
    case Type::Text:
      // For $ the left operand is always the needle, whichever side is typed.
      if (op_ == Op::Contains)
        return typed_left_ ? text_contains(text_, other.text()) : text_contains(other.text(), text_);
      return typed_left_ ? test_texts(op_, text_, other.text()) : test_texts(op_, other.text(), text_);
    case Type::Number: c = compare_number(number_, other.number()); break;
    case Type::Date:
      c = stored_bytes_ ? order_.compare(stored_bytes_, other.date()) : compare_dates(date_, other.date());
      break;
    case Type::Logical: c = static_cast<int>(logical_) - static_cast<int>(other.logical()); break;
    case Type::Nil: break;
  }
  // c was computed as typed against other, so it is negated when the typed operand is on the
  // right.
  return test(op_, typed_left_ ? c : -c);
}

Contains::Contains(NodePtr l, NodePtr r) : Node(Type::Logical), l_(std::move(l)), r_(std::move(r)) {
  depth = max_depth({l_.get(), r_.get()});
  constant = l_->constant && r_->constant;
}

Not::Not(NodePtr child) : Node(Type::Logical), child_(std::move(child)) {
  depth = child_->depth + 1;
  constant = child_->constant;
}

// Stops at the first part that decides the result: the first false for .AND., the first true for
// .OR. An empty list gives true for .AND. and false for .OR.
bool Logic::logical() const {
  for (const NodePtr& p : parts_) {
    if (p->logical() != is_and_) return !is_and_;
  }
  return is_and_;
}

DynamicBinary::DynamicBinary(Op op, NodePtr l, NodePtr r)
    : Node(Type::Nil), op_(op), l_(std::move(l)), r_(std::move(r)) {
  depth = max_depth({l_.get(), r_.get()});
  constant = l_->constant && r_->constant;
}

void DynamicBinary::value(Value& out) const {
  // Separate scratch values a_ and b_, and separate statements: the left is read first, and the
  // right cannot overwrite the left's value.
  const Value& a = l_->value_ref(a_);
  const Value& b = r_->value_ref(b_);
  apply_binary(op_, a, b, out);
}

DynamicNegate::DynamicNegate(NodePtr child) : Node(Type::Nil), child_(std::move(child)) {
  depth = child_->depth + 1;
  constant = child_->constant;
}

void DynamicNegate::value(Value& out) const {
  // Evaluates straight into `out`, then negates it in place.
  child_->value(out);
  if (!out.is_number())
    type_error("type mismatch: - " + std::string(type_name(out.type())));
  out.set_number(-out.number());
}

Iif::Iif(NodePtr cond, NodePtr a, NodePtr b)
    : Node(a->type() == b->type() ? a->type() : Type::Nil),
      cond_(std::move(cond)),
      a_(std::move(a)),
      b_(std::move(b)) {
  // Example: branch widths 10 and 8 give -1; decimals 2 and 0 give 2. constant needs all three
  // children, even though only one branch is ever evaluated.
  format.width = a_->format.width == b_->format.width ? a_->format.width : -1;
  format.decimals = std::max(a_->format.decimals, b_->format.decimals);
  depth = max_depth({cond_.get(), a_.get(), b_.get()});
  constant = cond_->constant && a_->constant && b_->constant;
}

Call::Call(std::string name, Type result, std::vector<NodePtr> args, BuiltinBody builtin,
           const Function* registered, const TimeSource* clock)
    : Node(result),
      name_(std::move(name)),
      args_(std::move(args)),
      builtin_(builtin),
      registered_(registered),
      clock_(clock),
      values_(args_.size()) {
  // Argument formats are captured once, for the built-in bodies. constant is left false, so no
  // call is folded.
  formats_.reserve(args_.size());
  for (const NodePtr& a : args_) formats_.push_back(a->format);
  depth = max_depth(args_);
}

const Value& Call::run() const {
  // Arguments are evaluated left to right, each into its own slot, before the body runs.
  for (std::size_t i = 0; i < args_.size(); ++i) args_[i]->value(values_[i]);
  if (builtin_ != nullptr) {
    builtin_(CallEnv{clock_, formats_}, values_, out_);
  } else {
    // A registered function's arguments of run-time type are checked here.
    const auto& params = registered_->params;
    // A parameter type of Nil accepts any value. Only positions present in both lists are checked.
    for (std::size_t i = 0; i < values_.size() && i < params.size(); ++i) {
      if (params[i] != Type::Nil && values_[i].type() != params[i])
        type_error(name_ + ": argument " + std::to_string(i + 1) + " must be a " +
                   std::string(type_name(params[i])));
    }
    registered_->call(values_, out_);
  }
  // A declared result type of Nil accepts whatever the function returns.
  if (type_ != Type::Nil && out_.type() != type_)
    type_error(name_ + " returned a " + std::string(type_name(out_.type())) + " instead of a " +
               std::string(type_name(type_)));
  return out_;
}

TextSlice::TextSlice(Kind kind, std::vector<NodePtr> args)
    : Node(Type::Text), kind_(kind), args_(std::move(args)) {
  depth = max_depth(args_);
  constant = std::all_of(args_.begin(), args_.end(), [](const NodePtr& a) { return a->constant; });
}

std::string_view TextSlice::text() const {
  const std::string_view s = args_[0]->text();
  const double n = args_[1]->number();
  switch (kind_) {
    case Kind::Left: return left_of(s, n);
    case Kind::Right: return right_of(s, n);
    case Kind::Substr: break;
  }
  // Without a third argument, 0 is passed and has_count tells substr_of to ignore it.
  const bool has_count = args_.size() >= 3;
  return substr_of(s, n, has_count, has_count ? args_[2]->number() : 0);
}

MacroText::MacroText(std::vector<Piece> pieces) : Node(Type::Text), pieces_(std::move(pieces)) {}

std::string_view MacroText::text() const {
  buf_.clear();
  for (const Piece& p : pieces_) {
    std::string_view s = p.literal;
    if (p.var) {
      // A text variable's view is used in place. Any other variable is read into scratch_, and a
      // value of run-time type that turns out to be text is inserted too; anything else leaves the
      // macro as written, such as "&name.".
      if (p.var->type() == Type::Text) {
        s = p.var->text();
      } else {
        p.var->value(scratch_);
        s = scratch_.is_text() ? std::string_view(scratch_.text()) : std::string_view(p.as_written);
      }
    }
    check_text_length(buf_.size() + s.size());
    buf_.append(s.data(), s.size());
  }
  return buf_;
}

}  // namespace detail
}  // namespace pelora::expr
