#pragma once
// Registers what the passenger list contributes to the program: its menu
// entries and hot-key windows, hot keys, report functions and company-setting
// keys. Called once by the program's assembly (src/app).

namespace pelora::core {
class Registry;
class Station;
}  // namespace pelora::core

namespace pelora::passengerlist {

void install(core::Registry& reg);

// Sets the station's hook that finishes a purge a stopped station left half
// done before the next open of the passenger list or the purged list.
void install_hooks(core::Station& st);

}  // namespace pelora::passengerlist
