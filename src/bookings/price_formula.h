#pragma once
// The price formula's own setting and the write-back of a line's results.
// The formula itself, the price set and its loading are declared in
// bookings/bookings.h.

#include <optional>

#include "bookings/bookings.h"
#include "core/settings.h"
#include "platform/db/record_draft.h"
#include "platform/db/work_area.h"

namespace pelora::bookings {

// Company setting: the purchase price is the one typed on the line, not
// computed by the price formula.
inline constexpr core::Flag kPurchasePriceAsTyped{"purchase price as typed"};

// Writes the results back into the current record: NETTO, VER_PROVX,
// VER_MWST, AGT_PROVX, AGT_MWST, RS_PRS, VK_PRS, EK_PRS, and LST_PRS, which
// the formula computes for kinds P and H. Every value is rounded to two
// decimals, half away from zero. When any of them is too wide for its field
// nothing is written and the first such field is returned: the caller
// reports it (a table never gets asterisks for a price).
// REQUIRES: the caller holds the record lock.
std::optional<TooWide> write_price_set(db::WorkArea& line, const PriceSet& x,
                                       PriceWrite what = PriceWrite::All);
std::optional<TooWide> write_price_set(db::WorkArea& line, const PriceFields& fields, const PriceSet& x,
                                       PriceWrite what = PriceWrite::All);

// The same on a posting's draft of a line (platform/db/journal.h): the
// price set as the draft holds it, and the results written into it.
PriceSet load_price_set(const db::Draft& line);
std::optional<TooWide> write_price_set(db::Draft& line, const PriceSet& x, PriceWrite what = PriceWrite::All);

}  // namespace pelora::bookings
