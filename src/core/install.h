#pragma once
// Registers what the core contributes to the program: the printer choice
// and the working-year switch, with their hot keys, and the core's company
// settings.

namespace pelora::core {

class Registry;

void install(Registry& reg);

}  // namespace pelora::core
