#pragma once
// The keys that identify dated flights and agency allotments. A dated flight
// is found by its departure date (eight digits, year first) followed by
// airline (3), flight number (4), from, to and via airport (3 each): 24
// characters with every blank kept, exactly the key of FLGKONT.NTX and of
// the passenger list's outbound and return indexes. An agency allotment is
// the same key followed by the agency code (3): 27 characters, the key of
// FLGKONTA.NTX. Every seat operation and every editor seeks with these, so
// they are built in one place.

#include <string>
#include <string_view>

#include "core/areas.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"

namespace pelora::products {

// Fixed work areas of the flight tables; other screens look for them there.
inline constexpr core::Area kAreaFLGKONTG = core::area::kFlightSeries;  // series
inline constexpr core::Area kAreaFLGKONT = core::area::kDatedFlights;   // dated flights, FLGKONT.NTX
inline constexpr core::Area kAreaFLGKONTA = core::area::kFlightAllotments;  // agency allotments, FLGKONTA.NTX

inline constexpr int kFlightKeyLength = 24;
inline constexpr int kAllotmentKeyLength = 27;

// Field widths of the flight identity, as in every flight table.
inline constexpr int kAirlineWidth = 3;   // FLG_CODE
inline constexpr int kFlightNrWidth = 4;  // FLG_NR
inline constexpr int kAirportWidth = 3;   // VON, NACH, VIA
inline constexpr int kAgencyWidth = 3;    // AGT_CODE

// What names one flight apart from its date. Values are padded with blanks
// or cut to their field widths when a key is built, so trimmed input and
// stored fields give the same key.
struct FlightId {
  std::string code;  // FLG_CODE
  std::string nr;    // FLG_NR
  std::string von;   // VON
  std::string nach;  // NACH
  std::string via;   // VIA, blank for a non-stop flight

  // Compared as stored: padded to the field widths.
  friend bool operator==(const FlightId& a, const FlightId& b);
};

// The 24-character flight key; an empty date gives eight blanks in front.
std::string flight_key(text::Date date, const FlightId& id);
// The 27-character allotment key of agency `agt` on that flight.
std::string allotment_key(text::Date date, const FlightId& id, std::string_view agt);
// The flight key an allotment key starts with.
std::string_view flight_key_of_allotment(std::string_view allotment_key);

// The flight identity of the current record of a table that carries
// FLG_CODE, FLG_NR, VON, NACH and VIA (series, dated flights, allotments).
FlightId flight_id_of(db::WorkArea& area);
// The same for a leg of a passenger-list line, by its prefix ("H_", "R_").
FlightId leg_id_of(db::WorkArea& pl, std::string_view prefix);

// The key of the current dated flight (G_DAT and the identity) or
// allotment (the same and AGT_CODE).
std::string flight_key_of(db::WorkArea& area);
std::string allotment_key_of(db::WorkArea& area);

}  // namespace pelora::products
