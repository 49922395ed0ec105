#pragma once
// The error boundary around every menu entry and hot-key window. Expected
// failures (a refused lock, a table that cannot be opened) are results the
// screens show with their own messages; what reaches the boundary is a
// fault: a damaged table or index, an expression that does not compile or
// cannot be evaluated, a file-system error, or a shared routine that is not
// built yet. The boundary then closes every table (so no half-positioned
// area and no lock outlives the screen), shows one message naming the file
// in the station's language, writes the details to the program's log
// (core/program_log.h) and returns to the menu instead of ending the
// station.
//
// The end of the program (ProgramEnd) and the end of a headless key script
// pass through untouched, as does anything else (a programming error is
// not made to look like a data problem).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/station.h"
#include "core/texts.h"

namespace pelora::core {

inline constexpr Text3 kDataErrorIn{"Datenfehler in ", "Gegevensfout in ", "Veri hatasi: "};
inline constexpr Text3 kDataErrorEnd{" ! Bitte eine Taste druecken !", " ! Druk op een toets !",
                                     " ! Bir tusa basin !"};
inline constexpr Text3 kDataError{"Datenfehler ! Bitte eine Taste druecken !",
                                  "Gegevensfout ! Druk op een toets !",
                                  "Veri hatasi ! Bir tusa basin !"};

// Runs `fn` (the entry `what`). Returns true when it ended normally, false
// when the boundary caught a fault and dealt with it as above.
bool guarded(Station& st, std::string_view what, const std::function<void()>& fn);

inline constexpr Text3 kProgramEnds{"Programm wird beendet ! Bitte eine Taste druecken !",
                                    "Programma wordt beeindigd ! Druk op een toets !",
                                    "Program sonlandiriliyor ! Bir tusa basin !"};
inline constexpr Text3 kProgramFault{"Programmfehler (siehe PLRTMP/PELORA.LOG) !",
                                     "Programmafout (zie PLRTMP/PELORA.LOG) !",
                                     "Program hatasi (bkz. PLRTMP/PELORA.LOG) !"};

// The last resort for a fault that no boundary caught (outside every menu
// entry): it is logged with `what` and said as the boundary says faults (a
// refused write with its file and cause, a damaged file by its name, any
// other fault as a fault of the program), then that the program ends. The
// caller ends it; nothing of it ever reaches the terminal as a raw line.
void report_last_fault(Station& st, std::string_view what, const std::exception& e);

// The file a fault names ("PL_2026.NTX"), or "" when it names none. Exposed
// for the tests.
std::string file_named_by(const std::exception& e, Station& st);

// When `e` is the system refusing to write a file it names (a full disk, no
// right, a read-only file system), says so as a file the system refuses is
// said ("Datei PL_B2026.NTX nicht zugaenglich (Datentraeger voll) !"),
// writes the technical reason to the program's log and returns true; false,
// with nothing shown, for any other fault. For a screen that goes on after
// a write it could not make. `then`, when given, is a line of its own under
// it: what becomes of the work.
bool report_refused_write(Station& st, const std::exception& e, std::string_view then = {});

// The same for a writer that knows the file it was refused and the
// system's reason (`technical`, as strerror words it): a file of the data
// folder named as tables are ("A1012026.DBF"), another under the program
// root by its place there ("PLRPDF/P_1_0512.PDF"), one elsewhere by its
// whole path. Logs `technical`; false, with nothing shown or logged, when
// it is none of the system's reasons.
bool report_refused_file(Station& st, const std::filesystem::path& file, std::string_view technical);

}  // namespace pelora::core
