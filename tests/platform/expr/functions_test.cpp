// The built-in function library, one table of cases per group.

#include "expr_fixture.h"

namespace pelora::expr::testing {
namespace {

// Dates are read against the fixture's clock, 15 March 2024 at 09:05:07, so seconds() is 9*3600 +
// 5*60 + 7 = 32707. OPTION holds the empty date. An impossible date such as 31.02.24 gives the
// empty date rather than an error.
const Case kDateFunctions[] = {
    {"dtos(H_ABFLGDAT)", "20240131"},
    {"dtos(OPTION)", "        "},  // eight blanks: empty dates sort first in keys
    {"dtoc(H_ABFLGDAT)", "31.01.24"},
    {"dtoc(OPTION)", "  .  .  "},
    {"ctod('29.02.24')", ymd(2024, 2, 29)},
    {"ctod('01.01.59')", ymd(2059, 1, 1)},  // epoch 1960
    {"ctod('01.01.60')", ymd(1960, 1, 1)},
    {"ctod('31.02.24')", text::Date()},
    {"ctod('')", text::Date()},
    {"date()", ymd(2024, 3, 15)},
    {"date()+7", ymd(2024, 3, 22)},
    {"time()", "09:05:07"},
    {"seconds()", 32707},
    {"day(H_ABFLGDAT)", 31},
    {"month(H_ABFLGDAT)", 1},
    {"year(H_ABFLGDAT)", 2024},
    {"day(OPTION)+month(OPTION)+year(OPTION)", 0},
    {"dow(ctod('14.01.24'))", 1},  // Sunday
    {"dow(H_ABFLGDAT)", 4},
    {"dow(OPTION)", 0},
    {"cdow(ctod('14.01.24'))", "Sonntag"},
    {"cmonth(H_ABFLGDAT)", "Januar"},
    {"cdow(OPTION)", ""},
    {"month(H_ABFLGDAT)=month(date())", false},
};

// Without a width, str uses 10 integer digits plus the value's decimals: 7/2 gets two decimals, 10
// + 1 + 2 = 13 characters. A field uses its own format, {9,2} for NETTO. A value too wide for the
// requested width gives that many asterisks, so strzero(1000, 4) followed by right(, 3) yields
// "000".
const Case kNumberText[] = {
    {"str(12.5)", "        12.5"},  // 10 integer digits plus the literal's decimals
    {"str(12.5, 6, 2)", " 12.50"},
    {"str(-3, 4)", "  -3"},
    {"str(12345, 3)", "***"},
    {"str(NETTO)", "  1234.50"},  // the field's width and decimals
    {"str(ANZ)", "  3"},
    {"str(7/2)", "         3.50"},
    {"ltrim(str(BCH))", "4711"},
    {"str(1.005, 6, 2)", "  1.01"},  // halves away from zero, as written
    {"strzero(7, 3)", "007"},
    {"strzero(-5, 4)", "-005"},
    {"strzero(1234, 3)", "***"},
    {"right(strzero(val('999')+1, 4), 3)", "000"},
    {"val('10.30')", 10.3},
    {"val('  -4.5xyz')", -4.5},
    {"val('abc')", 0},
    {"val('')", 0},
    {"transform(NETTO, '9,999,999.99')", "    1,234.50"},
    {"transform(X_NAME, '@!')", "MEIER"},
    {"transform(H_ABFLGDAT, '@D')", "31.01.24"},
    {"transform(8.3, '99.99')", " 8.30"},
};

// Positions are 1-based: substr treats a start of 0 like 1, and a negative start counts from the
// end. chr reduces its argument modulo 256, so 322 gives 66, 'B'. at returns 0 when the needle is
// missing or empty. padc puts the odd blank on the right: 5 - 2 = 3 blanks, one before and two
// after.
const Case kTextFunctions[] = {
    {"substr('ABCDEF', 2, 3)", "BCD"},
    {"substr('ABCDEF', 4)", "DEF"},
    {"substr('ABCDEF', 0, 2)", "AB"},
    {"substr('ABCDEF', -2)", "EF"},
    {"substr('ABCDEF', 9)", ""},
    {"substr('ABCDEF', 2, -1)", ""},
    {"substr('ABCDEF', 5, 100)", "EF"},
    {"left('ABC', 2)", "AB"},
    {"left('ABC', 9)", "ABC"},
    {"left('ABC', -1)", ""},
    {"right('ABC', 2)", "BC"},
    {"right('ABC', 0)", ""},
    {"right(trim('KASSE 12  '), 2)=='12'", true},
    {"trim('  A B  ')", "  A B"},
    {"rtrim('A  ')", "A"},
    {"ltrim('  A ')", "A "},
    {"alltrim('  A B  ')", "A B"},
    {"upper('m\x81ller stra\xe1" "e')", "M\x9aLLER STRA\xe1" "E"},  // ü -> Ü; ß has no capital
    {"lower('\x8e\x99Z')", "\x84\x94z"},
    {"space(3)", "   "},
    {"space(-1)", ""},
    {"replicate('ab', 3)", "ababab"},
    {"replicate('-', 0)", ""},
    {"chr(65)+chr(27)", "A\x1b"},
    {"chr(256+66)", "B"},
    {"asc('A')", 65},
    {"asc('\x84')", 132},
    {"asc('')", 0},
    {"len(NAME)", 10},
    {"len('')", 0},
    {"at('B', 'ABCB')", 2},
    {"at('X', 'ABC')", 0},
    {"at('', 'ABC')", 0},
    {"rat('B', 'ABCB')", 4},
    {"stuff('ABCDEF', 2, 3, 'xy')", "AxyEF"},
    {"stuff('ABC', 4, 0, 'D')", "ABCD"},
    {"stuff('ABC', 2, 9, '')", "A"},
    {"strtran('A-B-C', '-', '--')", "A--B--C"},
    {"strtran('A-B-C', '-')", "ABC"},
    {"padr('AB', 4)", "AB  "},
    {"padr('ABCDEF', 3)", "ABC"},
    {"padl('AB', 4, '*')", "**AB"},
    {"padl('ABCDEF', 3)", "ABC"},
    {"padc('AB', 5)", " AB  "},
    {"padr(12.5, 6)", "12.5  "},
    {"padl(ANZ, 4)", "   3"},
    {"padr(H_ABFLGDAT, 9)", "31.01.24 "},
    {"isalpha('\x84x')", true},
    {"isdigit('1a')", true},
    {"isupper('a')", false},
    {"islower('a')", true},
};

// empty is true for blanks, tab, CR and LF, for zero, for the empty date and for .F. int truncates
// toward zero. A negative decimal count in round rounds to tens or hundreds: 1234.5 becomes 1200.
// mod with a zero divisor returns the dividend.
const Case kAnyType[] = {
    {"iif(ANZ>2, 'viele', 'wenige')", "viele"},
    {"if(.F., 1, 2)", 2},
    {"iif(.T., 1, 1/0)", 1},  // only the chosen branch is evaluated
    {"iif(BEZAHLT, NAME, 0)", "MEIER     "},  // branches of different types
    {"empty('   ')", true},
    {"empty(' x ')", false},
    {"empty(chr(9)+chr(13)+chr(10))", true},
    {"empty(0)", true},
    {"empty(NETTO)", false},
    {"empty(OPTION)", true},
    {"empty(H_ABFLGDAT)", false},
    {"empty(.F.)", true},
    {"empty(X_OK)", true},
    {"round(2.675, 2)", 2.68},
    {"round(-2.5, 0)", -3},
    {"round(1234.5, -2)", 1200},
    {"int(-7.9)", -7},
    {"int(7.9)", 7},
    {"abs(-3.25)", 3.25},
    {"min(3, ANZ-1)", 2},
    {"max(3, 4)", 4},
    {"max(OPTION, H_ABFLGDAT)", ymd(2024, 1, 31)},
    {"min(OPTION, H_ABFLGDAT)", text::Date()},
    {"min('B', 'AZ')", "AZ"},
    {"mod(7, 3)", 1},
    {"mod(-1, 3)", 2},  // the divisor's sign, unlike "%"
    {"mod(1, -3)", -2},
    {"mod(5, 0)", 5},
};

// Names are matched without regard to case, and a prefix of four or more letters selects the one
// function it begins.
const Case kAbbreviations[] = {
    {"allt(' A ')", "A"},
    {"ALLTR(' A ')", "A"},
    {"subs('ABC', 2)", "BC"},
    {"repl('x', 2)", "xx"},
    {"tran(1, '9')", "1"},
    {"strz(5, 2)", "05"},
};

class FunctionTable : public ExprTest, public ::testing::WithParamInterface<Case> {
 protected:
  // BCH exists only for the table cases. Its {7,0} format pads str(BCH) to seven characters, which
  // ltrim removes.
  FunctionTable() { rec.set("BCH", Value(4711), {7, 0}); }
};

TEST_P(FunctionTable, GivesValue) {
  const Case& c = GetParam();
  try {
    // Catching ExprError puts its message and the row's source in the failure report.
    EXPECT_TRUE(same_value(eval(c.source), c.want)) << c.source;
  } catch (const ExprError& e) {
    ADD_FAILURE() << e.what();
  }
}

// One suite per table, one test per row. Rows are named in the output by PrintTo(Case), which
// prints their source.
INSTANTIATE_TEST_SUITE_P(Dates, FunctionTable, ::testing::ValuesIn(kDateFunctions));
INSTANTIATE_TEST_SUITE_P(NumbersAsTexts, FunctionTable, ::testing::ValuesIn(kNumberText));
INSTANTIATE_TEST_SUITE_P(Texts, FunctionTable, ::testing::ValuesIn(kTextFunctions));
INSTANTIATE_TEST_SUITE_P(AnyType, FunctionTable, ::testing::ValuesIn(kAnyType));
INSTANTIATE_TEST_SUITE_P(Abbreviations, FunctionTable, ::testing::ValuesIn(kAbbreviations));

TEST_F(ExprTest, FunctionArgumentsAreChecked) {
  // Wrong argument types give Type, wrong argument counts give Argument, and unresolved calls give
  // UnknownFunction. "str" without parentheses is looked up as a field or variable.
  const std::pair<std::string_view, ExprError::Kind> cases[] = {
      {"dtos('20240101')", ExprError::Kind::Type},
      {"substr(1, 2)", ExprError::Kind::Type},
      {"min(1, 'a')", ExprError::Kind::Type},
      {"padr(.T., 3)", ExprError::Kind::Type},
      {"iif(1, 2, 3)", ExprError::Kind::Type},
      {"len(5)", ExprError::Kind::Type},
      {"substr('a')", ExprError::Kind::Argument},
      {"upper('a', 'b')", ExprError::Kind::Argument},
      {"iif(.T., 1)", ExprError::Kind::Argument},
      {"date(1)", ExprError::Kind::Argument},
      {"nosuch(1)", ExprError::Kind::UnknownFunction},
      {"str", ExprError::Kind::UnknownName},  // a name, not a call
      {"al(' a ')", ExprError::Kind::UnknownFunction},  // abbreviations need four letters
      {"strx(1)", ExprError::Kind::UnknownFunction},
  };
  for (const auto& [source, kind] : cases) expect_error(source, kind);
}

TEST_F(ExprTest, AmbiguousAbbreviationIsAnError) {
  // "STRZ" is only STRZERO, but "STRT" could be STRTRAN or a registered STRTEST.
  functions.add_number("STRTEST", [] { return 1.0; });
  // The abbreviation search covers registered functions too, so STRT now matches two names, while
  // the full name STRTEST still resolves.
  expect_error("strt('a', 'b')", ExprError::Kind::UnknownFunction);
  EXPECT_TRUE(same_value(eval("strtest()"), 1));
}

TEST_F(ExprTest, ClockFunctionsNeedAClock) {
  // Without a clock, date() and time() fail with Argument, while functions that need no clock
  // still evaluate.
  bindings.clock = nullptr;
  expect_error("date()", ExprError::Kind::Argument);
  expect_error("time()", ExprError::Kind::Argument);
  EXPECT_TRUE(same_value(eval("dtos(H_ABFLGDAT)"), "20240131"));
}

TEST_F(ExprTest, ClockIsReadOnEveryEvaluation) {
  Expr e = compile("date()");
  EXPECT_EQ(e.eval_date(), ymd(2024, 3, 15));
  // The clock is read at evaluation, so changing the day changes the result of an expression
  // already compiled.
  clock.day = ymd(2024, 3, 16);
  EXPECT_EQ(e.eval_date(), ymd(2024, 3, 16));
}

// Each result would be longer than allowed. The last two show that the limit also applies to texts
// built by concatenation, 40000 + 40000 = 80000, and by replacement, where doubling 60000 blanks
// gives 120000.
TEST_F(ExprTest, HugeResultsEndWithAnError) {
  expect_error("space(100000)", ExprError::Kind::Limit);
  expect_error("replicate('abc', 10^9)", ExprError::Kind::Limit);
  expect_error("padr('a', 70000)", ExprError::Kind::Limit);
  expect_error("str(1, 10^15)", ExprError::Kind::Limit);
  expect_error("space(40000)+space(40000)", ExprError::Kind::Limit);
  expect_error("strtran(space(60000), ' ', 'xx')", ExprError::Kind::Limit);
}

}  // namespace
}  // namespace pelora::expr::testing
