#pragma once
// Registers what the office features contribute to the program: the desk
// tools, help, the free texts, the settings entry, the reorganisation, the
// users screen, the footnote editors and the archive, with their hot keys,
// report functions and company-setting keys. Called once by the program's
// assembly (src/app).

namespace pelora::core {
class Registry;
}

namespace pelora::office {

void install(core::Registry& reg);

}  // namespace pelora::office
