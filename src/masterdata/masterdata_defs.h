#pragma once
// The master tables of this folder, their work areas and the texts their
// screens share. Private to the master-data subsystem.

#include <string_view>

#include "core/settings.h"
#include "masterdata/master_def.h"
#include "masterdata/masterdata.h"

namespace pelora::masterdata {

// The remark with its tag: "(" one upper-case character ")" and 37 more.
inline constexpr std::string_view kRemarkPicture =
    "(!)!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
// Key help of the record viewer (the arrows are the code page's 0x18, 0x19).
inline constexpr std::string_view kViewerHelp =
    "[\x18]:Rueckwaerts  [\x19]:Vorwaerts  [F6]:Anzahl  [Enter]:OK  [Esc]:Ende";
inline constexpr std::string_view kEditHelp =
    "[\x18]:Rueckwaerts  [\x19]:Vorwaerts  [Enter]:OK  [Esc]:Ende";

const MasterDef& operator_def();
const MasterDef& agency_def();

// The company setting that hides blocked agencies from AGTX and TB_AGT.
inline constexpr core::Flag kHideBlockedAgencies{"hide blocked agencies"};
bool hide_blocked_agencies(const core::Station& st);

}  // namespace pelora::masterdata
