/*
 * The footnote picker, which only reports that it is not available.
 */
#include "core/core.h"

namespace pelora::core {

double FN(Station& st) {
  not_available(st);
  return 0;
}

}  // namespace pelora::core
