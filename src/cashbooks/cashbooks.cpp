#include "cashbooks/cashbooks.h"

#include "core/registry.h"

namespace pelora::cashbooks {

// Payment types and cash-book rows, and the travel-date window, come with
// their own screens.
void ZA(core::Station& st, PaymentVars&) { core::not_available(st); }
void ZA_MENUX(core::Station& st, PaymentVars&) { core::not_available(st); }
void UEBERNAHME(core::Station& st, BookRow&) { core::not_available(st); }
void KASSE_REP(core::Station& st, const BookRow&) { core::not_available(st); }

bool GEFX(text::Date, text::Date, text::Date, text::Date) { throw core::NotBuilt("GEFX"); }

}  // namespace pelora::cashbooks
