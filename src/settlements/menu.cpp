// The settlement menu ABR: agency and operator settlements through their
// side sub-menu, the own customers' open items, the hotel settlement and
// the cash report, each gated by the business variant.

#include <optional>
#include <string>
#include <vector>

#include "core/business_variant.h"
#include "core/core.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "settlements/accounts.h"
#include "settlements/cash_report.h"
#include "settlements/hotel.h"
#include "settlements/own_customers.h"
#include "settlements/screen.h"

namespace pelora::settlements {

void ABR(core::Station& st) {
  const core::BusinessVariant variant = core::business_variant(st);
  // A choice left with Esc leaves the settlement menu as well; a refusal
  // keeps it.
  auto after_choice = [&st] { return st.console.last_key() != console::key::kEsc; };
  auto refuse = [&st](std::string_view msg) {
    core::WARN(st, msg);
    return true;
  };
  const std::string arrow(1, '\x10');
  std::vector<core::LoopItem> items = {
      {"Agentur-Abrechnung " + arrow, "",
       [&] {
         if (!variant.is_v1() && !variant.is_v2() && !variant.is_v3())
           return refuse("Funktion nur bei Vermittler/Veranstalter-Version verfuegbar !");
         ABR_MENU(st, Side::Agency);
         return after_choice();
       }},
      {"Veranstalter-Abrechnung " + arrow, "",
       [&] {
         if (variant.is_v1()) return refuse("Funktion nur bei Agentur/Vermittler-Version verfuegbar !");
         ABR_MENU(st, Side::Operator);
         return after_choice();
       }},
      {"Offene Posten (Eigene Kunden)", "",
       [&] {
         core::CLSX(st);
         ABRK_OP(st);
         return after_choice();
       }},
      {"Hotel-Abrechnung", "",
       [&] {
         // The hotel functions are always on.
         if (!variant.is_tour_operator())
           return refuse("Funktion nur bei Veranstalter-Version (V1) verfuegbar !");
         ABR_HTL(st);
         return after_choice();
       }},
      {"Kassenbericht", "",
       [&] {
         core::CLSX(st);
         KAS_BER(st);
         return after_choice();
       }},
  };
  core::LoopLayout layout;
  layout.shape = core::LoopLayout::Shape::Box;
  layout.box = {5, 47, 11, 77};
  // A choice that ends other than with Esc (after its last message, a
  // deletion, "Kein Eintrag !") leaves its screen behind: the menu shows
  // again over the screen as it was before the first choice.
  std::optional<console::SavedRegion> before;
  core::menu_loop(st, layout, items, variant.is_agency() ? 2 : 1, [&] {
    if (before) st.console.restore(*before);
    else before = st.console.save(1, 0, 23, console::kCols - 1);
  });
  core::CLSX(st);
  st.areas.close_all();
}

}  // namespace pelora::settlements
