// Conditions as a work area evaluates them (filter, count, locate: read in
// place from the file, dates compared as stored) against the language's
// rules on plain values: every condition of the table, over records with
// edge values, selects the same records both ways, with the variables bound
// as a form binds them and as values the evaluator holds, and again after
// the variables changed under a filter that stays set.

#include <set>

#include "db_fixture.h"
#include "platform/db/field_codec.h"

namespace pelora::db::testing {
namespace {

// The fields of one raw record as values whose type is known only at run
// time, so that every operator goes through the rules on plain values and
// nothing is read in place: the reference the compiled form must agree with.
class PlainRecord final : public expr::Scope {
 public:
  PlainRecord(const std::vector<FieldDesc>& fields, const char* const& record)
      : fields_(fields), record_(record) {}

  std::unique_ptr<expr::Accessor> find(std::string_view name) const override {
    for (const FieldDesc& f : fields_)
      if (f.name == name) return std::make_unique<Plain>(f, record_);
    return nullptr;
  }

 private:
  class Plain final : public expr::Accessor {
   public:
    Plain(const FieldDesc& f, const char* const& record) : f_(f), record_(record) {}
    expr::Type type() const override { return expr::Type::Nil; }
    void value(expr::Value& out) const override {
      const std::string_view raw(record_ + f_.offset, static_cast<std::size_t>(f_.width));
      switch (f_.type) {
        case FieldType::Character: out.set_text(raw); return;
        case FieldType::Numeric: out.set_number(parse_number(raw)); return;
        case FieldType::Date: out.set_date(parse_date(raw)); return;
        case FieldType::Logical: out.set_logical(parse_logical(raw)); return;
      }
    }

   private:
    const FieldDesc& f_;
    const char* const& record_;
  };

  const std::vector<FieldDesc>& fields_;
  const char* const& record_;
};

// The variables a condition names, with their values.
struct Vars {
  text::Date von = *text::Date::from_ymd(2024, 3, 1);
  text::Date bis = *text::Date::from_ymd(2024, 6, 30);
  text::Date leer;
  std::string name = "MEIER";
  std::string buchst = "M";
  double nr = -3;
  bool ok = true;

  // As a form binds its members: typed, read where they live.
  std::vector<expr::Binding> bind_typed(expr::Variables& v) {
    std::vector<expr::Binding> b;
    b.push_back(v.bind_scoped("X_VON", &von));
    b.push_back(v.bind_scoped("X_BIS", &bis));
    b.push_back(v.bind_scoped("X_LEER", &leer));
    b.push_back(v.bind_scoped("X_NAME", &name));
    b.push_back(v.bind_scoped("X_BUCHST", &buchst));
    b.push_back(v.bind_scoped("X_NR", &nr));
    b.push_back(v.bind_scoped("X_OK", &ok));
    return b;
  }
  // As values the evaluator holds (any type).
  void set_dynamic(expr::Variables& v) const {
    v.set("X_VON", expr::Value(von));
    v.set("X_BIS", expr::Value(bis));
    v.set("X_LEER", expr::Value(leer));
    v.set("X_NAME", expr::Value(name));
    v.set("X_BUCHST", expr::Value(buchst));
    v.set("X_NR", expr::Value(nr));
    v.set("X_OK", expr::Value(ok));
  }
};

const char* const kConditions[] = {
    // Dates against variables, constants and the empty date, either side.
    "DATUM >= X_VON .and. DATUM <= X_BIS",
    "DATUM = X_VON", "DATUM == X_VON", "DATUM # X_VON", "DATUM != X_VON",
    "DATUM < X_VON", "DATUM > X_VON", "DATUM <= X_BIS",
    "X_VON <= DATUM", "X_BIS > DATUM", "X_VON = DATUM",
    "DATUM = X_LEER", "DATUM > X_LEER", "DATUM < X_LEER", "DATUM >= X_LEER",
    "DATUM < ctod('01.01.90')", "DATUM >= ctod('31.12.99')", "DATUM = ctod('')",
    "DATUM > ctod('01.01.1000')", "DATUM > ctod('01.01.1000') - 400000",
    "DATUM = DATUM", "DATUM - 1 < DATUM", "empty(DATUM)", "dtos(DATUM) < '2024'",
    // Texts: trailing blanks, exact comparison, order, containment, umlauts.
    "NAME = X_NAME", "NAME == X_NAME", "NAME # X_NAME", "NAME < X_NAME", "NAME >= X_NAME",
    "X_NAME = NAME", "X_NAME $ NAME", "trim(X_NAME) $ NAME", "NAME = ''", "NAME == '          '",
    "LEFT(NAME, 1) = X_BUCHST", "SUBSTR(NAME, 2, 1) = '\x81'", "NAME > 'M\x81'", "upper(NAME) = 'MEIER'",
    // Numbers, negative ones included; logicals; deleted records.
    "NR < X_NR", "NR = X_NR", "BETRAG < 0", "BETRAG = -12.5", "-BETRAG > X_NR", "NR >= -3 .and. NR <= 0",
    "AKTIV", "!AKTIV", "AKTIV = X_OK", "AKTIV # X_OK",
    "deleted()", "!deleted() .and. DATUM >= X_VON",
    // The shape of a filtered list, and mixed logic.
    "DATUM >= X_VON .and. DATUM <= X_BIS .and. AKTIV .and. LEFT(NAME, 1) = X_BUCHST",
    ".not. (DATUM > X_VON .or. NAME = 'MEIER') .or. NR < X_NR",
};

class ConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DbfFile::create(tmp.path() / "LEUTE.DBF", people_fields());
    ASSERT_TRUE(st.areas.use(1, "LEUTE", OpenMode::Exclusive));
    WorkArea& a = st.areas.area(1);
    add_people(a, {
                      {"", "", 0, 0, "", false},                         // all blank
                      {"MEIER", "Anna", -3, -12.5, "20240301", true},    // trailing blanks, negatives
                      {"M\x81LLER", "J\x94rg", 7, 0.01, "20240630", true},  // umlauts in cp850
                      {"\x8ERGER", "", -1, -0.01, "19991231", false},
                      {"meier", "x", 12, 99999.99, "20240415", true},    // lower case
                      {"MEIER", "Bert", 0, 0, "00010101", true},         // the first date
                      {"MAYER", "", 5, 1, "99991231", true},             // the last date
                      {"MEIER", "Del", -3, -12.5, "20240415", true},     // deleted below
                  });
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    a.go_to(8);
    ASSERT_TRUE(a.rlock());
    a.delete_record();
    a.unlock();
    // Stored bytes that are no date read as the empty date.
    for (const char* raw : {"20240231", "2024    ", "00000000", "2024-3-1", "        "}) {
      ASSERT_TRUE(a.append_blank());
      a.set_text("NAME", "MEIER");
      a.set_raw(a.field("DATUM"), raw);
      a.set_logical("AKTIV", true);
      a.unlock();
    }
  }

