// Name resolution (fields, variables, aliases), the variable registry and
// its bindings, registered functions and "&" macros.

#include <vector>

#include "expr_fixture.h"

namespace pelora::expr::testing {
namespace {

// A bare name prefers a field over a variable. M-> and MEMVAR-> force a variable, FIELD-> forces a
// field, and an alias reads that work area. Prefixes and names match regardless of case.
TEST_F(ExprTest, NamesResolveToFieldsFirstThenVariables) {
  EXPECT_TRUE(same_value(eval("SHARED"), "field"));
  EXPECT_TRUE(same_value(eval("M->SHARED"), "variable"));
  EXPECT_TRUE(same_value(eval("MEMVAR->shared"), "variable"));
  EXPECT_TRUE(same_value(eval("FIELD->SHARED"), "field"));
  EXPECT_TRUE(same_value(eval("AGT->SHARED"), "other area"));
  EXPECT_TRUE(same_value(eval("agt->AGENTUR+NAME"), "REISEBUERO SONNEMEIER     "));
  EXPECT_TRUE(same_value(eval("X_NAME"), "MEIER"));  // no such field: the variable
}

TEST_F(ExprTest, UnknownNamesAreErrorsThatQuoteTheExpression) {
  expect_error("NOSUCH", ExprError::Kind::UnknownName);
  expect_error("M->NAME", ExprError::Kind::UnknownName);  // a field, not a variable
  expect_error("FIELD->X_NAME", ExprError::Kind::UnknownName);
  // A qualified lookup stays in the aliased area, which has no NAME, and does not fall back to the
  // current record.
  expect_error("AGT->NAME", ExprError::Kind::UnknownName);
  expect_error("XYZ->NAME", ExprError::Kind::UnknownName);
  try {
    compile("NAME = X_NAMX");
    FAIL();
  } catch (const ExprError& e) {
    EXPECT_STREQ(e.what(), "unknown field or variable X_NAMX in expression \"NAME = X_NAMX\"");
    // Offset 7 is where X_NAMX begins in "NAME = X_NAMX".
    EXPECT_EQ(e.position(), 7u);
  }
}

TEST_F(ExprTest, NoBindingsKnowNoNames) {
  // Empty bindings leave no record, variables, functions or clock, yet clock-free built-ins still
  // work. ctod('01.02.03') gives 1 February 2003 because years below 60 fall in the 2000s.
  bindings = Bindings{};
  expect_error("NAME", ExprError::Kind::UnknownName);
  EXPECT_TRUE(same_value(eval("upper('a')+dtos(ctod('01.02.03'))"), "A20030201"));
}

TEST_F(ExprTest, FilterReadsCurrentRecordAndVariablesOnEveryEvaluation) {
  // The compiled filter reads the field and the variables' storage live. Trace: MEIER matches
  // MEIER, then SCHULZ differs, then the record becomes SCHULZ, and finally X_VON of 1 February
  // lies after 31 January.
  Expr filter = compile("NAME = X_NAME .AND. H_ABFLGDAT >= X_VON");
  EXPECT_TRUE(filter.eval_logical());
  x_name = "SCHULZ";  // the form variable changes: no recompiling
  EXPECT_FALSE(filter.eval_logical());
  rec.at("NAME") = Value("SCHULZ    ");  // the next record
  EXPECT_TRUE(filter.eval_logical());
  x_von = ymd(2024, 2, 1);
  EXPECT_FALSE(filter.eval_logical());
}

TEST_F(ExprTest, ScopedFormVariablesLiveAsLongAsTheirBinding) {
  std::string form_agt = "AB1";
  {
    // The Binding returned by bind_scoped removes the variable on reset. An expression compiled
    // against it then throws Runtime instead of reading the string.
    Binding b = vars.bind_scoped("X_AGT", &form_agt);
    Expr filter = compile("X_AGT = 'AB1'");
    EXPECT_TRUE(filter.eval_logical());
    form_agt = "XY2";
    EXPECT_FALSE(filter.eval_logical());
    b.reset();
    EXPECT_FALSE(vars.contains("X_AGT"));
    // The filter outlived the form: an error, not a read of freed storage.
    try {
      filter.eval();
      ADD_FAILURE() << "read an ended binding";
    } catch (const ExprError& e) {
      EXPECT_EQ(e.kind(), ExprError::Kind::Runtime);
      EXPECT_STREQ(e.what(), "variable X_AGT is no longer defined in expression \"X_AGT = 'AB1'\"");
    }
  }
  // Once the binding is gone, the name no longer compiles at all.
  expect_error("X_AGT", ExprError::Kind::UnknownName);
}

TEST_F(ExprTest, NewerBindingHidesOlderUntilItEnds) {
  std::string inner = "inner";
  Expr before = compile("X_NAME");
  std::optional<Binding> b;
  // Binding "x_name" in lower case shadows X_NAME. Expressions compiled before keep the old
  // binding, and reset brings the older binding back.
  b.emplace(vars.bind_scoped("x_name", &inner));
  Expr during = compile("X_NAME");
  EXPECT_EQ(before.eval_text(), "MEIER");  // keeps what it was compiled against
  EXPECT_EQ(during.eval_text(), "inner");
  EXPECT_EQ(vars.get("X_NAME"), Value("inner"));
  b.reset();
  EXPECT_EQ(vars.get("X_NAME"), Value("MEIER"));
  EXPECT_TRUE(same_value(eval("X_NAME"), "MEIER"));
}

TEST_F(ExprTest, BindingMayOutliveTheRegistry) {
  std::string v = "x";
  // The Binding is created empty and assigned later. Destroying its registry makes it inactive,
  // and reset then has nothing to do.
  Binding b;
  {
    Variables local;
    b = local.bind_scoped("X_TMP", &v);
    EXPECT_TRUE(b.active());
  }
  EXPECT_FALSE(b.active());
  b.reset();  // nothing left to unbind
}

TEST_F(ExprTest, DynamicVariablesAndGetters) {
  vars.set("AKTFELD", Value("NAME"));
  EXPECT_TRUE(same_value(eval("AKTFELD"), "NAME"));
  // set replaces a dynamic variable even with a value of another type: 2 * 2 = 4.
  vars.set("aktfeld", Value(2));
  EXPECT_TRUE(same_value(eval("AKTFELD*2"), 4));
  EXPECT_TRUE(vars.release("AKTFELD"));
  // release returns whether anything was removed.
  EXPECT_FALSE(vars.release("AKTFELD"));
  EXPECT_FALSE(vars.contains("AKTFELD"));
  // set refuses names bound to storage and names that are not valid identifiers. bind refuses
  // invalid names too.
  EXPECT_THROW(vars.set("X_NAME", Value("no")), std::invalid_argument);  // bound to storage
  EXPECT_THROW(vars.set("1ABC", Value(1)), std::invalid_argument);
  EXPECT_THROW(vars.bind("BAD NAME", &x_name), std::invalid_argument);

  int calls = 0;
  // The getter runs on each evaluation, so the counter gives 1, then 2. Its declared type is
  // Number, so a getter that produces text makes evaluation fail with Type.
  vars.bind("P_ZAEHLER", VarGetter{Type::Number, [&](Value& out) { out.set_number(++calls); }});
  Expr e = compile("P_ZAEHLER+0");
  EXPECT_DOUBLE_EQ(e.eval_number(), 1);
  EXPECT_DOUBLE_EQ(e.eval_number(), 2);
  vars.bind("P_FALSCH", VarGetter{Type::Number, [](Value& out) { out.set_text("x"); }});
  expect_error("P_FALSCH+1", ExprError::Kind::Type);
}

struct Globals {
  std::string P_AGT = "001";
  double P_JAHR_D = 2024;
  int P_JAHR = 2024;
  text::Date P_HEUTE;
  bool P_ONLINE = true;
};

// The table maps names to members of different types: text, double, int, date and logical.
constexpr MemberName<Globals> kGlobalNames[] = {
    {"P_AGT", &Globals::P_AGT},       {"P_JAHR_D", &Globals::P_JAHR_D}, {"P_JAHR", &Globals::P_JAHR},
    {"P_HEUTE", &Globals::P_HEUTE},   {"P_ONLINE", &Globals::P_ONLINE},
};

TEST_F(ExprTest, TypedGlobalsBindByTheirNameTable) {
  Globals g;
  g.P_HEUTE = ymd(2024, 5, 1);
  // Each entry is bound to that member of g, so later changes to g show up in the expression.
  bind_members(vars, g, kGlobalNames);
  Expr e = compile("P_AGT+str(P_JAHR,4)+str(P_JAHR_D,5)+dtos(P_HEUTE)+iif(P_ONLINE,'J','N')");
  // Trace: "001" + "2024" + " 2024" (width 5) + "20240501" + "J".
  EXPECT_EQ(e.eval_text(), "0012024 202420240501J");
  g.P_AGT = "002";
  g.P_ONLINE = false;
  EXPECT_EQ(e.eval_text(), "0022024 202420240501N");
  EXPECT_EQ(compile("P_JAHR").eval_print(), "      2024");  // an int shows without decimals
}

TEST_F(ExprTest, RegisteredFunctionsAreCalledOnEveryEvaluation) {
  bool deleted = false;
  double recno = 7;
  functions.add_logical("DELETED", [&] { return deleted; });
  functions.add_number("RECNO", [&] { return recno; });
  Function twice;
  twice.result = Type::Text;
  // Of the two parameters only the first is required. The callback uses a count of 2 when the
  // second is missing.
  twice.params = {Type::Text, Type::Number};
  twice.required = 1;
  twice.call = [](std::span<const Value> args, Value& out) {
    int n = args.size() > 1 ? static_cast<int>(args[1].number()) : 2;
    std::string s;
    for (int i = 0; i < n; ++i) s += args[0].text();
    out.set_text(s);
  };
  functions.add("TWICE", std::move(twice));

  Expr e = compile(".NOT. DELETED() .AND. RECNO() > 5");
  EXPECT_TRUE(e.eval_logical());
  deleted = true;
  EXPECT_FALSE(e.eval_logical());
  EXPECT_TRUE(same_value(eval("dele()"), true));  // abbreviated like a built-in
  EXPECT_TRUE(same_value(eval("twice('ab')"), "abab"));
  EXPECT_TRUE(same_value(eval("twice('ab', 3)"), "ababab"));
  expect_error("twice(1)", ExprError::Kind::Type);
  expect_error("twice()", ExprError::Kind::Argument);
  // twice() lacks its required argument, and RECNO was registered without parameters, so both fail
  // with Argument.
  expect_error("recno(1)", ExprError::Kind::Argument);

  // A registered function wins over a built-in one of the same name.
  functions.add_number("LEN", [] { return 99.0; });
  EXPECT_TRUE(same_value(eval("len()"), 99));
}

TEST_F(ExprTest, RegisteredFunctionReturningTheWrongTypeIsAnError) {
  Function bad;
  bad.result = Type::Number;
  bad.call = [](std::span<const Value>, Value& out) { out.set_text("x"); };
  functions.add("BAD", std::move(bad));
  // The declared result type is checked against what the call produced. A Function without a call
  // is refused when it is added.
  expect_error("BAD()+1", ExprError::Kind::Type);
  Function no_body;
  EXPECT_THROW(functions.add("NOBODY", std::move(no_body)), std::invalid_argument);
}

// ---- macros ----

TEST_F(ExprTest, MacrosExpandTextVariablesOnly) {
  // A "&NAME" is replaced by the value of a text variable, and a following '.' ends the name and
  // is consumed, so "..DBF" keeps one dot. Unknown or non-text names stay as written.
  std::string pfad = "/daten/";
  std::string nr = "3";
  vars.bind("P_PFAD", &pfad);
  vars.bind("P_BC_NR", &nr);
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"&P_PFAD.TMPA_&P_BC_NR..DBF", "/daten/TMPA_3.DBF"},
      {"&p_pfad", "/daten/"},
      {"copy &P_PFAD&P_BC_NR x", "copy /daten/3 x"},
      {"&NOSUCH.x", "&NOSUCH.x"},    // unknown: left as written
      {"&X_BETRAG", "&X_BETRAG"},    // not a text
      {"MILES&SMILES: & 1 &", "MILES&SMILES: & 1 &"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(expand_macros(in, vars), out) << in;
}

TEST_F(ExprTest, MacroExpansionIsNeverEvaluated) {
  // The expanded value is not parsed again, so its quotes stay literal characters.
  std::string evil = "\"+chr(65)+\"";
  vars.bind("X_EVIL", &evil);
  EXPECT_EQ(expand_macros("&X_EVIL", vars), "\"+chr(65)+\"");
  // Inside a text literal of an expression the value is inserted as text.
  EXPECT_TRUE(same_value(eval("'[&X_EVIL.]'"), "[\"+chr(65)+\"]"));
  // Outside a text a macro is refused rather than compiled.
  expect_error("&X_EVIL", ExprError::Kind::Syntax);
}

TEST_F(ExprTest, MacroInsideTextFollowsTheVariable) {
  std::string drive = "A";
  vars.bind("X_LW", &drive);
  // The macro inside a text literal is resolved on each evaluation, so changing the variable
  // changes the result.
  Expr e = compile("'&X_LW.:\\BH_EXP.TXT'");
  EXPECT_EQ(e.eval_text(), "A:\\BH_EXP.TXT");
  drive = "B";
  EXPECT_EQ(e.eval_text(), "B:\\BH_EXP.TXT");
  // Inside a literal, too, unknown and non-text names stay as written.
  EXPECT_TRUE(same_value(eval("'&UNKNOWN. &X_BETRAG'"), "&UNKNOWN. &X_BETRAG"));
}

}  // namespace
}  // namespace pelora::expr::testing
