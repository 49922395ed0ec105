#pragma once
// Condition: a condition over the records of one work area (its filter, the
// condition of a count or of a locate), compiled once and then tested on
// records where they lie in the file, nothing copied. It is compiled as
// every expression of the area is (WorkArea::compile), so a date field
// compared with a date compares its stored bytes, a field compared with a
// variable of any type is read in place, and the variables it names are
// read as they are at each test. It knows which bytes of a record it reads,
// so that a pass can ask for them a few records ahead.

#include <string>
#include <string_view>
#include <vector>

#include "platform/expr/expr.h"

namespace pelora::db {

class WorkArea;

class Condition {
 public:
  // Throws expr::ExprError when `source` does not compile.
  // REQUIRES: area.used(); `area` outlives this object.
  Condition(WorkArea& area, std::string_view source);
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  const std::string& source() const { return expr_.source(); }
  // The type of its value; Type::Nil when known only at run time.
  expr::Type type() const { return expr_.type(); }

  // Whether the condition holds for `record`, a raw record of the area's
  // table: its fields are read there, and the work-area functions
  // (DELETED(), RECNO() ...) answer for the area. Throws expr::ExprError
  // when the value is no logical one or the evaluation fails.
  bool holds(const char* record) const;

  // Asks the cache for the bytes of `record` the condition reads, for a
  // pass that tests it a few records later: the fields of one record lie
  // too far apart, and the records too far apart, for the hardware to see
  // a stream.
  void prefetch(const char* record) const {
    for (int at : reads_) __builtin_prefetch(record + at);
  }

 private:
  WorkArea& area_;
  // Before expr_: the compile fills it.
  std::vector<int> reads_;  // offsets of the first and last byte of each field read
  expr::Expr expr_;
};

}  // namespace pelora::db
