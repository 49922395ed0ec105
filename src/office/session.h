#pragma once
// The program's run: start-up, the login loop and one user's session. The
// kernel does the steps (core/startup.h); here they are put together with
// what the office features add around them: a restore that a killed
// station left unfinished is completed before anyone logs in, what stopped
// stations were writing and stopped rollovers left behind is cleared away, a supervisor whose passenger list
// is missing or damaged gets the restore of the backup, and a logged-in
// station keeps any restore waiting until it logs out.
//
// The run ends only at the login prompt (Esc, or in the pause screen), when
// the set-up of an empty office is left, or when the user or printer table
// cannot be opened.

#include <cstdint>
#include <span>

#include "core/station.h"

namespace pelora::office {

// The program entry. Returns the exit code when the run ends.
int PELORA(core::Station& st);

// Removes from the program root and every folder of its tree the files
// that stopped stations left while writing them under a temporary name
// (sys/temp_files.h); a file that a station of this machine or another is
// still writing carries its mark and stays. Part of the start.
void remove_abandoned_temporaries(core::Station& st);

// The login loop; ends only by throwing core::ProgramEnd.
[[noreturn]] void login_loop(core::Station& st);

// Logs the found user in (core::begin_session) and runs the main menu.
// Returns when the main menu is left or the passenger list cannot be
// opened; when it is missing or damaged (not only held elsewhere), a
// supervisor gets the restore of the backup ("Archiv" with that item alone)
// first, and nobody gets the main menu.
void login_user(core::Station& st, std::uint32_t recno, std::span<const int> keys);

}  // namespace pelora::office
