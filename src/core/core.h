#pragma once
// The core's public face for the other subsystems. The core is the layer
// every subsystem stands on, so its headers may all be included from
// above; this one gathers what a business screen usually needs: the
// station, the dialog toolkit, the registry, the error boundary, the
// scoped locks and numbers, opening tables by catalogue name and the
// table-driven screens, plus the shared routines of the core that are not
// built yet.

#include <string>
#include <string_view>
#include <vector>

#include "core/areas.h"
#include "core/boundary.h"
#include "core/dialog.h"
#include "core/numbering.h"
#include "core/registry.h"
#include "core/screens.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "core/users.h"  // SV_CODE

namespace pelora::core {

// The footnote table's work area: its own, so that a document can have the
// airports (area::kAirports) open for city names and its footnote at once.
inline constexpr core::Area kFootnoteArea = area::kFootnotes;

// Footnote picker: the record number of the chosen footnote (FNRECNO), 0
// when none was chosen (Esc, or the table could not be opened). Moves,
// Enter, Esc, F6 (a new footnote) and Ctrl+Enter (change the shown one).
// Screen and colours are put back; the footnote table stays open in
// kFootnoteArea and is the selected area.
double FN(Station& st);

// The eight lines of footnote `recno` (trailing blanks dropped), read by
// record number whatever the printout opened meanwhile (the table is opened
// in kFootnoteArea when it is not open there; the selected area stays).
// Empty for 0 or a record that does not exist.
std::vector<std::string> footnote_lines(Station& st, double recno);

// The address lists of the master tables (LBL_PRT) are masterdata's:
// masterdata/masterdata.h.

}  // namespace pelora::core
