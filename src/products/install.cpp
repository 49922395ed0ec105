/*
 * Registers the products screens, report functions, one setting and hot keys with the registry.
 * Each entry lambda ignores its EntryArgs and calls a screen that takes only the station. Report
 * functions are registered as they are, under the names requests carry in their ADF. Hot keys
 * refer to entries by the names registered here.
 */
#include "products/install.h"

#include "core/registry.h"
#include "platform/console/keys.h"
#include "products/allotment_screen.h"
#include "products/dated_flight_screen.h"
#include "products/flight_lookups.h"
#include "products/flight_printouts.h"
#include "products/hotel_prices.h"
#include "products/price_printouts.h"
#include "products/price_screens.h"
#include "products/products.h"
#include "products/series_printout.h"
#include "products/series_screen.h"

namespace pelora::products {

void install(core::Registry& reg) {
  namespace key = console::key;
  reg.entry("FLGKONT", [](core::Station& st, const core::EntryArgs&) { FLGKONT(st); });
  reg.entry("FLGKONTA", [](core::Station& st, const core::EntryArgs&) { FLGKONTA(st); });
  reg.entry("FLGKONTG", [](core::Station& st, const core::EntryArgs&) { FLGKONTG(st); });
  reg.entry("FLGKONTX", [](core::Station& st, const core::EntryArgs&) { FLGKONTX(st); });
  reg.entry("FLGKONTY", [](core::Station& st, const core::EntryArgs&) { FLGKONTY(st); });
  reg.entry("FLGKONTZ", [](core::Station& st, const core::EntryArgs&) { FLGKONTZ(st); });
  reg.entry("FLGPRS", [](core::Station& st, const core::EntryArgs&) { FLGPRS(st); });
  reg.entry("FLGTAX", [](core::Station& st, const core::EntryArgs&) { FLGTAX(st); });
  reg.entry("FLGZUS", [](core::Station& st, const core::EntryArgs&) { FLGZUS(st); });
  reg.entry("HTL_KP", [](core::Station& st, const core::EntryArgs&) { HTL_KP(st); });
  reg.entry("HTL_KP_X", [](core::Station& st, const core::EntryArgs&) { HTL_KP_X(st); });
  // These names match the report strings put into a request's ADF, for example "FLGPRS_D" from the
  // fare screen's F9.
  reg.report("FLGKONTGD", FLGKONTGD);
  reg.report("FLGKONT_D", FLGKONT_D);
  reg.report("FLGKONTA_D", FLGKONTA_D);
  reg.report("HTL_KP_D", HTL_KP_D);
  reg.report("HTL_KP_DX", HTL_KP_DX);
  reg.report("FLGPRS_D", FLGPRS_D);
  reg.report("FLGTAX_D", FLGTAX_D);
  reg.report("FLGZUS_D", FLGZUS_D);
  reg.setting(kSoldOutOnly.def());
  // F4 opens FLGKONTX in every variant; Alt+F4, Shift+F4 and Ctrl+F4 are bound only for the tour
  // operator variant.
  reg.hot_key(key::kF4, "FLGKONTX", core::kAllVariants);
  reg.hot_key(key::kAltF4, "FLGKONTY", core::kTourOperator);
  reg.hot_key(key::kShiftF4, "FLGKONTZ", core::kTourOperator);
  reg.hot_key(key::kCtrlF4, "HTL_KP_X", core::kTourOperator);
}

}  // namespace pelora::products
