#pragma once
// The program's assembly: connects the core's start-up and login to the
// screens of the subsystems (main menu, settings, preparation of the year's
// files), so that the core never includes them.

#include "core/registry.h"
#include "core/station.h"

namespace pelora::app {

// What the eight subsystems register (their install functions, in the
// order of the subsystems).
core::Registry program_registry();

// Sets the station's hooks to the program's screens and puts the report
// functions of the subsystems into the station's report registry.
void assemble(core::Station& st);

// The main menu with the program's entry table (app/main_menu.h).
void PELORA_X(core::Station& st);

}  // namespace pelora::app
