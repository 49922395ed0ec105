
/*
 * Builds a BusinessVariant from the station's P_VERSION, trimming blanks once so each test
 * compares exact text.
 */
#include "core/station.h"
#include "core/business_variant.h"
#include "platform/text/strings.h"

namespace pelora::core {

BusinessVariant::BusinessVariant(std::string_view p_version) : text_(text::alltrim(p_version)) {}

BusinessVariant business_variant(const Station& st) { return BusinessVariant(st.g.P_VERSION); }

}  // namespace pelora::core