  // The records `condition` holds for, by the rules on plain values, with
  // the variables' values as they are in `v` (held by a registry of its own).
  std::set<std::uint32_t> reference(const char* condition, const Vars& v) {
    WorkArea& a = st.areas.area(1);
    expr::Variables vars;
    v.set_dynamic(vars);
    const char* record = nullptr;
    PlainRecord scope(a.fields(), record);
    expr::Functions functions;
    functions.add_logical("DELETED", [&] { return record[0] == '*'; });
    expr::Bindings b{&scope, &vars, &functions, nullptr};
    expr::Expr e = expr::Expr::compile(condition, b);
    std::set<std::uint32_t> out;
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
      a.go_to(r);
      std::string raw(a.raw_record());
      record = raw.data();
      if (e.eval_logical()) out.insert(r);
    }
    return out;
  }

  // The records the area shows with `condition` as its filter, and those a
  // locate finds, in natural order.
  std::set<std::uint32_t> walked(WorkArea& a) {
    std::set<std::uint32_t> out;
    for (a.go_top(); !a.eof(); a.skip()) out.insert(a.recno());
    return out;
  }
  std::set<std::uint32_t> located(WorkArea& a, const char* condition) {
    std::set<std::uint32_t> out;
    for (bool f = a.locate(condition); f; f = a.continue_locate()) out.insert(a.recno());
    return out;
  }

  pelora::testing::TempDir tmp;
  Station st{tmp.path()};
};

TEST_F(ConditionTest, CompiledConditionsSelectWhatThePlainRulesSelect) {
  WorkArea& a = st.areas.area(1);
  int selective = 0;  // conditions that hold for some records and not for others
  for (bool dynamic : {false, true}) {
    for (const char* c : kConditions) {
      SCOPED_TRACE(std::string(c) + (dynamic ? " (variables held by the evaluator)" : " (form variables)"));
      Vars v;
      std::vector<expr::Binding> typed;
      if (dynamic) v.set_dynamic(st.vars);
      else typed = v.bind_typed(st.vars);
      const std::set<std::uint32_t> want = reference(c, v);
      if (!want.empty() && want.size() < a.lastrec()) ++selective;

      a.clear_filter();
      EXPECT_EQ(located(a, c), want);
      EXPECT_EQ(a.count(c), want.size());
      a.set_filter(c);
      EXPECT_EQ(walked(a), want);

      // The filter stays set while the variables change: it reads their
      // values as they are now.
      v.von = *text::Date::from_ymd(1999, 12, 31);
      v.bis = *text::Date::from_ymd(2024, 4, 15);
      v.leer = text::Date::from_day_number(6000000);  // past the last date a field holds
      v.name = "M\x81LLER";
      v.buchst = "\x8E";
      v.nr = 0;
      v.ok = false;
      if (dynamic) v.set_dynamic(st.vars);
      EXPECT_EQ(walked(a), reference(c, v));
      a.clear_filter();
      typed.clear();
      if (dynamic)
        for (const char* n : {"X_VON", "X_BIS", "X_LEER", "X_NAME", "X_BUCHST", "X_NR", "X_OK"}) st.vars.release(n);
    }
  }
  EXPECT_GT(selective, 80) << "the records should tell the conditions apart";
}

