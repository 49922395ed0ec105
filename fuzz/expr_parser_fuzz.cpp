// libFuzzer target: any bytes as an expression text. Compiling and evaluating
// must end in a value or an ExprError, never a crash, a hang or a sanitizer
// report. Also feeds the same bytes to the "&" macro expansion.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/expr/expr.h"
#include "platform/expr/variables.h"

namespace {

using namespace pelora::expr;
using pelora::text::Date;

// A fixed record for the compiler to resolve field names against. Any name other than the three
// below returns nullptr.
class Record final : public Scope {
 public:
  std::unique_ptr<Accessor> find(std::string_view name) const override {
    if (name == "NAME") return std::make_unique<Text>("MEIER     ");
    if (name == "BEM") return std::make_unique<Text>("STORNO (K)");
    if (name == "NETTO") return std::make_unique<Number>();
    return nullptr;
  }
  std::unique_ptr<Accessor> find_qualified(std::string_view alias,
                                           std::string_view name) const override {
    // A qualified name reaches the same fields only under alias "AGT". Any other alias returns
    // nullptr.
    return alias == "AGT" ? find(name) : nullptr;
  }

 private:
  // Holds only a view. That is enough here because every value passed in is a string literal,
  // which lives for the whole program.
  struct Text final : Accessor {
    explicit Text(std::string_view v) : v_(v) {}
    Type type() const override { return Type::Text; }
    std::string_view text() const override { return v_; }
    std::string_view v_;
  };
  struct Number final : Accessor {
    Type type() const override { return Type::Number; }
    double number() const override { return 1234.5; }
    NumberFormat number_format() const override { return {9, 2}; }
  };
};

class Clock final : public TimeSource {
 public:
  // A fixed day and time, so every input evaluates the same way on every run and a crash can be
  // replayed.
  Date today() const override { return *Date::from_ymd(2024, 3, 15); }
  int seconds_since_midnight() const override { return 3600; }
};

// Binds the variables to pointers at its own members, so a World must stay where it was built.
struct World {
  Record rec;
  Variables vars;
  Functions functions;
  Clock clock;
  std::string x_name = "MEIER";
  double x_num = 7;
  Date x_von = *Date::from_ymd(2024, 1, 1);
  bool x_ok = true;
  World() {
    vars.bind("X_NAME", &x_name);
    vars.bind("X_NUM", &x_num);
    vars.bind("X_VON", &x_von);
    vars.bind("X_OK", &x_ok);
    vars.set("DYN", Value("dyn"));
    functions.add_logical("DELETED", [] { return false; });
    functions.add_number("RECNO", [] { return 3.0; });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Created once and never deleted, so the bound member pointers stay valid across all inputs and
  // no destructor runs at exit.
  static World* world = new World();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)expand_macros(text, world->vars);
  try {
    Expr e = Expr::compile(text, Bindings{&world->rec, &world->vars, &world->functions, &world->clock});
    // Evaluation runs only when compiling succeeded. An ExprError from either evaluation ends the
    // input quietly.
    try {
      Value v = e.eval();
      (void)v;
      (void)e.eval_print();
    } catch (const ExprError&) {
    }
  } catch (const ExprError&) {
  }
  return 0;
}
