#pragma once
// Passenger counts: the rule per line, the printed count block and the F6
// box over a browsed table of the passenger line's structure. Every list
// that counts its passengers (the passenger list, booking entry's import,
// the flight change, the documents' lists, the settlements) uses these.
//
// Adults ("MR", "MRS", "MRX", "GRP"), children ("CHD") and infants ("INF"),
// each in total and by return/one-way flight, first and second intermediate
// leg, surcharge, PTA and request. Other titles (vehicle lines such as
// "AUT", "PKW") are counted in no class.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/print/print_job.h"

namespace pelora::core {

enum class PaxClass { Adult = 0, Child = 1, Infant = 2 };
// The suffixes of the count names ERW_G ... INF_RQ, in their printed order.
enum class PaxCount { G = 0, RT, OW, Z1, Z2, ZU, PT, RQ };
inline constexpr int kPaxCounts = 8;

// The 24 counts a caller keeps (ERW_G ... INF_RQ); a new one is all zero.
struct PassengerCounts {
  std::array<std::array<int, kPaxCounts>, 3> n{};

  int operator()(PaxClass c, PaxCount k) const { return n[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)]; }
  // Adults plus children, as the count block's last column.
  int adults_and_children(PaxCount k) const { return (*this)(PaxClass::Adult, k) + (*this)(PaxClass::Child, k); }
};

// What of a line the counts look at.
struct CountedLine {
  std::string_view sex;        // SEX
  std::string_view flg_art;    // FLG_ART
  std::string_view s_code;     // S_FLG_CODE (intermediate leg 1)
  std::string_view t_code;     // T_FLG_CODE (intermediate leg 2)
  bool surcharge = false;      // ZUSCHLAG > 0
  std::string_view pta;        // PTA
  std::string_view bch_bem;    // BCH_BEM
};

// The class of a title; nullopt for lines counted in no class.
std::optional<PaxClass> pax_class(std::string_view sex);
// Adds one line to the counts (whatever its status: callers choose the lines).
void add_to_counts(PassengerCounts& counts, const CountedLine& line);

// P_PAS_ZX: adds the current record of `area` (a table of the passenger
// line's structure) to `counts`.
void P_PAS_ZX(db::WorkArea& area, PassengerCounts& counts);

// PZ_D: prints the count block two rows below the current print row.
void PZ_D(print::PrintJob& job, const PassengerCounts& counts);

// The counts of the F6 box: the active lines of `area` in its current order
// and filter from the first visible record to the end (the area is left at
// its end), and the bookings among them: one per group of adjacent active
// lines of one booking number (cancelled and marked lines neither count
// nor split a group).
struct PassengerTally {
  PassengerCounts counts;
  int bookings = 0;
};
PassengerTally count_passengers(db::WorkArea& area);

// P_PAS_Z (F6): counts the currently selected work area as count_passengers
// does and shows the result in a box until a key is pressed. The area is
// left at its end: callers go back to their record.
void P_PAS_Z(core::Station& st);

}  // namespace pelora::core
