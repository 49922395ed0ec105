#pragma once
// The price set of a passenger line: the 91 fields every price editor
// loads, lets the user change in part, runs the price formula over and
// writes back together. The formula's own inputs and outputs come from the
// formula's struct (bookings::PriceSet) under the same names; the rest of
// the set is added here.

#include <array>
#include <optional>
#include <string>

#include "bookings/bookings.h"
#include "core/station.h"
#include "platform/db/work_area.h"
#include "platform/text/date.h"

namespace pelora::passengerlist {

// One refund or price-difference slot: amount (RCKERSTn / PRS_DIFn), date,
// note, the agency and operator settlement numbers it was settled in and a
// third number carried unchanged.
struct PriceSlot {
  bookings::Money amount;
  text::Date date;
  std::string note;
  double anr = 0, vnr = 0, rnr = 0;
  // Open while neither settlement has taken it.
  bool open() const { return anr == 0 && vnr == 0; }
};

struct LinePrices : bookings::PriceSet {
  std::string X_DI_VER, X_DI_AGT, X_DI_KND;  // direct collection, "J"/"N"
  std::string X_VERS_1, X_VERS_2, X_VERS_3;  // insurance names
  std::string X_TRANSFER;                    // "+"/"-"
  text::Date X_STORNO_DAT;
  std::string X_STORNO_NTZ;
  // X_RCKERSTn, X_RCK_DATn, X_RCK_NTZn, X_RCK_ANRn, X_RCK_VNRn, X_RCK_RNRn.
  std::array<PriceSlot, 3> X_RCK;
  // X_PRS_DIFn, X_PDF_DATn, X_PDF_NTZn, X_PDF_ANRn, X_PDF_VNRn, X_PDF_RNRn.
  std::array<PriceSlot, 3> X_PDF;

  // The commission and VAT flags the flag editor asked for (VER_TP, VER_ZP,
  // VER_MW, AGT_TP, AGT_ZP, AGT_MW): each is written as answered, "N"
  // included, where a flag merely carried along keeps its stored text.
  std::array<bool, 6> flags_answered{};

  // Loaded for the windows, never written back (X_MWST, in the base, too).
  std::string X_E_TIX_NR, X_VER_CODE, X_VERANST, X_AGT_CODE, X_AGENTUR, X_BEZ_KND, X_BEZ_VER;
};

// The price set of the current record of `line` (a passenger-line table).
LinePrices load_prices(db::WorkArea& line);

// Writes the 91 fields into the current record of `line`, all or none:
// when any amount is too wide for its field nothing is written and that
// field is returned. A commission or VAT flag read as not "J" keeps the
// stored text unless it became "J" (a blank flag is not turned into "N"),
// or the flag editor asked for it (then it is stored as answered).
// REQUIRES: the caller holds the record's lock.
std::optional<bookings::TooWide> store_prices(db::WorkArea& line, const LinePrices& x);

// Whether any of the 49 values the price editors count as a change differ
// (booking kind, commissions and their modes and flags, direct collection,
// list price, taxes, surcharges, fees, discount, cancellation fee with date
// and note, insurances, transfer, hotel, car, boat and tour prices; not the
// purchase price nor the formula's other outputs).
bool prices_changed(const LinePrices& before, const LinePrices& after);

// How PRS_REP ended.
enum class RepResult { Saved, LockRefused, TooWide };

// The price formula over `x`, then the 91 fields of the set written into
// the current record of the current work area under one record lock, all or
// none. A refused lock writes nothing, silently; an amount too wide for its
// field is reported and nothing is written.
RepResult PRS_REP(core::Station& st, LinePrices& x);

}  // namespace pelora::passengerlist
