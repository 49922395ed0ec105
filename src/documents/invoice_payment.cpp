#include "core/registry.h"
#include "documents/invoice_run.h"

namespace pelora::documents {

// The invoice payment and its postings are built separately; until then the
// screen says so and nothing is posted.
PaymentResult RECH_BEZ(DocumentRun& run) {
  core::not_available(run.st);
  return {};
}

}  // namespace pelora::documents
