/*
 * Keeps registered functions in a map keyed by upper-case name, so find must be given an already
 * upper-cased name. add checks each entry before storing it, and the two shorthands wrap a
 * callback without arguments into a Function that has no parameters.
 */
#include "platform/expr/functions.h"

#include <stdexcept>

#include "platform/expr/names.h"

namespace pelora::expr {

void Functions::add(std::string_view name, Function f) {
  if (!detail::valid_name(name))
    throw std::invalid_argument("not a function name: \"" + std::string(name) + "\"");
  if (!f.call) throw std::invalid_argument("function " + std::string(name) + " without a body");
  if (f.required > f.params.size())
    throw std::invalid_argument("function " + std::string(name) + " requires more than it takes");
  // Storing under the upper-cased name makes "recno" and "RECNO" one entry; a second add with
  // either spelling replaces the first.
  functions_.insert_or_assign(detail::upper_name(name), std::move(f));
}

void Functions::add_logical(std::string_view name, std::function<bool()> f) {
  Function fn;
  fn.result = Type::Logical;
  fn.call = [f = std::move(f)](std::span<const Value>, Value& out) { out.set_logical(f()); };
  add(name, std::move(fn));
}

void Functions::add_number(std::string_view name, std::function<double()> f) {
  Function fn;
  fn.result = Type::Number;
  fn.call = [f = std::move(f)](std::span<const Value>, Value& out) { out.set_number(f()); };
  add(name, std::move(fn));
}

const Function* Functions::find(std::string_view upper_name) const {
  // The map's transparent comparator lets the string_view be looked up without building a
  // std::string.
  auto it = functions_.find(upper_name);
  return it == functions_.end() ? nullptr : &it->second;
}

std::vector<std::string_view> Functions::names() const {
  std::vector<std::string_view> r;
  r.reserve(functions_.size());
  // The views point into the map's keys, so they stay usable as long as those entries do.
  for (const auto& [name, f] : functions_) r.push_back(name);
  return r;
}

}  // namespace pelora::expr
