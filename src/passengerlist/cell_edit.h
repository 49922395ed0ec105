#pragma once
// The in-place edit of the cell under the browse's cursor that the field
// and price editors share: one field of the current record, edited over the
// cell under that record's lock.

#include <optional>

#include "core/station.h"
#include "passengerlist/passengerlist.h"
#include "platform/ui/form.h"

namespace pelora::passengerlist {

// Edits cell.AKTFELD of the current record of the current work area over
// the cell, with cell.AKTPICT, under the record's lock (hold_line: one
// attempt, the user told when it is refused). Nothing (no edit at all)
// when the column is not one plain field of the area, the area is at its
// end, or the lock is refused. The lock (unless a caller holds the line)
// is released and the write made durable before this returns.
std::optional<ui::ReadResult> edit_in_place(core::Station& st, const Cell& cell);

}  // namespace pelora::passengerlist
