/*
 * Collects at start-up what each subsystem registers: entry routines by name, hot keys per
 * business variant, report functions and company settings. The four lists are filled through
 * entry(), hot_key(), report() and setting(), which throw std::logic_error on conflicting
 * registrations, and are then read back by the menu (find_entry, hot_keys_for) and copied into a
 * station's ReportRegistry by apply_reports().
 */
#include "core/registry.h"

#include <stdexcept>
#include <utility>

#include "core/station.h"
#include "core/toolkit.h"
#include "platform/text/strings.h"

namespace pelora::core {

// Blanks are trimmed first, so " V1 " gives kVariantV1; any text other than the three known ones,
// the empty one included, falls to kVariantV3.
Variant variant_of(std::string_view p_version) {
  const std::string_view v = text::alltrim(p_version);
  if (v == "A") return kVariantA;
  if (v == "V1") return kVariantV1;
  if (v == "V2") return kVariantV2;
  return kVariantV3;
}

void not_available(Station& st) { WARN(st, st.say(kNotAvailable)); }

void Registry::entry(std::string_view name, EntryFn fn) {
  // An empty std::function is refused here, so find_entry never hands back a routine that cannot
  // be called.
  if (name.empty() || !fn) throw std::logic_error("an entry needs a name and a routine");
  if (!entries_.emplace(std::string(name), std::move(fn)).second)
    throw std::logic_error("entry registered twice: " + std::string(name));
}

// Two bindings clash only when they share a variant bit: key bound in kTourOperator (6) then in
// kVariantV2 (4) gives 6 & 4 = 4 and throws, while the same key in kVariantA (1) gives 0 and is
// accepted.
void Registry::hot_key(int key, std::string_view name, Variants variants) {
  for (const HotKeyDef& h : hot_keys_)
    if (h.key == key && (h.variants & variants) != 0)
      throw std::logic_error("hot key bound twice (" + h.entry + ", " + std::string(name) + ")");
  hot_keys_.push_back(HotKeyDef{key, std::string(name), variants});
}

void Registry::report(std::string_view name, ReportFunction fn) {
  reports_.emplace_back(std::string(name), std::move(fn));
}

// Names are compared case-blind; a repeat with the same kind and default text is ignored, so two
// subsystems may both declare a setting they share.
void Registry::setting(const SettingDef& def) {
  for (const SettingDef& s : settings_) {
    if (text::upper(s.name) != text::upper(def.name)) continue;
    if (s.kind != def.kind || s.default_text != def.default_text)
      throw std::logic_error("company setting declared twice differently: " + std::string(def.name));
    return;
  }
  settings_.push_back(def);
}

// The transparent comparator of entries_ lets the string_view be looked up without building a
// std::string; the pointer points into the map itself.
const EntryFn* Registry::find_entry(std::string_view name) const {
  const auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

// Names come out sorted, in the map's order, not in registration order.
std::vector<std::string> Registry::entry_names() const {
  std::vector<std::string> names;
  for (const auto& [name, fn] : entries_) names.push_back(name);
  return names;
}

std::vector<HotKeyDef> Registry::hot_keys_for(std::string_view p_version) const {
  const Variant v = variant_of(p_version);
  std::vector<HotKeyDef> out;
  for (const HotKeyDef& h : hot_keys_)
    if (h.variants & v) out.push_back(h);
  return out;
}

void Registry::apply_reports(ReportRegistry& reports) const {
  for (const auto& [name, fn] : reports_) reports.add(name, fn);
}

}  // namespace pelora::core
