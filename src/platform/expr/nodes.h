#pragma once
// The compiled form of an expression: a tree of nodes with names already
// resolved to accessors. Internal to the evaluator.
//
// Every node has a static type. Typed nodes answer through the typed readers
// (text() returns a view into the node's own buffer, a record buffer or a
// variable, so nothing is allocated once the buffers have grown); a node whose
// type is only known at run time (Type::Nil) answers through value(), and the
// compiler puts an Expect node above it wherever a parent needs a known type.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expr/expr.h"
#include "platform/expr/functions.h"
#include "platform/expr/scope.h"
#include "platform/expr/value.h"

namespace pelora::expr {

class Node {
 public:
  explicit Node(Type t) : type_(t) {}
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Type::Nil: only known at run time; use value().
  Type type() const { return type_; }

  // REQUIRES: type() is the matching type.
  virtual bool logical() const;
  virtual double number() const;
  virtual text::Date date() const;
  // Valid until this node is evaluated again.
  virtual std::string_view text() const;
  // Any type; the default calls the typed reader of type().
  virtual void value(Value& out) const;
  // value() without a copy where the node holds its Value (a literal, a
  // variable of any type); see Accessor::value_ref.
  virtual const Value& value_ref(Value& scratch) const {
    value(scratch);
    return scratch;
  }
  // A date field read where it is stored; see Accessor::stored_date.
  virtual const char* stored_date() const { return nullptr; }
  virtual bool stores_dates() const { return false; }

  // For numbers: how STR() without a width and printing show the value.
  NumberFormat format;
  // Height of the tree below and including this node.
  int depth = 1;
  // Same value on every evaluation (no field, variable, clock or registered
  // function below): the compiler folds it into a literal.
  bool constant = false;

 protected:
  Type type_;
};

using NodePtr = std::unique_ptr<Node>;

namespace detail {

enum class Op {
  Add, Sub, Mul, Div, Mod, Pow,
  Eq, ExactEq, Ne, Lt, Le, Gt, Ge, Contains,
  And, Or,
};
std::string_view op_spelling(Op op);

// The result type of "a op b" for two known operand types; Type::Nil when the
// operator does not apply to them.
Type binary_result(Op op, Type a, Type b);

// The language's rules on plain values (used where types are only known at
// run time, and as the reference the typed nodes follow). Throws ExprError.
void apply_binary(Op op, const Value& a, const Value& b, Value& out);

// Texts compared as if the shorter were padded with blanks: trailing blanks
// never matter, otherwise code-page-850 byte order. -1, 0, 1.
int compare_text(std::string_view a, std::string_view b);
// Numbers equal when they agree to 12 significant digits (sums of money).
int compare_number(double a, double b);
// `needle` occurs in `hay`; false for an empty needle.
bool text_contains(std::string_view needle, std::string_view hay);
// Throws ExprError (Kind::Limit) when a result would exceed kMaxTextLength.
void check_text_length(std::size_t n);
// Run-time faults; the source is added by Expr.
[[noreturn]] void runtime_error(std::string_view message);
[[noreturn]] void type_error(std::string_view message);

// Arguments to a built-in function's body.
struct CallEnv {
  const TimeSource* clock = nullptr;
  std::span<const NumberFormat> formats;  // of the arguments
};
using BuiltinBody = void (*)(const CallEnv& env, std::span<const Value> args, Value& out);

// ---- Nodes ----

class Literal final : public Node {
 public:
  Literal(Value v, NumberFormat f);
  bool logical() const override { return v_.logical(); }
  double number() const override { return v_.number(); }
  text::Date date() const override { return v_.date(); }
  std::string_view text() const override { return v_.text(); }
  void value(Value& out) const override { out = v_; }
  const Value& value_ref(Value&) const override { return v_; }

 private:
  Value v_;
};

// A field or variable.
class Read final : public Node {
 public:
  explicit Read(std::unique_ptr<Accessor> a);
  bool logical() const override { return a_->logical(); }
  double number() const override { return a_->number(); }
  text::Date date() const override { return a_->date(); }
  std::string_view text() const override { return a_->text(); }
  void value(Value& out) const override { a_->value(out); }
  const Value& value_ref(Value& scratch) const override { return a_->value_ref(scratch); }
  const char* stored_date() const override { return a_->stored_date(); }
  bool stores_dates() const override { return a_->stores_dates(); }

