#pragma once
// KeyExpr: an index key expression compiled once for one work area, turning
// a record into the fixed-size key text the index stores: texts as they
// are, numbers right-aligned in the width of their field (so non-negative
// numbers sort by value), dates as dtos() ("yyyymmdd", blanks when empty),
// logicals as "T"/"F". The key size is the length of the key of a blank
// record; longer keys are cut, shorter ones padded with blanks.
//
// Keys that are only fields and dtos(date field) joined by "+" (every key
// the system uses) are copied straight from the record bytes; anything
// else goes through the expression evaluator.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expr/expr.h"
#include "platform/expr/value.h"

namespace pelora::db {

class WorkArea;

class KeyExpr {
 public:
  // Compiles `source` against `area`'s fields. Throws expr::ExprError when
  // it does not compile, DbError when it gives no usable key.
  // REQUIRES: area.used(); `area` outlives this object.
  KeyExpr(WorkArea& area, std::string_view source);
  ~KeyExpr();
  KeyExpr(const KeyExpr&) = delete;
  KeyExpr& operator=(const KeyExpr&) = delete;

  const std::string& source() const { return source_; }
  int size() const { return size_; }
  // Number keys: width and decimals the number is written with.
  bool numeric() const { return numeric_; }
  int decimals() const { return decimals_; }

  // The key of `record` (a raw record of the area's table).
  void compute(const char* record, std::string& out) const;
  // Whether the key is copied straight from the record bytes. Such a key
  // touches nothing but `record` and `out`, so compute() may run on any
  // thread; any other key goes through the evaluator and the work area,
  // which belong to the thread that uses the area.
  bool direct() const { return !spans_.empty(); }
  // Asks the cache for the bytes a direct key of `record` is made of, for a
  // pass that computes it a few records later: the fields of one record lie
  // too far apart, and the records too far apart, for the hardware to see
  // a stream. Nothing for other keys.
  void prefetch(const char* record) const {
    for (const Span& s : spans_) {
      __builtin_prefetch(record + s.offset);
      __builtin_prefetch(record + s.offset + s.width - 1);
    }
  }
  // The key text a seek value stands for (not padded: a shorter text
  // matches the leading part of keys). Throws DbError for a value of a
  // type no key is made of.
  std::string seek_text(const expr::Value& v) const;

 private:
  struct Span {
    int offset;
    int width;
  };
  // The bytes a value stands for in a key, unpadded; Nil gives none.
  void value_bytes(const expr::Value& v, std::string& out) const;
  void to_key(const expr::Value& v, std::string& out) const;

  WorkArea& area_;
  std::string source_;
  std::vector<Span> spans_;  // the direct form; empty when expr_ is used
  std::unique_ptr<expr::Expr> expr_;
  mutable expr::Value scratch_;
  int size_ = 0;
  bool numeric_ = false;
  int width_ = 10;  // for numbers from a computed expression
  int decimals_ = 0;
};

}  // namespace pelora::db
