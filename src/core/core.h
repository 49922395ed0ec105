#pragma once
// The core's public face for the other subsystems. The core is the layer
// every subsystem stands on, so its headers may all be included from
// above; this one gathers what a business screen usually needs: the
// station, the dialog toolkit, the registry, the error boundary, the
// scoped locks and numbers, opening tables by catalogue name and the
// table-driven screens, plus the shared routines of the core that are not
// built yet.

#include <string_view>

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

// Footnote picker: the record number of the chosen footnote (FNRECNO), 0
// when none was chosen.
double FN(Station& st);

// The address lists of the master tables (LBL_PRT) are masterdata's:
// masterdata/masterdata.h.

}  // namespace pelora::core
