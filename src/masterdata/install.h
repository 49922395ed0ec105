#pragma once
// The master-data subsystem's part of the program: its menu entries,
// hot-key windows, report functions and company settings.

namespace pelora::core {
class Registry;
}

namespace pelora::masterdata {

void install(core::Registry& registry);

}  // namespace pelora::masterdata
