#pragma once
// Collecting and stamping the refund credits and price differences of one
// agency or operator over the whole passenger list.
//
// A collection remembers every slot it counted (record number and slot), so
// that the stamping (part of the settlement's posting) marks exactly those
// slots as taken by the new settlement:
// a credit deducted from a settlement is always stamped with it, and a slot
// that came later, or that the collector did not count, stays open for the
// next settlement instead of being marked taken without being deducted.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/journal.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/work_area.h"
#include "settlements/calculation.h"

namespace pelora::settlements {

// One counted slot: the line by record number, the slot 0-2, its amount.
struct CollectedSlot {
  std::uint32_t recno = 0;
  int slot = 0;
  Money amount;
  friend bool operator==(const CollectedSlot&, const CollectedSlot&) = default;
};

struct Collection {
  Side side = Side::Agency;
  SlotKind kind = SlotKind::Credit;
  Money total;                   // RCK_GES or PDF_GES
  std::vector<CollectedSlot> slots;  // in record order
  std::uint64_t lines = 0;           // lines with at least one counted slot
};

// Reads every line of the passenger list in `pl`, whatever its filter (the
// filter is cleared for the scan and put back, and the area returns to the
// record it was on), and counts the slots of the kind that belong to
// `party` with side number `target` (0: the open ones; a settlement number:
// those it took). Each line with a counted slot is appended to `copy` when
// given (an open table of the passenger-line structure).
// REQUIRES: pl.used(); copy, when given, has pl's record layout.
Collection collect_slots(db::WorkArea& pl, db::WorkArea* copy, Side side, SlotKind kind,
                         std::string_view party, std::int64_t target);

struct StampResult {
  int stamped = 0;
  // Counted slots that were not stamped: the line could not be locked, or
  // another station's settlement took the slot in the meantime.
  std::vector<CollectedSlot> not_stamped;
};

// The lines of the collection's slots, each locked for the stamping (tried
// 1 + lock_retries times) unless this open holds it already; the locks
// taken are added to `held`. A line locked elsewhere is passed over: its
// slots are not stamped.
// REQUIRES: pl.used().
void hold_slot_lines(db::WorkArea& pl, const Collection& c, int lock_retries, std::vector<db::RecordLock>& held);

// Stamps `number` into the side's settlement number of each slot of the
// collection as part of a posting: on each line this open holds locked,
// when the slot is still open on that side (read now: another station may
// have settled it since the collection). The area's position afterwards is
// left to the caller.
// REQUIRES: pl.used(), number > 0.
StampResult plan_stamps(db::Intent& in, db::WorkArea& pl, const Collection& c, std::int64_t number);

// The field names of a slot: amount and side number. slot is 0-2.
std::string slot_amount_field(SlotKind kind, int slot);
std::string slot_number_field(SlotKind kind, Side side, int slot);

}  // namespace pelora::settlements
