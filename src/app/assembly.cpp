/*
 * Builds one registry from every subsystem's install function plus three settings of the booking
 * menu, and then wires a station from it. The report functions and the setting declarations come
 * from that registry. The hooks point at the main menu, the year preparation, the finishing of
 * stopped commits, the settings menu and the passenger list's own hooks.
 */
#include "app/assembly.h"

#include "app/entries.h"
#include "app/main_menu.h"
#include "bookings/booking_driver.h"
#include "bookings/bookings.h"
#include "bookings/install.h"
#include "cashbooks/install.h"
#include "core/data_files.h"
#include "core/install.h"
#include "office/settings_menu.h"
#include "documents/install.h"
#include "masterdata/install.h"
#include "office/install.h"
#include "passengerlist/install.h"
#include "products/install.h"
#include "products/products.h"
#include "settlements/install.h"

namespace pelora::app {

core::Registry program_registry() {
  core::Registry reg;
  core::install(reg);
  masterdata::install(reg);
  products::install(reg);
  bookings::install(reg);
  passengerlist::install(reg);
  cashbooks::install(reg);
  documents::install(reg);
  settlements::install(reg);
  office::install(reg);
  // The booking menu is the program's own.
  reg.setting(kBookingMenuStartsOnImport.def());
  reg.setting(kDirectCampingBooking.def());
  reg.setting(kBookingPackageExchange.def());
  return reg;
}

void assemble(core::Station& st) {
  const core::Registry reg = program_registry();
  reg.apply_reports(st.reports);
  st.settings.declare(reg.settings());
  st.hooks.main_menu = PELORA_X;
  st.hooks.prepare_year = core::prepare_data_files;
  st.hooks.finish_commits = [](core::Station& s) { bookings::finish_stopped_commits(s); };
  st.hooks.settings_menu = office::settings_from_login;
  passengerlist::install_hooks(st);
}

}  // namespace pelora::app
