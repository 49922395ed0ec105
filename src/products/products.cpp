#include "products/products.h"

#include "core/registry.h"

namespace pelora::products {


}  // namespace pelora::products
