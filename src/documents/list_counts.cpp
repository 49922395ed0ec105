// The passenger counts of a printed list: the passenger list's counter
// adds each printed line, its count block ends the document.

#include "documents/list_print.h"
#include "passengerlist/passengerlist.h"

namespace pelora::documents::lists {

struct DocumentCounts::Impl {
  passengerlist::PassengerCounts counts;
};

DocumentCounts::DocumentCounts() : impl_(new Impl) {}
DocumentCounts::~DocumentCounts() { delete impl_; }
void DocumentCounts::clear() { *impl_ = Impl{}; }
void DocumentCounts::add(db::WorkArea& line) { passengerlist::P_PAS_ZX(line, impl_->counts); }
void DocumentCounts::print(print::PrintJob& job) const { passengerlist::PZ_D(job, impl_->counts); }

}  // namespace pelora::documents::lists
