#include "documents/documents.h"

#include "core/registry.h"

namespace pelora::documents {

void BEZ_INFO(core::Station& st, double) { core::not_available(st); }
std::string ZWI_FLG(core::Station&) { throw core::NotBuilt("ZWI_FLG"); }
std::string FH(core::Station&, std::string_view) { throw core::NotBuilt("FH"); }
std::string FHY(core::Station&, std::string_view) { throw core::NotBuilt("FHY"); }
std::string FHX(core::Station&, std::string_view) { throw core::NotBuilt("FHX"); }

}  // namespace pelora::documents
