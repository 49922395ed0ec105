#pragma once
// The rules of one passenger-list line that more than one screen applies:
// the status values, the request marker, the paid flags, the booking kinds,
// the fixed order of the seven passenger-list indexes, and the derived leg
// fields (flight kind and weekday). The record layout itself is the "PL_"
// entry of the catalogue (catalogue.h).

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/date.h"

namespace pelora::core {

// Line status in BEMERKUNG. Cancel and delete work through this field, never
// through the table's deletion mark.
inline constexpr std::string_view kStatusActive = "";            // counts in every total
inline constexpr std::string_view kStatusCancelled = "STORNO";   // only the cancellation fee counts
inline constexpr std::string_view kStatusPurge = "LOESCHEN";     // moves to ST_<year> at the purge

// Request marker in BCH_BEM; blank = confirmed.
inline constexpr std::string_view kRequestOutbound = "REQ-H";
inline constexpr std::string_view kRequestReturn = "REQ-R";
inline constexpr std::string_view kRequestBoth = "REQ-HR";

// Paid flags BEZ_KND, BEZ_VER, BEZ_HTL, BEZ_AGT_I. New lines start unpaid.
inline constexpr std::string_view kPaid = "+";
inline constexpr std::string_view kUnpaid = "-";

// Leg remark BEM of an open ticket without a date.
inline constexpr std::string_view kLegOpen = "OPEN";

// Booking kinds in BCH_ART.
inline constexpr char kKindFlight = 'C';       // flight only
inline constexpr char kKindPackage = 'P';      // flights with hotels and services
inline constexpr char kKindHotel = 'H';        // hotel only
inline constexpr char kKindRail = 'B';         // legs are trains
inline constexpr char kKindImportS = 'S';      // imported line whose first field is "S"
inline constexpr char kKindExtraCharge = 'E';  // import extra charge; never transferred
inline constexpr char kKindDuplicate = 'X';    // duplicate found by the reorganisation

// The passenger-list indexes in their fixed order; code selects them by
// these numbers (0 = natural record order).
enum class PlOrder : int {
  Natural = 0,
  BookingNumber = 1,    // BCH_NR
  Name = 2,             // NAME+VORNAME
  Ticket = 3,           // E_TIX_NR
  Outbound = 4,         // flight key of the outbound leg
  Return = 5,           // flight key of the return leg
  OperatorBooking = 6,  // VER_BCH_NR
  Option = 7,           // dtos(OPTION)
};

// The eight leg prefixes in record order: outbound, intermediate legs 1-6,
// return.
inline constexpr std::string_view kLegPrefixes[8] = {"H_", "S_", "T_", "U_",
                                                     "V_", "W_", "Y_", "R_"};

// The status of a line from its BEMERKUNG (trailing blanks ignored: the
// field is blank-padded, and blank is written as six spaces by some screens).
enum class LineStatus { Active, Cancelled, MarkedForPurge, Other };
LineStatus line_status(std::string_view bemerkung);

// A leg is dated when its date is set, open when it has no date and its
// remark is "OPEN", blank (not booked) otherwise.
enum class LegState { Blank, Open, Dated };
LegState leg_state(pelora::text::Date departure, std::string_view bem);
// Dated and open legs are present; only present legs count for the flight kind.
inline bool leg_present(LegState s) { return s != LegState::Blank; }

// FLG_ART from the outbound and the return leg: "RT" when both are present,
// "OW" when exactly one is, nullopt when neither is. Booking entry then keeps
// the value the line had; the leg changes write a blank.
std::optional<std::string_view> flight_kind(LegState outbound, LegState ret);

// FLG_TAG of a leg: the first two letters of the upper-case German day name
// of its date, "SO" (Sunday) to "SA" (Saturday); two blanks for no date.
std::string flight_day(pelora::text::Date departure);

// BCH_BEM from the two request answers of booking entry.
std::string_view request_marker(bool outbound_on_request, bool return_on_request);

}  // namespace pelora::core
