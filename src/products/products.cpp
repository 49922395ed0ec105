#include "products/products.h"

#include "core/registry.h"

namespace pelora::products {

char H_SAISON(core::Station&, text::Date) { throw core::NotBuilt("H_SAISON"); }

}  // namespace pelora::products