// A variable whose value has a type the comparison does not take: the
// filter fails as the plain rules fail, with the same message.
TEST_F(ConditionTest, AVariableOfTheWrongTypeFailsAsThePlainRulesFail) {
  WorkArea& a = st.areas.area(1);
  const struct {
    const char* condition;
    expr::Value wrong;
  } kMixed[] = {{"DATUM >= X_ANY", expr::Value(true)}, {"X_ANY < DATUM", expr::Value("20240301")},
                {"NAME = X_ANY", expr::Value(1.0)},     {"X_ANY $ NAME", expr::Value(true)},
                {"NR > X_ANY", expr::Value("1")},       {"AKTIV = X_ANY", expr::Value(1.0)},
                {"NAME = X_ANY", expr::Value()}};
  for (const auto& m : kMixed) {
    SCOPED_TRACE(m.condition);
    st.vars.set("X_ANY", m.wrong);
    std::string compiled, plain;
    try {
      a.set_filter(m.condition);
      a.go_top();
    } catch (const expr::ExprError& e) {
      compiled = e.what();
    }
    a.clear_filter();
    a.go_to(2);
    const std::string raw(a.raw_record());
    const char* record = raw.data();
    PlainRecord scope(a.fields(), record);
    expr::Bindings b{&scope, &st.vars, nullptr, nullptr};
    try {
      expr::Expr::compile(m.condition, b).eval_logical();
    } catch (const expr::ExprError& e) {
      plain = e.what();
    }
    EXPECT_FALSE(compiled.empty());
    EXPECT_EQ(compiled, plain);
    st.vars.release("X_ANY");
  }
}

// Two stations on a table of two records with an index by name, both in
// record order: "here" walks, "there" appends.
class ConditionAppendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DbfFile::create(dir.path() / "T.DBF", people_fields());
    {
      Station s(dir.path());
      ASSERT_TRUE(s.areas.use(1, "T", OpenMode::Exclusive));
      add_people(s.areas.area(1), {{"A", "", 1}, {"C", "", 3}});
      s.areas.area(1).create_index(dir.path() / "T_NAME.NTX", "NAME");
    }
    for (Station* s : {&here, &there}) {
      ASSERT_TRUE(s->areas.use(1, "T", OpenMode::Shared));
      ASSERT_TRUE(s->areas.area(1).add_index(dir.path() / "T_NAME.NTX"));
      s->areas.area(1).set_order(0);
    }
  }
  void append_there(const char* name, double nr) { add_people(there.areas.area(1), {{name, "", nr}}); }

  pelora::testing::TempDir dir;
  Station here{dir.path()}, there{dir.path()};
};

// Another station appends a record and its key while this one walks by the
// index: the record the index names lies past the count this station last
// read, and the filter and a locate test that record, not a blank one.
TEST_F(ConditionAppendTest, AFilterAndALocateTestARecordAnotherStationJustAppended) {
  WorkArea& a = here.areas.area(1);
  a.set_order(1);
  a.go_top();
  a.set_filter("NR = 2");
  append_there("B", 2);
  a.go_top();
  EXPECT_FALSE(a.eof());
  EXPECT_EQ(a.recno(), 3u);
  a.clear_filter();
  append_there("D", 4);
  EXPECT_TRUE(a.locate("NR = 4"));
  EXPECT_EQ(a.recno(), 4u);
}

// A pass (a count, a copy, a sort) takes the records the table had when it
// began: one another station appends meanwhile is not part of it, by the
// index as in record order.
TEST_F(ConditionAppendTest, APassLeavesOutWhatIsAppendedMeanwhile) {
  // The first record tested has the other station append one that sorts
  // next.
  bool appended = false;
  here.functions.add_logical("ELSEWHERE", [&] {
    if (!appended) append_there("B", 2);
    appended = true;
    return true;
  });
  WorkArea& a = here.areas.area(1);
  for (int order : {0, 1}) {
    SCOPED_TRACE(order);
    a.set_order(order);
    const std::uint64_t before = a.lastrec();
    appended = false;
    EXPECT_EQ(a.count("ELSEWHERE()"), before);
    EXPECT_EQ(a.lastrec(), before + 1);
    appended = false;
    EXPECT_EQ(a.count("ELSEWHERE() .and. empty(NAME)"), 0u);
  }
}

}  // namespace
}  // namespace pelora::db::testing
