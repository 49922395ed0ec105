#include "products/key_scope.h"

namespace pelora::products {

KeyScope::KeyScope(db::WorkArea* a, int order) : a_(a) {
  if (!a_) return;
  order_ = a_->order();
  filter_ = a_->filter_text();
  recno_ = a_->recno();
  a_->set_order(order);
  if (!filter_.empty()) a_->clear_filter();
}

KeyScope::~KeyScope() {
  if (!a_) return;
  try {
    a_->set_order(order_);
    if (!filter_.empty()) a_->set_filter(filter_);
    a_->go_to(recno_);
  } catch (...) {
    // The filter compiled when the caller set it, so restoring it fails only
    // on a broken table, which the caller meets on its next read anyway; a
    // destructor must not throw on top of whatever is unwinding.
  }
}

}  // namespace pelora::products
