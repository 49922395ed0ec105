// The passenger counts of a printed list: the passenger list's counter
// adds each printed line, its count block ends the document.

#include "documents/list_print.h"

namespace pelora::documents::lists {

// The passenger list's counts are not on this branch yet: the block stays
// empty until they are.
struct DocumentCounts::Impl {};

DocumentCounts::DocumentCounts() : impl_(new Impl) {}
DocumentCounts::~DocumentCounts() { delete impl_; }
void DocumentCounts::clear() { *impl_ = Impl{}; }
void DocumentCounts::add(db::WorkArea&) {}
void DocumentCounts::print(print::PrintJob&) const {}

}  // namespace pelora::documents::lists
