/*
 * Every name passes through key_of (blanks around it dropped, upper case) before it reaches the
 * map, so add, remove and find agree on one spelling, and insert_or_assign lets a later add
 * replace an earlier function.
 */
#include "core/reports.h"

#include <cassert>
#include <utility>

#include "platform/text/strings.h"

namespace pelora::core {

std::string ReportRegistry::key_of(std::string_view name) {
  return text::upper(text::alltrim(name));
}

void ReportRegistry::add(std::string_view name, ReportFunction fn) {
  assert(fn);
  std::string key = key_of(name);
  assert(!key.empty());
  functions_.insert_or_assign(std::move(key), std::move(fn));
}

void ReportRegistry::remove(std::string_view name) {
  functions_.erase(key_of(name));
}

const ReportFunction* ReportRegistry::find(std::string_view name) const {
  const std::string key = key_of(name);
  // add asserts a non-blank key, so a blank name finds nothing without touching the map.
  if (key.empty()) return nullptr;
  const auto it = functions_.find(key);
  return it == functions_.end() ? nullptr : &it->second;
}

std::vector<std::string> ReportRegistry::names() const {
  std::vector<std::string> out;
  out.reserve(functions_.size());
  for (const auto& [name, fn] : functions_) out.push_back(name);
  return out;
}

}  // namespace pelora::core
