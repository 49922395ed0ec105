#pragma once
// Shared fixture of the expression tests: a current record, a second work
// area under the alias "AGT", memory variables, a clock and a function table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "fake_record.h"
#include "platform/expr/expr.h"
#include "platform/expr/variables.h"

namespace pelora::expr::testing {

inline const char* kind_name(ExprError::Kind k) {
  switch (k) {
    case ExprError::Kind::Syntax: return "Syntax";
    case ExprError::Kind::UnknownName: return "UnknownName";
    case ExprError::Kind::UnknownFunction: return "UnknownFunction";
    case ExprError::Kind::Type: return "Type";
    case ExprError::Kind::Argument: return "Argument";
    case ExprError::Kind::Limit: return "Limit";
    case ExprError::Kind::Runtime: return "Runtime";
  }
  return "?";
}

inline text::Date ymd(int y, int m, int d) { return *text::Date::from_ymd(y, m, d); }

class ExprTest : public ::testing::Test {
 protected:
  ExprTest() {
    rec.set("NAME", Value("MEIER     "));
    rec.set("VORNAME", Value("Anna      "));
    rec.set("BEMERKUNG", Value("STORNO (K) LOESCHEN"));
    rec.set("NETTO", Value(1234.5), {9, 2});
    rec.set("ANZ", Value(3), {3, 0});
    rec.set("H_ABFLGDAT", Value(ymd(2024, 1, 31)));
    rec.set("OPTION", Value(text::Date()));
    rec.set("BEZAHLT", Value(true));
    rec.set("SHARED", Value("field"));
    agt.set("AGENTUR", Value("REISEBUERO SONNE"));
    agt.set("SHARED", Value("other area"));
    rec.add_alias("AGT", &agt);
    vars.bind("X_NAME", &x_name);
    vars.bind("X_VON", &x_von);
    vars.bind("X_BETRAG", &x_betrag);
    vars.bind("X_OK", &x_ok);
    vars.bind("SHARED", &shared_var);
    clock.day = ymd(2024, 3, 15);
    clock.seconds = 9 * 3600 + 5 * 60 + 7;
    bindings = Bindings{&rec, &vars, &functions, &clock};
  }

  Expr compile(std::string_view source) { return Expr::compile(source, bindings); }
  Value eval(std::string_view source) { return compile(source).eval(); }

  // Compiling or evaluating `source` fails with an error of `kind`.
  void expect_error(std::string_view source, ExprError::Kind kind) {
    SCOPED_TRACE(std::string(source));
    try {
      Value v = eval(source);
      ADD_FAILURE() << "no error, value " << debug_string(v);
    } catch (const ExprError& e) {
      EXPECT_EQ(e.kind(), kind) << e.what();
      EXPECT_EQ(e.source(), source) << e.what();
    }
  }

  FakeRecord rec;
  FakeRecord agt;
  Variables vars;
  Functions functions;
  FixedClock clock;
  Bindings bindings;

  std::string x_name = "MEIER";
  text::Date x_von = ymd(2024, 1, 1);
  double x_betrag = 100;
  bool x_ok = false;
  std::string shared_var = "variable";
};

// A row of a table of cases: an expression and the value it must give.
struct Case {
  std::string_view source;
  Value want;
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.source; }

// Numbers compare to 1e-9, everything else exactly.
inline ::testing::AssertionResult same_value(const Value& got, const Value& want) {
  if (got.is_number() && want.is_number() && std::fabs(got.number() - want.number()) < 1e-9)
    return ::testing::AssertionSuccess();
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << debug_string(got) << ", want " << debug_string(want);
}

}  // namespace pelora::expr::testing

namespace pelora::expr {
// For GoogleTest messages.
inline void PrintTo(ExprError::Kind k, std::ostream* os) { *os << testing::kind_name(k); }
}  // namespace pelora::expr
