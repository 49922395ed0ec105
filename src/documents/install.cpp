#include "documents/install.h"

#include "core/registry.h"
#include "documents/documents.h"

namespace pelora::documents {

void install(core::Registry& reg) {
  (void)reg;
}

}  // namespace pelora::documents
