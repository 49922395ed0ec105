#include "cashbooks/cashbooks.h"

#include "core/registry.h"

namespace pelora::cashbooks {

// The travel-date window comes with the cost report.
bool GEFX(text::Date, text::Date, text::Date, text::Date) { throw core::NotBuilt("GEFX"); }

}  // namespace pelora::cashbooks
