#pragma once
// Registers what the core contributes to the program: the users screen,
// the footnotes, the archive, the printer choice and the working-year
// switch, with their hot keys.

namespace pelora::core {

class Registry;

void install(Registry& reg);

}  // namespace pelora::core
