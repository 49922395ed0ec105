#pragma once
// Hotels and services of package and hotel bookings: the hotel choice
// BCH_HTL (from the hotel price sheets, the hotel table or typed), the
// services form BCH_LEIS of each passenger line, and the hotel price of a
// passenger H_PRS from the price sheet by season and nights. The season of
// a date is the price sheet's own rule (products::H_SAISON).

#include <string_view>

#include "bookings/booking_vars.h"
#include "core/settings.h"
#include "core/station.h"
#include "platform/db/work_area.h"

namespace pelora::bookings {

// Company setting: the hotel source menu starts on "Manuell eingeben".
inline constexpr core::Flag kHotelSourcePresetManual{"hotel source preset manual"};

// The prices of one season of a hotel price sheet.
struct SeasonPrices {
  Money t3, t4, vt;         // 3 and 4 days, extension day
  Money w1, w2, vw;         // one and two weeks, extension week
  Money ez_t, ez_w;         // single-room surcharge per day / per week
  Money zb_t, zb_w;         // extra bed per day / per week
  Money kfp_t, kfp_w;       // fixed child price per day / per week
};

// The prices of `season` ('S', 'A'..'I') of the current sheet record; all 0
// for a blank season.
SeasonPrices season_prices(db::WorkArea& sheet, char season);

// The hotel price of one passenger: by nights (3, 4, 5, 6 by days; 7, 14,
// 21 by weeks), double room ("DZ", "2PK") or single room ("EZ", "1PK"; a
// type in both texts is single), plus the extra beds; a child ("CHD") with
// reduction 0 pays the fixed child price instead. Any other night count
// gives 0; a room type in neither text gives only the extra beds.
Money hotel_price_rule(const SeasonPrices& p, int nights, std::string_view room_type, int extra_beds,
                       double child_reduction, std::string_view title);

// The same over the current record of the price sheet (`season` blank: 0).
Money H_PRS(db::WorkArea& sheet, char season, int nights, std::string_view room_type, int extra_beds,
            double child_reduction, std::string_view title);

// An amount less a child reduction in percent: amount x (1 - r / 100),
// exact, then to the cent.
Money reduced(Money amount, double reduction_percent);

// The hotel choice of the booking: slot menu, then the source menu. Needs
// the hotels (53) and the price sheets (40) open.
void BCH_HTL(core::Station& st, BookingVars& x);
// The three sources, each on slot x.HTL_MENU: the price-sheet list, the
// hotel picker and the typed name.
void HTL_B_L1(core::Station& st, BookingVars& x);
void HTL_B_L2(core::Station& st, BookingVars& x);
void HTL_B_M(core::Station& st, BookingVars& x);

// The services form of one passenger line: leaves the list price in
// x.prices.X_LST_PRS.
void BCH_LEIS(core::Station& st, BookingVars& x);

// The hotel names (and stay dates) on the booking screen of x.screen.
void show_hotels(core::Station& st, const BookingVars& x);

}  // namespace pelora::bookings
