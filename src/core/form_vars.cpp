/*
 * A VarList names typed members. VarScope binds all of them to the evaluator for its lifetime, and
 * FilterScope sets an area filter over them and clears it before the bindings go.
 */
#include "core/form_vars.h"

#include <exception>
#include <type_traits>

#include "platform/text/strings.h"

namespace pelora::core {

VarList& VarList::add(std::string_view name, Ref ref, int width, int decimals) {
  vars_.push_back(Var{std::string(name), ref, width, decimals});
  return *this;
}

const VarList::Var* VarList::find(std::string_view name) const {
  // Comparison ignores case; with duplicate names the first one added wins.
  const std::string want = text::upper(name);
  for (const Var& v : vars_)
    if (text::upper(v.name) == want) return &v;
  return nullptr;
}

VarScope::VarScope(expr::Variables& vars, const VarList& list) {
  // A FieldBinding becomes a getter that copies its get function; a pointer becomes a const
  // pointer to the member.
  const auto ref = [](const auto& r) -> expr::VarRef {
    if constexpr (std::is_same_v<std::decay_t<decltype(r)>, ui::FieldBinding>)
      return expr::VarGetter{r.type, [get = r.get](expr::Value& v) { v = get(); }};
    else
      return static_cast<const std::remove_pointer_t<std::decay_t<decltype(r)>>*>(r);
  };
  for (const VarList::Var& v : list.vars()) bindings_.push_back(vars.bind_scoped(v.name, std::visit(ref, v.ref)));
}

FilterScope::FilterScope(db::WorkArea& area, expr::Variables& vars, const VarList& list)
    : area_(area), table_id_(area.table_id()), scope_(vars, list) {}

FilterScope::~FilterScope() {
  try {
    // Cleared only if the same table is still open and the filter text is still the one set here.
    // Errors are swallowed because this runs in a destructor.
    if (area_.used() && area_.table_id() == table_id_ && !text_.empty() && area_.filter_text() == text_)
      area_.clear_filter();
  } catch (const std::exception&) {
  }
}

void FilterScope::set(std::string_view condition) {
  // The filter is set before text_ changes, so if set_filter throws, text_ keeps the old text.
  area_.set_filter(condition);
  text_ = std::string(condition);
}

}  // namespace pelora::core
