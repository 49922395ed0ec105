#pragma once
// The main menu of a logged-in user: binds the hot keys, draws the main
// frame, runs the light bar on row 1 with its sub-menus on row 3 and the
// boxed booking menu, calls every entry function of the system through the
// entry table, and ends the program when the stop file appears.

#include <memory>
#include <string>

#include "app/entries.h"
#include "core/station.h"
#include "core/texts.h"

namespace pelora::app {

// Company settings of the booking menu (registered by the program's assembly).
inline constexpr core::Flag kBookingMenuStartsOnImport{"booking menu starts on import"};  // on "Buchung [AMS]"
inline constexpr core::Flag kDirectCampingBooking{"direct camping booking"};  // "Buchung [Camping]" at once
inline constexpr core::Flag kBookingPackageExchange{"booking package exchange"};  // "Buchungen [Senden/Empfangen]"

// The main menu with the program's entry table; returns on "ENDE", with
// every hot key unbound again.
void PELORA_X(core::Station& st);

// The same with a given entry table (tests put recorders in).
void run_main_menu(core::Station& st, std::shared_ptr<const Entries> entries);

// The date item of the main bar: "dd.mm.yy" and the first two letters of
// the German day name ("14.12.26 Mo").
std::string date_item_text(text::Date today);

// Texts of the main menu.
namespace menu_text {
inline constexpr core::Text3 kYearOutdated{"Vorsicht !  Die Passagierliste ist nicht aktuell !"};
inline constexpr core::Text3 kOptionQuestion{"Buchungen mit Option listen (J/N) ?"};
inline constexpr core::Text3 kFootnoteQuestion{
    "(F)ussnoten / (R)eisebedingungen / (B)ankverbindungen ?:"};
inline constexpr core::Text3 kOnlyBrokerOperator{
    "Nur in Vermittler/Veranstalter-Version (V1/V2/V3+HTL) verfuegbar !"};
inline constexpr core::Text3 kOnlyOperator{"Nur in Veranstalter-Version (V1/V2) verfuegbar !"};
inline constexpr core::Text3 kOnlyOperatorHotel{
    "Nur in Veranstalter-Version (V1/V2+HTL) verfuegbar !"};
}  // namespace menu_text

}  // namespace pelora::app
