// Operators, literals, precedence and the comparison rules of the language.

#include "expr_fixture.h"

namespace pelora::expr::testing {
namespace {

// Each case pairs a source text with the value it must give. Operands come from the fixture's
// variables: NETTO is 1234.5, ANZ is 3 and H_ABFLGDAT is 31.01.2024, as the tests below show.
// "-7%3" gives -1, so the remainder takes the sign of the left side. "2^3^2" is (2^3)^2 = 64, not
// 2^9 = 512.
const Case kArithmetic[] = {
    {"1+2", 3},
    {"7-10", -3},
    {"2*3.5", 7.0},
    {"7/2", 3.5},
    {"7%3", 1},
    {"-7%3", -1},
    {"2^10", 1024},
    {"2**3", 8},
    {"-2^2", 4},  // unary minus binds tighter than the power
    {"2^3^2", 64},  // left to right
    {"2+3*4", 14},
    {"(2+3)*4", 20},
    {"10-4-3", 3},
    {"--3", 3},
    {"+3", 3},
    {".5+1.", 1.5},
    {"NETTO*2", 2469.0},
    {"ANZ+NETTO", 1237.5},
    {"X_BETRAG/8", 12.5},
};

// Quote marks and square brackets both delimit texts. With "-", "AB  "-"CD" joins the trimmed left
// side, the right side and then the two removed blanks, so the length stays 6.
const Case kTexts[] = {
    {"\"AB\"+'CD'+[EF]", "ABCDEF"},
    {"\"AB  \"-\"CD\"", "ABCD  "},  // the left side's trailing blanks move to the end
    {"\"AB\"-\"CD  \"", "ABCD  "},
    {"NAME+VORNAME", "MEIER     Anna      "},
    {"trim(NAME)+\", \"+VORNAME", "MEIER, Anna      "},
    {"''", ""},
};

// A number added to a date counts days on either side, and its fraction is dropped: 31.01.2024 +
// 1.9 gives 01.02.2024. Two dates subtract to a day count: H_ABFLGDAT-X_VON is 30, so X_VON is
// 01.01.2024.
const Case kDates[] = {
    {"H_ABFLGDAT+1", ymd(2024, 2, 1)},
    {"1+H_ABFLGDAT", ymd(2024, 2, 1)},
    {"H_ABFLGDAT-31", ymd(2023, 12, 31)},
    {"H_ABFLGDAT+1.9", ymd(2024, 2, 1)},  // whole days
    {"H_ABFLGDAT-X_VON", 30},
    {"OPTION+5", text::Date()},  // the empty date stays empty
};

// "=" pads the shorter text with blanks before comparing, so "" equals "   ", while "AB" against
// "ABC" compares "AB " with "ABC" and fails. NAME holds "MEIER" padded to ten places and X_NAME
// the bare "MEIER", so "=" and trim()== agree and plain "==" does not. Since the order is by byte,
// "a" sorts above "B".
const Case kComparisons[] = {
    // "=" ignores trailing blanks but needs the whole text; "==" is exact.
    {"\"ABC\"=\"ABC  \"", true},
    {"\"ABC  \"=\"ABC\"", true},
    {"\"AB\"=\"ABC\"", false},
    {"\"ABC\"=\"AB\"", false},
    {"\"\"=\"   \"", true},
    {"NAME=X_NAME", true},
    {"X_NAME=NAME", true},
    {"NAME==X_NAME", false},
    {"trim(NAME)==X_NAME", true},
    {"\"ABC\"==\"ABC \"", false},
    {"\"ABC\"!=\"ABD\"", true},
    {"\"ABC\"<>\"ABC \"", false},
    {"\"ABC\"#\"ABD\"", true},
    // Byte order of code page 850, unsigned.
    {"\"AB\"<\"ABC\"", true},
    {"\"a\"<\"B\"", false},
    {"\"Z\"<\"\x84\"", true},
    {"\"AB\"<=\"AB  \"", true},
    {"\"B\">\"AZZ\"", true},
    {"\"A\x01\"<\"A\"", true},  // below the blank the shorter is padded with
    // Numbers.
    {"0.1+0.2=0.3", true},
    {"1<2", true},
    {"2>=2", true},
    {"3<=2", false},
    {"1#2", true},
    {"NETTO=1234.50", true},
    // The empty date is before every date.
    {"OPTION<H_ABFLGDAT", true},
    {"OPTION<ctod('01.01.60')", true},
    {"OPTION=ctod('')", true},
    {"OPTION>=X_VON", false},
    {"H_ABFLGDAT>=X_VON", true},
    // Logicals.
    {".T.=.T.", true},
    {".F.<.T.", true},
    {"BEZAHLT==.Y.", true},
    {"X_OK#.n.", false},
};

// "$" tests whether the left text occurs within the right one, with bytes and case as they stand.
// A trailing blank counts, so "X " is not found in "X".
const Case kContainment[] = {
    {"\"LOESCHEN\"$BEMERKUNG", true},
    {"\"loeschen\"$BEMERKUNG", false},  // case-sensitive
    {"\"\"$BEMERKUNG", false},  // an empty left side is never contained
    {"\"(K)\"$BEMERKUNG", true},
    {"\"X \"$\"X\"", false},
    {"alltrim(X_NAME)$NAME", true},
    {"X_NAME$NAME", true},
};

// .AND. and .OR. stop once the left side decides the result, so the 1/0 in the last cases never
// raises the run-time error tested further down. ".F. .OR. .T. .AND. .F." groups as .F. .OR. (.T.
// .AND. .F.), which is false.
const Case kLogic[] = {
    {".T. .AND. .F.", false},
    {".T..OR..F.", true},
    {".NOT. .T.", false},
    {"!.T.", false},
    {"!.F..AND..F.", false},
    {".NOT. 1=2", true},  // .NOT. binds looser than a comparison
    {"1+1=2 .and. 'A'$'ABC' .or. .f.", true},
    {".F. .OR. .T. .AND. .F.", false},  // .AND. before .OR.
    {"1=1.and.2=2", true},
    {"! empty(OPTION)", false},
    {"NAME=X_NAME .AND. .NOT. \"LOESCHEN\" $ BEMERKUNG .AND. H_ABFLGDAT >= X_VON", false},
    {"NAME=X_NAME .AND. \"LOESCHEN\" $ BEMERKUNG .AND. H_ABFLGDAT >= X_VON", true},
    // Decided by the left side: the right is not evaluated.
    {".F. .AND. 1/0=1", false},
    {".T. .OR. 1/0=1", true},
    {"ANZ=4 .AND. NETTO/0=1", false},
};

// A comma list yields its last item, so "1,2,3" is 3 and "(1,'a')+'b'" becomes 'a'+'b'.
const Case kLists[] = {
    {"1,2,3", 3},
    {"(1,'a')+'b'", "ab"},
    {"'x', NAME", "MEIER     "},
};

// One parametrised test runs every table above, and each INSTANTIATE line below names its group so
// a failure shows which table it came from.
class OperatorTable : public ExprTest, public ::testing::WithParamInterface<Case> {};

TEST_P(OperatorTable, GivesValue) {
  const Case& c = GetParam();
  // The source text is printed on failure to name the failing case.
  EXPECT_TRUE(same_value(eval(c.source), c.want)) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Arithmetic, OperatorTable, ::testing::ValuesIn(kArithmetic));
INSTANTIATE_TEST_SUITE_P(Texts, OperatorTable, ::testing::ValuesIn(kTexts));
INSTANTIATE_TEST_SUITE_P(Dates, OperatorTable, ::testing::ValuesIn(kDates));
INSTANTIATE_TEST_SUITE_P(Comparisons, OperatorTable, ::testing::ValuesIn(kComparisons));
INSTANTIATE_TEST_SUITE_P(Containment, OperatorTable, ::testing::ValuesIn(kContainment));
INSTANTIATE_TEST_SUITE_P(Logic, OperatorTable, ::testing::ValuesIn(kLogic));
INSTANTIATE_TEST_SUITE_P(Lists, OperatorTable, ::testing::ValuesIn(kLists));

// Operator keywords, logical literals, function names and variable names all match regardless of
// case.
TEST_F(ExprTest, KeywordsAndNamesIgnoreCase) {
  EXPECT_TRUE(same_value(eval("name = x_name .AnD. .t."), true));
  EXPECT_TRUE(same_value(eval("Dtos(h_abflgdat)"), "20240131"));
}

// The expressions are compiled once while DYN is text and then run as its value changes type. Each
// evaluation applies the same type rules the compiler applies to fixed types.
TEST_F(ExprTest, OperandsOfRunTimeTypeFollowTheSameRules) {
  // A variable whose type may change is checked when the value is there.
  vars.set("DYN", Value("AB  "));
  Expr concat = compile("DYN-'C'");
  Expr equal = compile("DYN='AB'");
  // This compiles although DYN is text at this point, because a run-time type is checked only when
  // evaluated.
  Expr plus = compile("DYN+1");
  EXPECT_TRUE(same_value(concat.eval(), "ABC  "));
  EXPECT_TRUE(equal.eval_logical());
  vars.set("DYN", Value(5));
  EXPECT_TRUE(same_value(plus.eval(), 6));
  // With DYN = 5, DYN-'C' is a number minus a text, a type error found only at run time.
  EXPECT_THROW(concat.eval(), ExprError);
  EXPECT_TRUE(same_value(eval("-DYN"), -5));
  vars.set("DYN", Value(ymd(2024, 1, 31)));
  EXPECT_TRUE(same_value(plus.eval(), ymd(2024, 2, 1)));
  // The run-time type error must carry the kind Type and the source text of the compiled
  // expression.
  try {
    equal.eval();
    ADD_FAILURE() << "date = text accepted";
  } catch (const ExprError& e) {
    EXPECT_EQ(e.kind(), ExprError::Kind::Type);
    EXPECT_EQ(e.source(), "DYN='AB'");
  }
}

// For variables of fixed type, compile() itself refuses a mismatch before anything runs. Each
// entry mixes types that no operator accepts, such as date plus date or a date against a number.
TEST_F(ExprTest, TypeMismatchIsAnErrorWhenCompiling) {
  for (std::string_view s : {"'A'+1", "1+.T.", "H_ABFLGDAT+H_ABFLGDAT", "'A'$1", ".T. .AND. 1",
                             "-'A'", "'A'=1", "1-H_ABFLGDAT", "NAME*2", "!NAME", "OPTION<1"}) {
    SCOPED_TRACE(std::string(s));
    try {
      compile(s);
      ADD_FAILURE() << "compiled";
    } catch (const ExprError& e) {
      EXPECT_EQ(e.kind(), ExprError::Kind::Type) << e.what();
    }
  }
}

// Division and remainder by zero compile and fail only when run; with ANZ = 3, ANZ-3 is 0.
TEST_F(ExprTest, ZeroDivideIsARunTimeError) {
  expect_error("1/0", ExprError::Kind::Runtime);
  expect_error("NETTO%(ANZ-3)", ExprError::Kind::Runtime);
}

// Adding or subtracting millions of days leaves the range of dates the calendar holds.
TEST_F(ExprTest, DateArithmeticOutsideTheCalendarIsAnError) {
  expect_error("H_ABFLGDAT+10000000", ExprError::Kind::Runtime);
  expect_error("H_ABFLGDAT-3000000", ExprError::Kind::Runtime);
}

// eval_print turns each list item into text and joins the items with one blank. Texts stay as they
// are, numbers take STR()'s field widths, dates appear as dd.mm.yy and logicals as .T. or .F.
TEST_F(ExprTest, PrintJoinsAListWithOneBlank) {
  EXPECT_EQ(compile("chr(27)+chr(15), 'X'").eval_print(), "\x1b\x0f X");
  // Numbers as STR() shows them: fields with their width and decimals.
  EXPECT_EQ(compile("NETTO, ANZ, 5, 7/2, H_ABFLGDAT, .T.").eval_print(),
            std::string("  1234.50") + " " + "  3" + " " + "         5" + " " + "         3.50" +
                " " + "31.01.24" + " " + ".T.");
}

// type() reports the compiled type, and each typed eval_ call throws ExprError when the result is
// of another type. DYN, whose type is known only at run time, passes eval_text once it holds text.
TEST_F(ExprTest, TypedEvaluationChecksTheType) {
  Expr e = compile("NAME");
  EXPECT_EQ(e.type(), Type::Text);
  EXPECT_EQ(e.eval_text(), "MEIER     ");
  EXPECT_THROW(e.eval_number(), ExprError);
  EXPECT_THROW(e.eval_logical(), ExprError);
  EXPECT_THROW(e.eval_date(), ExprError);
  EXPECT_EQ(compile("H_ABFLGDAT").eval_date(), ymd(2024, 1, 31));
  EXPECT_DOUBLE_EQ(compile("NETTO").eval_number(), 1234.5);
  vars.set("DYN", Value("x"));
  EXPECT_EQ(compile("DYN").eval_text(), "x");
}

}  // namespace
}  // namespace pelora::expr::testing
