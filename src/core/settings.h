#pragma once
// Company settings as typed keys. A subsystem declares each setting it reads
// where it reads it, with its name (as stored in NAME of the settings table
// PLR_OPT) and its default, and registers it in its install function:
//
//   inline constexpr core::Flag kAutoAdvance{"booking menu auto-advance"};
//   ...
//   reg.setting(kAutoAdvance.def());            // in install(Registry&)
//   if (st.settings.get(kAutoAdvance)) ...      // where it is used
//
// The default is the behaviour without the installation's variant, so a
// setting nobody wrote reads as its default. How values are written in WERT:
//   flag       "J" on, "N" off
//   text       the text as typed, trailing blanks dropped
//   user name  trimmed, upper case, at most 18 characters
//   words      an argument vector written as its words separated by blanks
//   folder     an absolute Linux path, trailing blanks dropped

#include <cstdint>
#include <string_view>

namespace pelora::core {

// How a setting's value is written in WERT.
enum class SettingKind : std::uint8_t { Flag, Text, UserName, Words, Folder };

// One declared setting: name, kind and its default as written in WERT.
struct SettingDef {
  std::string_view name;
  SettingKind kind = SettingKind::Flag;
  std::string_view default_text;
};

// A "J"/"N" setting.
struct Flag {
  std::string_view name;
  bool default_value = false;
  constexpr SettingDef def() const { return {name, SettingKind::Flag, default_value ? "J" : "N"}; }
};

// A free text setting.
struct TextSetting {
  std::string_view name;
  std::string_view default_value = {};
  constexpr SettingDef def() const { return {name, SettingKind::Text, default_value}; }
};

// A user name setting (compared with the logged-in user's name).
struct UserNameSetting {
  std::string_view name;
  std::string_view default_value = {};
  constexpr SettingDef def() const { return {name, SettingKind::UserName, default_value}; }
};

// An argument vector (a command without a shell), blank-separated words.
struct WordsSetting {
  std::string_view name;
  std::string_view default_value = {};
  constexpr SettingDef def() const { return {name, SettingKind::Words, default_value}; }
};

}  // namespace pelora::core
