#pragma once
// The passenger line of booking entry: BCH_KND types one passenger (or a
// vehicle, or a count of identical NONAME placeholders) with its prices,
// commissions and insurances, writes the line(s) into the work table at
// once and takes their seats on the outbound and return flight.
//
// It needs the tables the booking driver opens, each in its slot: the
// passenger list, the work table (open_work_table), the dated flights and
// agency allotments, the price tables and, for kinds P and H, the hotels
// and hotel price sheets.

#include <optional>
#include <string>
#include <string_view>

#include "bookings/booking_vars.h"
#include "core/settings.h"
#include "core/station.h"

namespace pelora::bookings {

// Company settings of the passenger line.
// The customer address is also captured for bookings of this agency code
// (besides the own agency and the travel-agency variant).
inline constexpr core::TextSetting kAddressCaptureExtraAgency{"address capture extra agency", ""};
// The service charge every new line starts with (an amount; empty or 0: none).
inline constexpr core::TextSetting kServiceChargePreset{"service charge preset", ""};
// The agency's commission carries no VAT at booking (its VAT flag set to "N").
inline constexpr core::Flag kAgencyVatOffAtBooking{"agency VAT off at booking"};
// Package and hotel bookings neither show nor edit the six commission flags.
inline constexpr core::Flag kCommissionFlagsHiddenForPackages{"commission flags hidden for packages"};
// The commission values are typed black on black.
inline constexpr core::Flag kHiddenCommissionEntry{"hidden commission entry"};
// The commission rates cannot be changed in the pricing form.
inline constexpr core::Flag kCommissionPercentagesFixed{"commission percentages fixed at booking"};
// A full flight puts the line on request without asking.
inline constexpr core::Flag kRequestsWithoutConfirmation{"requests without confirmation"};

// ---- Rules --------------------------------------------------------------------------

// The title input accepts what occurs in this text (so blank as well).
inline constexpr std::string_view kTitles = "MR MRS CHD INF GRP   AUT PKW";
bool title_accepted(std::string_view title);

// A placeholder name whose line can be stored several times.
bool is_noname(std::string_view name);

// What the request check knows of one leg (outbound or return).
struct RequestLeg {
  bool dated = false;
  double seats_left = 0;  // X_<p>_KONT_R
  bool extra_flight = false;
};
// A leg is full when it is dated, has no seat left and is not an extra
// flight the clerk typed (its seats are not counted).
bool leg_full(const RequestLeg& leg);

// The NONAME count against the seats left (variants V1 and V2): the
// message of the first leg it exceeds, nullopt when it fits.
std::optional<std::string_view> noname_refusal(int count, const RequestLeg& outbound,
                                               const RequestLeg& ret);

inline constexpr int kNonameConfirmAbove = 20;

// The service charge preset as an amount (0 when empty or not a number).
double service_charge_preset(const core::Station& st);

// Whether the customer address is captured for this line (rule of the
// company flag P_KND_ADR).
bool captures_address(const core::Station& st, const BookingVars& x);

// ---- Screens ----------------------------------------------------------------------------

// One passenger line. Sets x.X_KND_OK when the line was accepted, x.SP_OK
// when it was stored, and leaves x.P on the line's screen row.
void BCH_KND(core::Station& st, BookingVars& x);

// The request box for the full legs: true when the line stays (every
// full leg answered "J"), false when it is refused.
bool REQ_HR(core::Station& st, BookingVars& x, bool outbound_full, bool return_full);

}  // namespace pelora::bookings
