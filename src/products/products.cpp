#include "products/products.h"

#include "core/registry.h"

namespace pelora::products {

bool FLG_LST(core::Station& st, const ChooserColumn&) {
  core::not_available(st);
  return false;
}

char H_SAISON(core::Station&, text::Date) { throw core::NotBuilt("H_SAISON"); }

}  // namespace pelora::products
