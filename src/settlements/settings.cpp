#include "settlements/settings.h"

namespace pelora::settlements {
namespace {

// A flag's value as the station's settings store holds it (its default
// while the store does not know the name).
bool flag(const core::Station& st, const core::Flag& f) { return st.settings.get(f); }

}  // namespace

SelectionSettings selection_settings(const core::Station& st) {
  SelectionSettings s;
  s.booking_number_field = flag(st, kBookingNumberFilter) || flag(st, kOwnAgencyAccounting);
  s.price_filter_excludes_ticket_types = flag(st, kPriceFilterExcludesTicketTypes);
  return s;
}

bool transfer_total_hidden(const core::Station& st) { return flag(st, kTransferTotalHidden); }

}  // namespace pelora::settlements
