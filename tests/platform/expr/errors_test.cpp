// Faults of the text itself and the limits that keep hostile input from
// exhausting the stack or memory.

#include <string>

#include "expr_fixture.h"

namespace pelora::expr::testing {
namespace {

// Each case pairs a faulty text with the offset the error must report: an unterminated quote or
// bracket is reported at its opening character, and a stray or missing token at the offset where
// the parser stopped.
TEST_F(ExprTest, SyntaxErrorsNameThePlace) {
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"", 0},
      {"   ", 3},
      {"1 +", 3},
      {"(1", 2},
      {"1)", 1},
      {"'abc", 0},
      {"\"abc'", 0},
      {"[abc", 0},
      {"1 2", 2},
      {"NAME NAME", 5},
      {"a.b", 1},
      {".X.", 0},
      {". AND.", 0},
      {"1..2", 2},  // "1." then ".2"
      {"12abc", 0},
      {"f(1,)", 4},
      {"upper(,1)", 6},
      {"NAME->", 6},
      {"NAME->1", 6},
      {"~", 0},
      {"1 = = 1", 4},
      {"@", 0},
      {",1", 0},
  };
  for (const auto& [source, pos] : cases) {
    SCOPED_TRACE(std::string(source));
    try {
      compile(source);
      ADD_FAILURE() << "compiled";
    } catch (const ExprError& e) {
      EXPECT_EQ(e.kind(), ExprError::Kind::Syntax) << e.what();
      EXPECT_EQ(e.position(), pos) << e.what();
      // The empty source is skipped because searching for two adjacent quotes would match any
      // message.
      if (!source.empty()) {
        EXPECT_NE(std::string(e.what()).find("\"" + std::string(source) + "\""), std::string::npos);
      }
    }
  }
}

// All four inputs nest far deeper than allowed: 100000 parentheses, 100000 minus signs, 16666
// negations and 300 nested UPPER calls. Each must end in a Limit error rather than exhaust the
// stack.
TEST_F(ExprTest, DeepNestingEndsWithAnError) {
  const int n = 100000;
  for (const std::string& s :
       {std::string(n, '(') + "1" + std::string(n, ')'), std::string(n, '-') + "1",
        std::string(n / 6, '!') + ".T.", [] {
          std::string s;
          for (int i = 0; i < 300; ++i) s += "upper(";
          s += "'a'";
          for (int i = 0; i < 300; ++i) s += ")";
          return s;
        }()}) {
    try {
      compile(s);
      ADD_FAILURE() << "compiled " << s.substr(0, 20);
    } catch (const ExprError& e) {
      EXPECT_EQ(e.kind(), ExprError::Kind::Limit) << e.message();
    }
  }
  // A long flat chain is fine: sums and concatenations do not nest.
  std::string chain = "NAME";
  for (int i = 0; i < 300; ++i) chain += "+NAME";
  // 3010 is 301 copies of the 10-character field value "MEIER     ".
  EXPECT_EQ(compile(chain).eval_text().size(), 3010u);
  std::string sum = "1";
  for (int i = 0; i < 150; ++i) sum += "+1";
  // 151 is the leading 1 plus 150 added ones.
  EXPECT_DOUBLE_EQ(compile(sum).eval_number(), 151);
  // Unlike the sum and concatenation chains above, a chain of 301 subtractions nests and so hits
  // the Limit.
  std::string deep_sum = "ANZ";
  for (int i = 0; i < 300; ++i) deep_sum += "-ANZ";
  expect_error(deep_sum, ExprError::Kind::Limit);
}

TEST_F(ExprTest, OverlongTextIsRefused) {
  // The limit counts the quotes as well: kMaxSourceLength characters between quotes is two too
  // many, and kMaxSourceLength - 2 characters fit exactly.
  std::string s = "'" + std::string(kMaxSourceLength, 'x') + "'";
  expect_error(s, ExprError::Kind::Limit);
  std::string fits = "'" + std::string(kMaxSourceLength - 2, 'x') + "'";
  EXPECT_EQ(compile(fits).eval_text().size(), kMaxSourceLength - 2);
}

TEST_F(ExprTest, ErrorMessagesQuoteTheExpression) {
  try {
    compile("upper(NAME, 1)");
    FAIL();
  } catch (const ExprError& e) {
    EXPECT_STREQ(e.what(), "UPPER() takes 1 argument, 2 given in expression \"upper(NAME, 1)\"");
  }
  try {
    compile("NAME + 1");
    FAIL();
  } catch (const ExprError& e) {
    EXPECT_STREQ(e.what(), "type mismatch: text + number in expression \"NAME + 1\"");
    // Offset 5 is the '+' in "NAME + 1", the operator whose operand types clash.
    EXPECT_EQ(e.position(), 5u);
  }
  try {
    compile("dtos(NAME)");
    FAIL();
  } catch (const ExprError& e) {
    EXPECT_STREQ(e.what(),
                 "DTOS: argument 1: date expected, text found in expression \"dtos(NAME)\"");
  }
  try {
    compile("nosuch(1)");
    FAIL();
  } catch (const ExprError& e) {
    EXPECT_STREQ(e.what(), "unknown function NOSUCH() in expression \"nosuch(1)\"");
  }
}

TEST_F(ExprTest, ConstantPartsAreFoldedButFaultsWaitForEvaluation) {
  // A constant fault is reported when the value is asked for, not earlier:
  // the branch might never be taken.
  Expr e = compile("iif(ANZ > 5, 1/0, 2)");
  EXPECT_DOUBLE_EQ(e.eval_number(), 2);
  // With ANZ at 6 the 1/0 branch is chosen, so the same compiled expression now throws when
  // evaluated.
  rec.at("ANZ") = Value(6);
  EXPECT_THROW(e.eval(), ExprError);
}

}  // namespace
}  // namespace pelora::expr::testing
