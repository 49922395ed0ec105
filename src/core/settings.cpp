/*
 * Checks and normalises setting values by kind, and keeps one station's declared settings and
 * stored values, both keyed by trimmed upper-case name. declare records definitions, while put and
 * load pass values through setting_text before storing them. Values loaded under undeclared names
 * are stored raw. value_text checks the stored text again on every read and falls back to the
 * default. Each typed get overload reads through value_text.
 */
#include "core/settings.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text/strings.h"

namespace pelora::core {
namespace {

constexpr std::size_t kUserNameWidth = 18;  // EINSTELL.BENUTZER

// Example: " Auto Advance " gives "AUTO ADVANCE", so find, put and load match names regardless of
// case and surrounding blanks.
std::string key_of(std::string_view name) { return text::upper(text::alltrim(name)); }

bool has_control_character(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    // The cast keeps bytes from 0x80 up from turning negative and being rejected.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

}  // namespace

// Only the blank separates words, and runs of blanks give no empty words: " a  b " gives {"a",
// "b"}.
std::vector<std::string> setting_words(std::string_view s) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) words.emplace_back(s.substr(start, i - start));
  }
  return words;
}

std::optional<std::string> setting_text(SettingKind kind, std::string_view value) {
  // This runs before every kind, so no accepted value holds a control character.
  if (has_control_character(value)) return std::nullopt;
  switch (kind) {
    case SettingKind::Flag: {
      std::string v = text::upper(text::alltrim(value));
      if (v != "J" && v != "N") return std::nullopt;
      return v;
    }
    case SettingKind::Text:
      return std::string(text::rtrim(value));
    case SettingKind::Secret:
      return std::string(text::alltrim(value));
    case SettingKind::UserName: {
      std::string v = text::upper(text::alltrim(value));
      // The width is checked after trimming, so " meier " counts as 5 characters.
      if (v.size() > kUserNameWidth) return std::nullopt;
      return v;
    }
    // Rejoining the words normalises spacing: "  ls   -l " becomes "ls -l", and blanks alone give
    // an accepted empty value.
    case SettingKind::Words: {
      std::string out;
      for (const std::string& w : setting_words(value)) {
        if (!out.empty()) out += ' ';
        out += w;
      }
      return out;
    }
    case SettingKind::Folder: {
      std::string v(text::alltrim(value));
      if (!v.empty() && v.front() != '/') return std::nullopt;
      return v;
    }
    case SettingKind::Code: {
      std::string v(text::rtrim(value));
      // Blanks alone are rejected, so put leaves the earlier code in force.
      if (v.empty()) return std::nullopt;
      return v;
    }
  }
  // Reached only for a kind outside the enumerators.
  return std::nullopt;
}

void SettingsStore::declare(const SettingDef& def) {
  // emplace keeps the first definition, so an identical redeclaration changes nothing.
  const auto [it, added] = defs_.emplace(key_of(def.name), def);
  if (!added && (it->second.kind != def.kind || it->second.default_text != def.default_text))
    throw std::logic_error("company setting declared twice differently: " + std::string(def.name));
}

void SettingsStore::declare(std::span<const SettingDef> defs) {
  for (const SettingDef& d : defs) declare(d);
}

std::vector<SettingDef> SettingsStore::defs() const {
  std::vector<SettingDef> out;
  for (const auto& [key, def] : defs_) out.push_back(def);
  // Sorted by the declared name rather than the key, so the order is case-sensitive.
  std::sort(out.begin(), out.end(), [](const SettingDef& a, const SettingDef& b) { return a.name < b.name; });
  return out;
}

const SettingDef* SettingsStore::find(std::string_view name) const {
  const auto it = defs_.find(key_of(name));
  return it == defs_.end() ? nullptr : &it->second;
}

std::string SettingsStore::value_text(const SettingDef& def) const {
  // The stored text is parsed again because load may have stored it raw before the name was
  // declared.
  if (const auto it = values_.find(key_of(def.name)); it != values_.end())
    if (std::optional<std::string> v = setting_text(def.kind, it->second)) return *v;
  return std::string(def.default_text);
}

// Parsing a flag gives only "J" or "N", so anything else reads as the default.
bool SettingsStore::get(const Flag& k) const { return value_text(k.def()) == "J"; }
std::string SettingsStore::get(const TextSetting& k) const { return value_text(k.def()); }
std::string SettingsStore::get(const UserNameSetting& k) const { return value_text(k.def()); }
std::vector<std::string> SettingsStore::get(const WordsSetting& k) const {
  return setting_words(value_text(k.def()));
}
std::string SettingsStore::get(const FolderSetting& k) const { return value_text(k.def()); }
std::string SettingsStore::get(const SecretSetting& k) const { return value_text(k.def()); }
std::string SettingsStore::get(const CodeSetting& k) const { return value_text(k.def()); }

std::string SettingsStore::text(const SettingDef& def) const { return value_text(def); }

bool SettingsStore::put(const SettingDef& def, std::string_view value) {
  std::optional<std::string> v = setting_text(def.kind, value);
  if (!v) return false;
  // A rejected value returned false above, leaving the earlier value in place.
  values_[key_of(def.name)] = std::move(*v);
  return true;
}

void SettingsStore::load(const std::vector<std::pair<std::string, std::string>>& rows) {
  for (const auto& [name, value] : rows) {
    const std::string key = key_of(name);
    if (const SettingDef* def = find(key)) {
      put(*def, value);
    } else {
      // Undeclared names are kept without any check.
      values_[key] = value;
    }
  }
}

}  // namespace pelora::core
