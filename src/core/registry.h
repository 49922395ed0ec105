#pragma once
// Registry: what the subsystems contribute to the program, collected once at
// start-up. Every subsystem folder has `install(core::Registry&)` (in its
// install.h) that registers its menu entries and hot-key windows by the name
// the main menu calls them by, the hot keys that open them, its report
// functions and the company-setting keys it reads. The program's assembly
// (src/app) calls the eight install functions and hands the result to the
// main menu, so no two subsystems ever edit one shared list, and the core
// never includes another subsystem's screens.
//
// A name nobody registered still works: the main menu shows the
// not-available message for it (core::not_available).

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/reports.h"
#include "core/settings.h"
#include "core/texts.h"

namespace pelora::core {

class Station;

// Arguments of an entry call: BCH gets the booking kind and the mode ("C",
// "S"); every other entry none.
using EntryArgs = std::vector<std::string>;
using EntryFn = std::function<void(Station&, const EntryArgs&)>;

// Business variants a hot key is bound in, as bits.
enum Variant : std::uint8_t {
  kVariantA = 1,   // travel agency
  kVariantV1 = 2,  // tour operator
  kVariantV2 = 4,  // tour operator
  kVariantV3 = 8,  // broker (and any unknown variant)
};
using Variants = std::uint8_t;
inline constexpr Variants kAllVariants = kVariantA | kVariantV1 | kVariantV2 | kVariantV3;
inline constexpr Variants kTourOperator = kVariantV1 | kVariantV2;
inline constexpr Variants kAllButA = kVariantV1 | kVariantV2 | kVariantV3;

// The bit of a P_VERSION value (blanks around ignored); an unknown value
// counts as "V3", the variant without the tour-operator keys.
Variant variant_of(std::string_view p_version);

// One hot key: the key code and the entry name it opens, in some variants.
struct HotKeyDef {
  int key = 0;
  std::string entry;
  Variants variants = kAllVariants;
};

// The message of an entry or shared routine that is not built yet.
inline constexpr Text3 kNotAvailable{"Diese Funktion ist noch nicht verfuegbar !",
                                     "Deze functie is nog niet beschikbaar !",
                                     "Bu fonksiyon henuz mevcut degil !"};

// Shows kNotAvailable (the body of every routine that is not built yet).
void not_available(Station& st);

// Thrown by a shared routine that is not built yet and has no screen to say
// so on (a rule without a station); the error boundary shows kNotAvailable.
struct NotBuilt : std::logic_error {
  explicit NotBuilt(std::string_view routine)
      : std::logic_error(std::string(routine) + " is not available yet") {}
};

class Registry {
 public:
  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  Registry(Registry&&) = default;
  Registry& operator=(Registry&&) = default;

  // Registers the routine of a menu entry or hot-key window ("VER", "AGTX").
  // REQUIRES: the name is not registered yet (else std::logic_error: two
  // subsystems claiming one entry is a mistake to see at once).
  void entry(std::string_view name, EntryFn fn);
  // Binds `key` to the entry `name` in the given variants.
  // REQUIRES: no other entry has that key in a shared variant.
  void hot_key(int key, std::string_view name, Variants variants = kAllVariants);
  // A report function the output dispatcher can run by name (ADF).
  void report(std::string_view name, ReportFunction fn);
  // A company setting read through st.settings (core/settings.h).
  // REQUIRES: the name is not declared by another subsystem with another kind.
  void setting(const SettingDef& def);

  // ---- Reading what was registered ------------------------------------------

  // The routine of an entry, or nullptr.
  const EntryFn* find_entry(std::string_view name) const;
  std::vector<std::string> entry_names() const;
  // Every hot key, in registration order.
  const std::vector<HotKeyDef>& hot_keys() const { return hot_keys_; }
  // The hot keys of one variant (P_VERSION text).
  std::vector<HotKeyDef> hot_keys_for(std::string_view p_version) const;
  const std::vector<SettingDef>& settings() const { return settings_; }

  // Puts the report functions into the station's registry.
  void apply_reports(ReportRegistry& reports) const;

 private:
  std::map<std::string, EntryFn, std::less<>> entries_;
  std::vector<HotKeyDef> hot_keys_;
  std::vector<std::pair<std::string, ReportFunction>> reports_;
  std::vector<SettingDef> settings_;
};

}  // namespace pelora::core
