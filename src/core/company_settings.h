#pragma once
// The installation-specific company settings, stored by name in the table
// "PLR_OPT.DBF" of the data directory: one record (NAME, WERT) per setting
// that differs from its default. The table below maps each name to its
// member of CompanySettings and to how its value is written:
//   flag       "J" on, "N" off
//   text       the text as typed, trailing blanks dropped
//   user name  trimmed, upper case, at most 18 characters (the user name's width)
//   words      an argument vector written as its words separated by one
//              blank; a word can hold no blank (no quoting), so a program
//              whose path has blanks is called through a wrapper script
//   folder     an absolute Linux path ("/mnt/zentrale"), trailing blanks
//              dropped; empty is the default (the drive letter unmapped)
// The drive map is one folder setting per letter, "drive A" to "drive Z".
// No value may hold a control character. Everything here is read at
// start-up by FIRMA and written one setting at a time under a record lock.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "core/station.h"

namespace pelora::core {

// One named company setting.
struct CompanySettingDef {
  std::string_view name;  // as written in NAME ("compact letterhead")
  SettingKind kind;
};

// Every setting the table knows, in alphabetical order.
std::span<const CompanySettingDef> company_setting_defs();
// The setting of that name (case ignored, blanks around it ignored);
// nullptr when there is none.
const CompanySettingDef* find_company_setting(std::string_view name);

// The value of a setting as it is written in WERT, from the station's
// current settings. REQUIRES: find_company_setting(name) != nullptr.
std::string company_setting_text(const Station& st, std::string_view name);

// Creates the empty settings table when the data directory lacks it (an
// installation made before the table existed). Never replaces a file of
// that name, not even one another station creates at the same moment.
// False when it is missing and cannot be made.
bool ensure_company_settings_table(Station& st);

// Reads the settings table into st.company and maps the drive letters of
// the drive map in st.paths. Names the table does not know are ignored, as
// are deleted records and values that do not parse (the setting keeps its
// value); settings the table does not name keep theirs too. A missing or
// unreadable table changes nothing.
void load_company_settings(Station& st);

// Whether `value` (as in WERT) is a value the setting `name` takes.
bool company_setting_value_ok(std::string_view name, std::string_view value);

// Writes one setting (value as in WERT) and, once written, sets it in
// st.company. A value equal to the default removes the setting's record
// (marks it deleted; a later change reuses it); a setting without a record
// gets one appended under the file lock. False, and nothing changed, for an
// unknown name, a value that does not parse or does not fit, a table that
// cannot be opened or a lock that is not granted.
bool save_company_setting(Station& st, std::string_view name, std::string_view value);

}  // namespace pelora::core
