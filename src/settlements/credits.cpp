/*
 * Implements the refund and price-difference slots of the passenger lines: naming their fields,
 * collecting them, locking their lines, and stamping them. collect_slots records each counted slot
 * by record number and index. hold_slot_lines then locks those lines, and plan_stamps writes the
 * settlement number into the slots on locked lines through the caller's db::Intent, so these calls
 * run in that order.
 */
#include "settlements/credits.h"

#include <string>

#include "platform/text/strings.h"
#include "settlements/line_reader.h"

namespace pelora::settlements {

// Slots are 0-based and field names 1-based: Credit slot 0 gives "RCKERST1", PriceDiff slot 2
// gives "PRS_DIF3".
std::string slot_amount_field(SlotKind kind, int slot) {
  return (kind == SlotKind::Credit ? "RCKERST" : "PRS_DIF") + std::to_string(slot + 1);
}

// For example, Credit, Operator, slot 1 gives "RCK_VNR2".
std::string slot_number_field(SlotKind kind, Side side, int slot) {
  std::string name = kind == SlotKind::Credit ? "RCK_" : "PDF_";
  name += side == Side::Agency ? "ANR" : "VNR";
  return name + std::to_string(slot + 1);
}

Collection collect_slots(db::WorkArea& pl, db::WorkArea* copy, Side side, SlotKind kind,
                         std::string_view party, std::int64_t target) {
  Collection c;
  c.side = side;
  c.kind = kind;
  const std::uint32_t remembered = pl.recno();
  const std::string filter = pl.filter_text();
  // The saved filter text is restored both on the normal path and in the catch, before the
  // exception is rethrown.
  pl.clear_filter();

  const LineReader reader(pl);
  Line line;
  const std::string_view wanted = text::rtrim(party);
  const db::FieldDesc& last = pl.fields().back();
  // One record's bytes run up to the end of the last field; that many bytes are appended to the
  // copy.
  const std::size_t record_length = static_cast<std::size_t>(last.offset + last.width);
  try {
    pl.scan([&](const char* record, std::uint32_t recno) {
      // The party is compared after trimming trailing blanks, so a padded code still matches.
      if (reader.party(record, side) != wanted) return true;
      reader.read(record, line);
      // Bit i stands for slot i; for example, mask 5 (binary 101) counts slots 0 and 2.
      const unsigned mask = slots_to_collect(line, side, kind, party, target);
      if (mask == 0) return true;
      const auto slots = slots_of(line, kind);
      for (int i = 0; i < kSlots; ++i) {
        if (!(mask & (1u << i))) continue;
        const Money amount = slots[static_cast<std::size_t>(i)].amount;
        c.slots.push_back({recno, i, amount});
        c.total += amount;
      }
      ++c.lines;
      if (copy) copy->append_record(std::string_view(record, record_length), false);
      return true;
    });
  } catch (...) {
    pl.set_filter(filter);
    throw;
  }

  pl.set_filter(filter);
  pl.go_top();
  // A remembered record number of 0 leaves the area at the top.
  if (remembered != 0) pl.go_to(remembered);
  return c;
}

void hold_slot_lines(db::WorkArea& pl, const Collection& c, int lock_retries, std::vector<db::RecordLock>& held) {
  for (const CollectedSlot& s : c.slots) {
    if (pl.record_locked(s.recno)) continue;  // this open's already (or counted twice)
    // The lock is only kept when it was obtained; a line locked elsewhere is simply skipped.
    db::RecordLock lock(pl, s.recno, db::WaitPolicy::retries(lock_retries));
    if (lock) held.push_back(std::move(lock));
  }
}

StampResult plan_stamps(db::Intent& in, db::WorkArea& pl, const Collection& c, std::int64_t number) {
  StampResult r;
  for (const CollectedSlot& s : c.slots) {
    if (!pl.record_locked(s.recno)) {
      r.not_stamped.push_back(s);
      continue;
    }
    // Read under the lock, as this posting leaves it so far: another
    // station may have settled the slot since the collection; its number
    // stays.
    db::Draft& line = in.change(pl, s.recno);
    const std::string taken = slot_number_field(c.kind, c.side, s.slot);
    // Stamps only when the slot's number is still 0 and its amount is positive.
    if (line.num(taken) == 0 && Money::units(line.num(slot_amount_field(c.kind, s.slot))).positive()) {
      line.set_num(taken, static_cast<double>(number));
      ++r.stamped;
    } else {
      r.not_stamped.push_back(s);
    }
  }
  return r;
}

}  // namespace pelora::settlements
