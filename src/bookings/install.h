#pragma once
// Registers what bookings contributes to the program: its menu
// entries and hot-key windows, hot keys, report functions and company-setting
// keys. Called once by the program's assembly (src/app).

namespace pelora::core {
class Registry;
}

namespace pelora::bookings {

void install(core::Registry& reg);

}  // namespace pelora::bookings
