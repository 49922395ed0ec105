#pragma once
// The passenger-list menu and the company setting it reads.

#include "core/settings.h"
#include "core/station.h"

namespace pelora::office {

// Opens the standard layout at once instead of offering the layout choice.
inline constexpr core::Flag kDirectStandardList{"direct standard list"};

// The passenger-list menu (main menu "PASLIST"); returns on Esc with every
// table closed.
void PL(core::Station& st);

}  // namespace pelora::office
