#pragma once
// Form variables as typed structs. A screen keeps its variables (the X_...
// names a search form fills and a filter text names) as members of one
// struct, and lists them once, by name, in a describe() member:
//
//   struct VerSearch {
//     std::string X_VER_CODE = std::string(3, ' ');
//     std::string X_VERANST = std::string(24, ' ');
//     double X_VER_LIM = 0;
//     void describe(core::VarList& v) {
//       v("X_VER_CODE", X_VER_CODE);
//       v("X_VERANST", X_VERANST);
//       v("X_VER_LIM", X_VER_LIM, 9, 2);
//     }
//   };
//
// The same list binds the members to form fields by name (core/screens.h)
// and to the expression evaluator as a unit (FilterScope below), so a
// filter text "alltrim(X_VER_CODE)$VER_CODE" reads the member. Results of
// a screen travel as return values, not as variables.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/db/work_area.h"
#include "platform/expr/variables.h"
#include "platform/text/date.h"
#include "platform/ui/form.h"

namespace pelora::core {

class VarList {
 public:
  // A variable is a typed member, or a binding that reads and writes a value
  // kept some other way (an amount in cents, a rate).
  using Ref = std::variant<std::string*, double*, text::Date*, bool*, ui::FieldBinding>;
  struct Var {
    std::string name;  // as written ("X_VER_CODE")
    Ref ref;
    int width = 10, decimals = 0;  // numbers shown without a picture
  };

  VarList& operator()(std::string_view name, std::string& v) { return add(name, &v); }
  VarList& operator()(std::string_view name, double& v, int width = 10, int decimals = 0) {
    return add(name, &v, width, decimals);
  }
  VarList& operator()(std::string_view name, text::Date& v) { return add(name, &v); }
  VarList& operator()(std::string_view name, bool& v) { return add(name, &v); }
  VarList& operator()(std::string_view name, ui::FieldBinding b) { return add(name, std::move(b)); }

  // The variable of that name (case ignored), or nullptr.
  const Var* find(std::string_view name) const;
  const std::vector<Var>& vars() const { return vars_; }

 private:
  VarList& add(std::string_view name, Ref ref, int width = 10, int decimals = 0);
  std::vector<Var> vars_;
};

// The variable list of a struct with a describe(VarList&) member.
template <class S>
VarList vars_of(S& s) {
  VarList v;
  s.describe(v);
  return v;
}

// Binds every variable of a list to the evaluator for as long as it lives.
// REQUIRES: the variables outlive the scope.
class VarScope {
 public:
  VarScope(expr::Variables& vars, const VarList& list);
  VarScope(VarScope&&) = default;
  VarScope(const VarScope&) = delete;
  VarScope& operator=(const VarScope&) = delete;

 private:
  std::vector<expr::Binding> bindings_;
};

// A filter over a work area that names form variables: the variables are
// bound for the scope, and the filter is cleared before the bindings end, so
// no read of the area ever evaluates a name that is gone. set() replaces the
// filter (an empty text: none); the scope clears it on the way out only
// when it is still the one it set.
class FilterScope {
 public:
  // REQUIRES: `area` and the variables outlive the scope.
  FilterScope(db::WorkArea& area, expr::Variables& vars, const VarList& list);
  ~FilterScope();
  FilterScope(const FilterScope&) = delete;
  FilterScope& operator=(const FilterScope&) = delete;

  // Throws expr::ExprError when the text does not compile.
  void set(std::string_view condition);
  void clear() { set({}); }
  const std::string& text() const { return text_; }

 private:
  db::WorkArea& area_;
  std::uint64_t table_id_;
  std::string text_;
  VarScope scope_;
};

}  // namespace pelora::core
