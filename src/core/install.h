#pragma once
// Registers what the core contributes to the program: the desk tools, the
// users screen, the settings entry and the working-year switch, with their
// hot keys.

namespace pelora::core {

class Registry;

void install(Registry& reg);

}  // namespace pelora::core
