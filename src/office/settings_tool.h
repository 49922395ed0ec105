#pragma once
// The administrator's command line for the company settings, which have no
// screen: list them, or change one after the supervisor code. A change is
// written exactly as the program writes it (save_company_setting: the same
// table, the same record and file locks), so stations running meanwhile
// are not disturbed; they read the settings at their next start.
//
//   pelora --root DIR --settings               every setting and its value
//   pelora --root DIR --settings NAME VALUE    one setting changed
//   pelora --root DIR --settings NAME ""       back to its default
//
// Texts on the command line are UTF-8; the table holds code page 850.

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "core/station.h"

namespace pelora::office {

struct SettingsToolIo {
  std::ostream& out;  // the list, the confirmation
  std::ostream& err;  // usage and refusals
  // Asks the supervisor code (without showing it); nullopt when none came.
  std::function<std::optional<std::string>()> read_supervisor_code;
};

// Exit codes of the tool.
enum SettingsToolExit : int {
  kSettingsOk = 0,
  kSettingsNoOffice = 1,   // no installed office under the root
  kSettingsUsage = 2,      // wrong arguments, unknown name, invalid value
  kSettingsRefused = 3,    // wrong supervisor code
  kSettingsNotSaved = 4,   // table or lock not granted
};

// Runs the tool on the station's program root with the arguments after
// "--settings". Returns a SettingsToolExit.
int settings_tool(core::Station& st, std::span<const std::string> args, const SettingsToolIo& io);

}  // namespace pelora::office
