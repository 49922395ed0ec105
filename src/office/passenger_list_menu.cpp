// The passenger-list menu PL behind the main menu's "PASLIST": the browse
// in its layouts, the purge, and the invoice, settlement, list, flight
// change and statistics screens of the other subsystems.

#include <string>
#include <vector>

#include "office/passenger_list_menu.h"

#include "core/areas.h"
#include "core/core.h"
#include "core/permissions.h"
#include "documents/documents.h"
#include "passengerlist/passengerlist.h"
#include "platform/ui/menu.h"
#include "products/products.h"
#include "settlements/settlements.h"

namespace pelora::office {

using passengerlist::Layout;
using passengerlist::PL_T;
namespace {

// The layout choice, then the browse in the layout chosen; Esc returns.
void choose_layout(core::Station& st) {
  // With the company flag set, the layout menu is skipped and the standard layout opens at once,
  // the same call as choice 1.
  if (st.settings.get(kDirectStandardList)) {
    PL_T(st, Layout::T1, false);
    return;
  }
  core::FARBE(st, core::Colour::PopupMenu);
  const std::vector<std::pair<std::string, std::string>> items = {
      {"Liste 1 [Standard]                            ", ""},
      {"Liste 2 (Camping  / Pauschal)                 ", ""},
      {"Liste 3 [Erweitert] (Camping / Zwischenfluege)", ""},
      {std::string(46, '-'), ""},
      {"Filter  [Standard]                            ", ""},
  };
  // Rows 5 to 11 and columns 2 to 49 hold the five lines inside a border: 48 columns less the two
  // side lines leaves the 46 that every label is padded to.
  ui::Menu menu = ui::vertical_menu(st.console, {5, 2, 11, 49}, items);
  // Choices 1 to 3 open layouts T1 to T3 unfiltered, and choice 4 opens T1 with the filter flag
  // set; Esc or any other result returns without a browse.
  switch (menu.run(1)) {
    case 1: PL_T(st, Layout::T1, false); break;
    case 2: PL_T(st, Layout::T2, false); break;
    case 3: PL_T(st, Layout::T3, false); break;
    case 4: PL_T(st, Layout::T1, true); break;
    default: break;
  }
}

}  // namespace

void PL(core::Station& st) {
  using core::Right;
  // An item's lambda returns whether the menu stays. "Loeschen" returns true without the
  // CancelBookings right, so the purge is skipped and the menu stays; otherwise it returns the
  // purge's own result.
  std::vector<core::LoopItem> items = {
      {"Suchen/Aendern", "Buchungen suchen und aendern",
       [&st] {
         choose_layout(st);
         return true;
       }},
      {"Loeschen", "Entfernung der geloeschten Buchungen aus der Passagierliste",
       [&st] { return !core::may(st, Right::CancelBookings) || passengerlist::purge(st); }},
      {"Paslst(H/R)", "Passagierlisten (Hinflug / Rueckflug)",
       [&st] {
         documents::PL_HR(st);
         return true;
       }},
      {"Rechnung", "Rechnungen fuer Agenturen, Kunden, Stornorechnung, Hotelgutschein",
       [&st] {
         documents::RECH(st);
         return true;
       }},
      {"Abrechnung", "Abrechnungen, Offene Posten etc.",
       [&st] {
         settlements::ABR(st);
         return true;
       }},
      {"Flugaend.", "Totale Flugaenderungen samt Passagieren",
       [&st] {
         // Without the FlightChanges right this item does nothing and the menu stays.
         if (core::may(st, Right::FlightChanges)) products::FLG_AEND(st);
         return true;
       }},
      {"Statistik", "Statistiken ueber Passagierzahl, Umsatz, Agenturen etc.",
       [&st] {
         settlements::STATIS(st);
         return true;
       }},
  };
  core::LoopLayout layout;
  layout.shape = core::LoopLayout::Shape::Horizontal;
  layout.row = 3;
  layout.col = 2;
  layout.gap = 1;  // seven items fill the row
  // After each item every table is closed, the passenger-list area is selected again and CLSX
  // runs, so no item sees tables left open by the one before.
  core::menu_loop(st, layout, items, 1, [&st] {
    st.areas.close_all();
    st.areas.select(core::area::kPassengerList);
    core::CLSX(st);
  });
  st.areas.close_all();
}

}  // namespace pelora::office
