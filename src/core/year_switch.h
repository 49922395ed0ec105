#pragma once
// The year switch of the run (hot key Alt+F10): another working year whose
// passenger list exists becomes the year every yearly file name is built
// from, until the next switch or the end of the run. Nothing is stored; the
// stored working year belongs to the settings.

#include <string_view>

#include "core/station.h"
#include "core/texts.h"

namespace pelora::core {

// Lowest year the switch accepts.
inline constexpr int kFirstYear = 1991;

// The dialog: a small box with the year of the passenger list to work on.
// Does nothing while a table is open in the current work area (the key is
// meant for menus, not for browses or forms over a table). The caller's
// hot-key binding is the caller's business.
void PL_X(Station& st);

// What switch_year() made of a year.
enum class YearSwitch { Switched, Unchanged, NoPassengerList, TooEarly };

// Makes `year` the working year of the run when "PL_<year>.DBF" exists in
// the data directory: P_JAHR, the yearly file names, then the preparation
// of the year's missing files (hooks.prepare_year). The per-user file names
// do not depend on the year and stay as login built them.
YearSwitch switch_year(Station& st, int year);

namespace year_text {
inline constexpr Text3 kLabel{"PASSAGIERLISTE : PL"};
inline constexpr Text3 kMissing{"PASSAGIERLISTE existiert nicht !"};
}  // namespace year_text

}  // namespace pelora::core
