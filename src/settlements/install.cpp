#include "settlements/install.h"

#include "core/registry.h"
#include "settlements/settlements.h"

namespace pelora::settlements {

void install(core::Registry& reg) {
  (void)reg;
}

}  // namespace pelora::settlements
