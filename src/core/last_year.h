#pragma once
// Last year's passenger list as a second source: the list printouts and the
// seat recount of the reorganisation may take in the lines of the year
// before, read from "PL_<year-1>" opened shared as PL_A in area::kLastYear.

#include "core/areas.h"
#include "core/station.h"

namespace pelora::core {

inline constexpr core::Area kLastYearArea = area::kLastYear;

// Builds the indexes of last year's passenger list that are missing, in the
// fixed order B, N, T, H, R, V, O, each from the table with the key of the
// passenger list. A table that cannot be opened: the open-error message, and
// the remaining ones are not built.
void PL_A_X(Station& st);

// When last year's list exists: its missing indexes are built, then
// "Passagierliste <year> beruecksichtigen (J/N) ?" (default "N"); "J" opens
// it shared as PL_A in area::kLastYear with its seven indexes. True when it
// is open there; false without the file, for any other answer, or when the
// open failed (no message). The selected area is put back.
bool PL_ALT(Station& st);

}  // namespace pelora::core
