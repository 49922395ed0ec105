#pragma once
// Registers what cash books and accounting contributes to the program: its menu
// entries and hot-key windows, hot keys, report functions and company-setting
// keys. Called once by the program's assembly (src/app).

namespace pelora::core {
class Registry;
}

namespace pelora::cashbooks {

void install(core::Registry& reg);

}  // namespace pelora::cashbooks
