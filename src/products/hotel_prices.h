#pragma once
// The hotel price sheets HTL_KP: one record per hotel with ten seasons
// ("S", "A" to "I"), each with a room allotment, day and week prices and
// four validity periods. The season of a date, the screen with its season
// editor, the two viewers (the "Listen" item and the Ctrl+F4 window) and
// the two printouts.

#include <array>
#include <string>
#include <string_view>

#include "core/areas.h"
#include "core/output_request.h"
#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/print/print_job.h"
#include "platform/text/date.h"

namespace pelora::products {

inline constexpr core::Area kSheetArea = core::area::kHotelPriceSheets;

// The season letters in the order the season of a date is looked for.
inline constexpr std::string_view kSeasons = "SABCDEFGHI";

// The field of a season: "S_3T", "A_KONT_G", "I_4_B".
std::string season_field(char season, std::string_view name);

// One validity period, first and last day included. A period with an empty
// end contains no date.
struct Period {
  text::Date from, to;
};
using SeasonPeriods = std::array<std::array<Period, 4>, kSeasons.size()>;

// The four periods of every season of the current sheet.
SeasonPeriods season_periods(db::WorkArea& sheet);

// The season of `day`: the first of "S", "A".."I" one of whose periods
// contains it; ' ' when none does (or the day is empty).
char season_of(const SeasonPeriods& seasons, text::Date day);

// The screen "Hotel-Kontingente/Preise".
void HTL_KP(core::Station& st);
// The season editor (from the screen's "Eingeben/Aendern"). REQUIRES:
// HTL_KP open in its area.
void HTL_KP_E(core::Station& st);
// The viewer of the "Listen" item: with the deletion mark, Del and F9.
void HTL_KP_L(core::Station& st);
// The read-only viewer on Ctrl+F4 from any screen.
void HTL_KP_X(core::Station& st);

// Report functions: the sheet the table stands on, and every sheet.
void HTL_KP_DX(core::Station& st, print::PrintJob& job, core::OutputRequest& req);
void HTL_KP_D(core::Station& st, print::PrintJob& job, core::OutputRequest& req);

}  // namespace pelora::products
