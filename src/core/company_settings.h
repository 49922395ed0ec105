#pragma once
// The installation-specific company settings, stored by name in the table
// "PLR_OPT.DBF" of the data directory: one record (NAME, WERT) per setting
// that differs from its default. The settings are typed keys declared by
// the code that reads them (core/settings.h); the station's store
// (st.settings) holds the values in force. This is where the store meets
// the table: read at start-up by FIRMA, written one setting at a time
// under a record lock.
// The drive map is one folder setting per letter, "drive A" to "drive Z":
// the Linux folder that stands for the letter in paths of the original's
// form ("T:\PELORA\PLRDAT\" is <folder of T>/PELORA/PLRDAT); empty: the
// letter is not mapped.

#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "core/station.h"

namespace pelora::core {

// The code asked before backed-up files are copied back (the archive's
// restore); installed with this value, changed by the supervisor with the
// settings tool, stored hashed. Declared with the core's settings so that
// every station knows it by name and the listing keeps its order.
inline constexpr CodeSetting kRestoreCode{"restore code", "584306"};

// The drive map's setting of `letter` ('A'..'Z').
FolderSetting drive_setting(char letter);

// Every company setting the core reads (letterhead, output, start-up,
// named rights, drive map). Declared in every station's store from the
// start, so the core's settings are known by name without the program's
// assembly, and registered by the core's install function.
std::vector<SettingDef> core_setting_defs();

// The value in force of the declared setting `name` as it is written in
// WERT. REQUIRES: st.settings.find(name) != nullptr.
std::string company_setting_text(const Station& st, std::string_view name);

// Creates the empty settings table when the data directory lacks it (an
// installation made before the table existed). Never replaces a file of
// that name, not even one another station creates at the same moment.
// False when it is missing and cannot be made.
bool ensure_company_settings_table(Station& st);

// Reads the settings table into st.settings and maps the drive letters of
// the drive map in st.paths. Names no one declared are kept for keys that
// read them; deleted records and values that do not parse are ignored (the
// setting keeps its value); settings the table does not name keep theirs
// too. A missing or unreadable table changes nothing.
void load_company_settings(Station& st);

// Whether `value` (as in WERT) is a value the setting takes and fits WERT.
bool company_setting_value_ok(const SettingDef& def, std::string_view value);

// Writes one setting (value as in WERT) and, once written, puts it in force
// in st.settings. A value equal to the default removes the setting's
// record (marks it deleted; a later change reuses it); a setting without a
// record gets one appended under the file lock. False, and nothing
// changed, for a value that does not parse or does not fit, a table that
// cannot be opened or a lock that is not granted.
bool save_setting(Station& st, const SettingDef& def, std::string_view value);

// The same by the name of a declared setting (case and blanks around it
// ignored); false for a name no one declared.
bool save_company_setting(Station& st, std::string_view name, std::string_view value);

}  // namespace pelora::core
