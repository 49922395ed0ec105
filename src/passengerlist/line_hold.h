#pragma once
// Holding a passenger line while one of its editors is open. Every editor
// of a line (identity and ticket, note and ticket remark, hotels, incoming
// agency, operator and agency, the cell edits, free baggage, the price
// editors and the services editor) takes the line's record lock before it
// loads what it shows and keeps it until it has written back. No other
// station can write the line meanwhile, so no editor ever writes the copy
// it loaded over a change saved elsewhere; a second station that opens an
// editor of a held line is told so and gets no window.

#include <optional>
#include <string_view>

#include "core/station.h"
#include "core/toolkit.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"

namespace pelora::passengerlist {

inline constexpr std::string_view kLineBusy = core::kLineBusyText;
// What the refusal of a held line left undone, under kLineBusy and the
// line's booking.
inline constexpr std::string_view kLineNotChanged = "Nichts geaendert !";

// The current record of `line` held for an editor and read afresh under
// its lock. One attempt: the holder is at the keys, waiting is no use.
// nullopt at the end of the table (silently) or while another station
// holds the record (the user is told kLineBusy, naming the line's booking). A record this station
// holds already (an editor started from another) is held again; the
// outer holder keeps it.
std::optional<db::RecordLock> hold_line(core::Station& st, db::WorkArea& line);

}  // namespace pelora::passengerlist
