#pragma once
// The program's log: the technical reasons of failures whose message on the
// screen says only what failed, in words of the program's language. One line
// per failure (date, time, user, what), appended to "PELORA.LOG" in the work
// folder of the local program tree, where an administrator looks for it.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/station.h"
#include "core/texts.h"

namespace pelora::core {

inline constexpr std::string_view kProgramLogFile = "PELORA.LOG";

// The log file of the station's program root.
std::filesystem::path program_log_path(const Station& st);

// Appends one line; a log that cannot be written is passed over (the user
// has seen the message already).
void log_failure(Station& st, std::string_view what);

// The reason of a failure of the system (its message text, as the
// platform reports it) in a few words of the station's language: "nicht
// vorhanden", "keine Berechtigung", ...; the generic "siehe PLRTMP/PELORA.LOG"
// when it is none of the common ones.
std::string short_reason(const Station& st, std::string_view technical);

// Whether `technical` holds one of the system's reasons short_reason()
// words (a full disk, no right, a read-only file system, ...).
bool is_system_reason(std::string_view technical);

// Logs `technical` and shows `what` + " (" + short reason + ") !" in a
// message box that fits inside the frame; `then`, when given, on a line of
// its own under it.
void report_failure(Station& st, std::string_view what, std::string_view technical, std::string_view then = {});

}  // namespace pelora::core
