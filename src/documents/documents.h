#pragma once
// Documents: what other subsystems call: the booking documents entry with
// the invoice record, the deposits of a booking, the intermediate-leg line
// of list printouts, and the airport look-ups of the itinerary and e-ticket.
//
// Until built, the screens show the not-available message; the look-ups
// throw core::NotBuilt.

#include <string>
#include <string_view>

#include "core/station.h"

namespace pelora::documents {

// How the booking documents entry is called.
enum class RechMode {
  Interactive = 0,  // from the passenger-list menu: the booking is searched first
  Known = 1,        // right after a booking: interactive, the booking known
  Silent = 2,       // right after a booking: only the invoice record, no screen
};

// The documents of one booking and its invoice record in RECH<year>.
void RECH(core::Station& st, RechMode mode = RechMode::Interactive, double bch_nr = 0);

// Shows the deposits of a booking; the invoice table open in work area 10.
void BEZ_INFO(core::Station& st, double bch_nr);

// The intermediate legs of the current line as one printable text.
std::string ZWI_FLG(core::Station& st);

// Airport look-ups: "[ city ]" of a code (FH), the city of a code or the
// code itself (FHY), the code of a city text (FHX).
std::string FH(core::Station& st, std::string_view code);
std::string FHY(core::Station& st, std::string_view code);
std::string FHX(core::Station& st, std::string_view city);

}  // namespace pelora::documents
