#include "core/core.h"

namespace pelora::core {

double FN(Station& st) {
  not_available(st);
  return 0;
}

void LBL_PRT(Station& st, std::string_view) { not_available(st); }

}  // namespace pelora::core
