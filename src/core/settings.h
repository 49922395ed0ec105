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
//   words      an argument vector written as its words separated by one
//              blank; a word can hold no blank (no quoting), so a program
//              whose path has blanks is called through a wrapper script
//   folder     an absolute Linux path ("/mnt/zentrale"), blanks around it
//              dropped; empty is the default
//   secret     the sealed form of a secret (core/mail_secret.h: sealed
//              under the program root's key file); the settings tool seals
//              what the supervisor types and never shows or echoes it, and
//              the reader opens it where it is used; empty is the default
//   code       a code asked before a dangerous step: the slow hash of its
//              keys (core/codes.h); only the installed default may stand in
//              the clear. The settings tool hashes what it is given and
//              never lists the value.
// No value may hold a control character. The station's store (st.settings)
// holds what the table said at start-up (core/company_settings.h reads and
// writes the table); registering a key lets the settings tool list it and
// change it by name.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelora::core {

// How a setting's value is written in WERT.
enum class SettingKind : std::uint8_t { Flag, Text, UserName, Words, Folder, Secret, Code };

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

// A folder of this computer (an absolute Linux path); empty by default.
struct FolderSetting {
  std::string_view name;
  std::string_view default_value = {};
  constexpr SettingDef def() const { return {name, SettingKind::Folder, default_value}; }
};

// A secret shared with something outside (a key two installations share):
// stored sealed, never shown. get() gives the sealed form; open it with
// core::open_mail_password(st.paths.root(), ...).
struct SecretSetting {
  std::string_view name;
  constexpr SettingDef def() const { return {name, SettingKind::Secret, {}}; }
};

// A code (stored hashed; the default is the installed code).
struct CodeSetting {
  std::string_view name;
  std::string_view default_value = {};
  constexpr SettingDef def() const { return {name, SettingKind::Code, default_value}; }
};

// The value as it is written in WERT for a setting of this kind (see the
// list above), or nullopt when `value` is not one the kind takes.
std::optional<std::string> setting_text(SettingKind kind, std::string_view value);

// The words of a words setting.
std::vector<std::string> setting_words(std::string_view text);

// The company settings of one station: the declared settings and the
// values in force (the stored ones; a setting without one reads as its
// default).
class SettingsStore {
 public:
  // ---- Declared settings -----------------------------------------------------

  // Makes a setting known by name. Declaring it again is harmless.
  // REQUIRES: not declared before with another kind or default (else
  // std::logic_error: two owners disagreeing on a setting is a mistake).
  void declare(const SettingDef& def);
  void declare(std::span<const SettingDef> defs);
  // Every declared setting, in alphabetical order of names.
  std::vector<SettingDef> defs() const;
  // The declared setting of that name (case ignored, blanks around it
  // ignored); nullptr when there is none.
  const SettingDef* find(std::string_view name) const;

  // ---- Values in force ---------------------------------------------------

  bool get(const Flag& k) const;
  std::string get(const TextSetting& k) const;
  std::string get(const UserNameSetting& k) const;
  std::vector<std::string> get(const WordsSetting& k) const;
  std::string get(const FolderSetting& k) const;
  std::string get(const SecretSetting& k) const;
  std::string get(const CodeSetting& k) const;

  // The value in force as written in WERT.
  std::string text(const SettingDef& def) const;

  // Puts a value (as in WERT) in force on this station only; nothing is
  // written (core/company_settings.h saves). False, and nothing changed,
  // when the value does not parse.
  bool put(const SettingDef& def, std::string_view value);
  void put(const Flag& k, bool on) { put(k.def(), on ? "J" : "N"); }

  // Puts the table's records (NAME, WERT; live ones, in table order, the
  // later record of a name winning) in force. A value a declared setting
  // does not take is ignored (the setting keeps its value), as are
  // settings the rows do not name; names nobody declared are kept as they
  // are for a key that reads them (it then reads its default when the
  // value does not parse).
  void load(const std::vector<std::pair<std::string, std::string>>& rows);

 private:
  // The stored text of a setting read as `def`: the stored value when it
  // parses, else the default.
  std::string value_text(const SettingDef& def) const;

  std::map<std::string, SettingDef> defs_;       // by upper-case name
  std::map<std::string, std::string> values_;    // by upper-case name, as stored
};

}  // namespace pelora::core
