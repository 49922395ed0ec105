#pragma once
// The stop file: an administrator who wants every workstation to end (for a
// program update) puts "EXIT.PLR" into the program directory. Each station
// looks for it before it shows the main bar again, shows the notice, waits
// 30 seconds or for a key, and ends.
//
// The file is left where it is. Deleting it after the notice (as the first
// station to see it would) lets every station that happens to be inside a
// screen during those 30 seconds go on working, which is what the
// administrator wanted to prevent. The administrator removes it after the
// update, before the stations start again; a station started meanwhile ends
// at its first main-menu pass.

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/station.h"
#include "core/texts.h"

namespace pelora::core {

inline constexpr std::string_view kStopFileName = "EXIT.PLR";
inline constexpr double kStopWaitSeconds = 30;

inline constexpr Text3 kStopNotice{"PELORA wird wegen Program-Update in 30 Sekunden beendet !"};

// Where the stop file is looked for: "EXIT.PLR" in P_PLR; nullopt when the
// program directory cannot be mapped.
std::optional<std::filesystem::path> stop_file_path(const Station& st);

bool stop_file_present(const Station& st);

// When the stop file is there: the notice (left standing), the wait (keys
// typed ahead do not cut it short), a cleared screen, all tables closed and
// the end of the program (throws ProgramEnd{0}). Returns at once otherwise.
// REQUIRES: the caller has unbound the hot keys it wants kept out of the
// wait (a key bound as a hot key would open its window instead).
void check_stop_file(Station& st);

}  // namespace pelora::core
