#pragma once
// The master-data routines other subsystems call: the pickers of the
// master tables, the hot-key look-ups, the master screens and the address
// list of a master table.
//
// Picker contract: on return the picker's table is open and selected in
// its fixed work area (operators 51, agencies 50), standing on the record
// that was highlighted; the result (also the console's last key, Enter or
// Esc) says whether it was chosen. The caller reads the fields of that
// record and refuses a blocked one (VER_BEM / AGT_BEM "J") where it books.

#include <string_view>

#include "core/station.h"
#include "masterdata/pickers.h"

namespace pelora::masterdata {

// Work areas of the master tables.
inline constexpr int kAgencyArea = 50;
inline constexpr int kOperatorArea = 51;

// ---- Tour operators ----------------------------------------------------------
void VER(core::Station& st);     // the master screen
void VERX(core::Station& st);    // the look-up on its hot key
Pick TB_VER(core::Station& st);  // the picker

// ---- Agencies ------------------------------------------------------------------
void AGT(core::Station& st);     // the master screen
void AGT_E(core::Station& st);   // the own agency (travel-agency variant)
void AGTX(core::Station& st);    // the look-up on its hot key
Pick TB_AGT(core::Station& st);  // the picker

// ---- Address lists ---------------------------------------------------------------
// The list formats over the caller's open master table `table` ("VER",
// "AGT", "AGT_I", "HTL", "KND", "ADR", "FLGGES", "FLGHAFEN"); the table's
// record, order and filter are as before afterwards.
void LBL_PRT(core::Station& st, std::string_view table);

}  // namespace pelora::masterdata