 private:
  std::unique_ptr<Accessor> a_;
};

// A value of a run-time type checked to be of type `want`.
class Expect final : public Node {
 public:
  Expect(NodePtr child, Type want);
  bool logical() const override { return fetch().logical(); }
  double number() const override { return fetch().number(); }
  text::Date date() const override { return fetch().date(); }
  std::string_view text() const override { return fetch().text(); }
  void value(Value& out) const override { out = fetch(); }

 private:
  const Value& fetch() const;
  NodePtr child_;
  mutable Value v_;
};

// text + text + ...
// A node over a list of operands, so a chain "a + b + c" or "a .AND. b .AND. c"
// is one node and not a tree as deep as the chain is long.
class NaryNode : public Node {
 public:
  // Adds one more operand at the end.
  void append(NodePtr part);

 protected:
  NaryNode(Type t, std::vector<NodePtr> parts);
  std::vector<NodePtr> parts_;
};

class Concat final : public NaryNode {
 public:
  explicit Concat(std::vector<NodePtr> parts) : NaryNode(Type::Text, std::move(parts)) {}
  std::string_view text() const override;

 private:
  mutable std::string buf_;
};

// text - text: the left text's trailing blanks move to the end of the result.
class TextMinus final : public Node {
 public:
  TextMinus(NodePtr l, NodePtr r);
  std::string_view text() const override;

 private:
  NodePtr l_, r_;
  mutable std::string buf_;
};

class NumberBinary final : public Node {
 public:
  NumberBinary(Op op, NodePtr l, NodePtr r);
  double number() const override;

 private:
  Op op_;
  NodePtr l_, r_;
};

class Negate final : public Node {
 public:
  explicit Negate(NodePtr child);
  double number() const override { return -child_->number(); }

 private:
  NodePtr child_;
};

// date + number, date - number (`sign` -1); the number's whole days count.
class DateShift final : public Node {
 public:
  DateShift(NodePtr date, NodePtr days, int sign);
  text::Date date() const override;

 private:
  NodePtr date_, days_;
  int sign_;
};

// date - date: days between.
class DateDiff final : public Node {
 public:
  DateDiff(NodePtr l, NodePtr r);
  double number() const override;

 private:
  NodePtr l_, r_;
};

// = == != < <= > >= on two operands of type T.
template <Type T>
class Compare final : public Node {
 public:
  Compare(Op op, NodePtr l, NodePtr r);
  bool logical() const override;

 private:
  Op op_;
  NodePtr l_, r_;
};

// A date compared with a date field as stored: the field's "yyyymmdd" bytes
// against those of the other date (kept from one evaluation to the next
// while the date stays the same), with the rules of dates: bytes that are
// no date are the empty date, which sorts before every date.
class StoredDateOrder {
 public:
  // -1, 0, 1 as text::from_dtos(stored) compares with `d`.
  int compare(const char* stored, text::Date d) const;

 private:
  mutable std::int32_t day_ = 0;  // the date key_ stands for (0: none yet)
  mutable std::uint64_t key_ = 0;  // its "yyyymmdd" as a number that orders as the bytes do
  mutable std::string bytes_;
};

// = == != < <= > >= on two dates of which at least one is a stored date
// field (Node::stores_dates); the same answers as Compare<Type::Date>.
class DateCompare final : public Node {
 public:
  DateCompare(Op op, NodePtr l, NodePtr r);
  bool logical() const override;

 private:
  Op op_;
  NodePtr l_, r_;
  bool left_stored_;
  StoredDateOrder order_;
};

// A comparison (= == != < <= > >= $) of an operand of known type with one
// whose type is only known at run time: when the value turns out to be of
// the known type they are compared as the typed nodes compare (nothing
// copied, a stored date not turned into a date); otherwise the rules on
// plain values fail, with their message. Its own type is known only at
// run time, as DynamicBinary's, so it compiles wherever that did.
class MixedCompare final : public Node {
 public:
  // REQUIRES: exactly one of l, r has type Type::Nil; for $ the other is a text.
  MixedCompare(Op op, NodePtr l, NodePtr r);
  void value(Value& out) const override;

