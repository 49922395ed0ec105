#pragma once
// Value: the currency of the expression evaluator and of generic code (browse
// cells, the raw table editor). A value is a text (code-page-850 bytes), a
// number, a date (possibly the empty date), a logical, or nil.
//
// A Value keeps its text buffer when it is assigned a new text, so a Value
// reused across evaluations stops allocating once it has grown.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/text/date.h"

namespace pelora::expr {

enum class Type : std::uint8_t {
  Nil,      // no value; as a static type: "known only at run time"
  Text,
  Number,
  Date,
  Logical,
};

// A readable name for messages: "text", "number", "date", "logical", "nil".
std::string_view type_name(Type t);

class Value {
 public:
  Value() = default;  // nil
  Value(std::string s) : type_(Type::Text), text_(std::move(s)) {}
  Value(std::string_view s) : type_(Type::Text), text_(s) {}
  Value(const char* s) : type_(Type::Text), text_(s) {}
  Value(double n) : type_(Type::Number), number_(n) {}
  Value(int n) : type_(Type::Number), number_(n) {}
  Value(text::Date d) : type_(Type::Date), date_(d) {}
  Value(bool b) : type_(Type::Logical), logical_(b) {}

  Type type() const { return type_; }
  bool is_nil() const { return type_ == Type::Nil; }
  bool is_text() const { return type_ == Type::Text; }
  bool is_number() const { return type_ == Type::Number; }
  bool is_date() const { return type_ == Type::Date; }
  bool is_logical() const { return type_ == Type::Logical; }

  // REQUIRES: the value has that type.
  const std::string& text() const { return text_; }
  double number() const { return number_; }
  text::Date date() const { return date_; }
  bool logical() const { return logical_; }

  // Setters keep the text buffer's capacity.
  void set_nil() { type_ = Type::Nil; }
  void set_text(std::string_view s) {
    type_ = Type::Text;
    text_.assign(s.data(), s.size());
  }
  void set_number(double n) {
    type_ = Type::Number;
    number_ = n;
  }
  void set_date(text::Date d) {
    type_ = Type::Date;
    date_ = d;
  }
  void set_logical(bool b) {
    type_ = Type::Logical;
    logical_ = b;
  }
  // Makes this a text and hands out its buffer for writing in place.
  std::string& text_buffer() {
    type_ = Type::Text;
    return text_;
  }

  // Same type and identical content (texts byte for byte, numbers exactly).
  // This is not the language's "=": see compare.h for that.
  friend bool operator==(const Value& a, const Value& b);

 private:
  Type type_ = Type::Nil;
  bool logical_ = false;
  double number_ = 0;
  text::Date date_;
  std::string text_;
};

// The value as a debugging text: "C:ABC", "N:1.5", "D:20240131", "L:.T.", "U".
std::string debug_string(const Value& v);
// For GoogleTest failure messages.
void PrintTo(const Value& v, std::ostream* os);

}  // namespace pelora::expr
