/*
 * Shows the not-available message for the deposits box.
 */
#include "documents/documents.h"

#include "core/registry.h"

namespace pelora::documents {

void BEZ_INFO(core::Station& st, double) { core::not_available(st); }

}  // namespace pelora::documents