 private:
  // The typed operand as read, compared with `other` (a value of its type),
  // each on its own side.
  bool compare_typed(const Value& other) const;
  Op op_;
  NodePtr l_, r_;
  bool typed_left_;
  Type known_;
  bool stored_;  // the typed operand is a stored date field
  // The typed operand as read, before the other is evaluated.
  mutable std::string_view text_;
  mutable double number_ = 0;
  mutable text::Date date_;
  mutable const char* stored_bytes_ = nullptr;
  mutable bool logical_ = false;
  mutable Value scratch_;
  StoredDateOrder order_;
};

class Contains final : public Node {
 public:
  Contains(NodePtr l, NodePtr r);
  bool logical() const override { return text_contains(l_->text(), r_->text()); }

 private:
  NodePtr l_, r_;
};

class Not final : public Node {
 public:
  explicit Not(NodePtr child);
  bool logical() const override { return !child_->logical(); }

 private:
  NodePtr child_;
};

// a .AND. b .AND. ... (or .OR.), evaluated left to right until decided.
class Logic final : public NaryNode {
 public:
  Logic(bool is_and, std::vector<NodePtr> parts)
      : NaryNode(Type::Logical, std::move(parts)), is_and_(is_and) {}
  bool logical() const override;
  bool is_and() const { return is_and_; }

 private:
  bool is_and_;
};

// Any binary operator on operands whose types are known only at run time.
class DynamicBinary final : public Node {
 public:
  DynamicBinary(Op op, NodePtr l, NodePtr r);
  void value(Value& out) const override;

 private:
  Op op_;
  NodePtr l_, r_;
  mutable Value a_, b_;
};

// Unary minus on a value of run-time type.
class DynamicNegate final : public Node {
 public:
  explicit DynamicNegate(NodePtr child);
  void value(Value& out) const override;

 private:
  NodePtr child_;
};

// IIF(cond, a, b): only the chosen branch is evaluated.
class Iif final : public Node {
 public:
  Iif(NodePtr cond, NodePtr a, NodePtr b);
  bool logical() const override { return pick().logical(); }
  double number() const override { return pick().number(); }
  text::Date date() const override { return pick().date(); }
  std::string_view text() const override { return pick().text(); }
  void value(Value& out) const override { pick().value(out); }

 private:
  const Node& pick() const { return cond_->logical() ? *a_ : *b_; }
  NodePtr cond_, a_, b_;
};

// A function call: the arguments are evaluated into values and handed to a
// built-in body or a registered function.
class Call final : public Node {
 public:
  Call(std::string name, Type result, std::vector<NodePtr> args, BuiltinBody builtin,
       const Function* registered, const TimeSource* clock);
  bool logical() const override { return run().logical(); }
  double number() const override { return run().number(); }
  text::Date date() const override { return run().date(); }
  std::string_view text() const override { return run().text(); }
  void value(Value& out) const override { out = run(); }

 private:
  const Value& run() const;
  std::string name_;
  std::vector<NodePtr> args_;
  std::vector<NumberFormat> formats_;
  BuiltinBody builtin_;
  const Function* registered_;
  const TimeSource* clock_;
  mutable std::vector<Value> values_;
  mutable Value out_;
};

// LEFT(), RIGHT() and SUBSTR() of a text: a part of the text as it is,
// nothing copied (the first letter of a name field is read in place).
class TextSlice final : public Node {
 public:
  enum class Kind { Left, Right, Substr };
  // REQUIRES: args[0] a text, the others numbers; Left and Right take two,
  // Substr two or three.
  TextSlice(Kind kind, std::vector<NodePtr> args);
  std::string_view text() const override;

 private:
  Kind kind_;
  std::vector<NodePtr> args_;
};

// A text literal with "&name" macros replaced by current variable values.
class MacroText final : public Node {
 public:
  struct Piece {
    std::string literal;                // used when `var` is null
    std::unique_ptr<Accessor> var;      // the variable to insert
    std::string as_written;             // "&name." when the variable is no text
  };
  explicit MacroText(std::vector<Piece> pieces);
  std::string_view text() const override;

 private:
  std::vector<Piece> pieces_;
  mutable std::string buf_;
  mutable Value scratch_;
};

}  // namespace detail
}  // namespace pelora::expr
