/*
 * Builds the filter text for the allotment grid and carries out the two table changes behind the
 * allotment screen: the weekly entry of new allotments and the seat change of one allotment. Each
 * change takes a KeyScope over every work area it touches before seeking by key. The weekly entry
 * takes each date's flight record lock before the allotment table's file lock, moves the seats and
 * appends the record. The seat change locks the allotment first and then its flight. Every write
 * ends with a durable commit through the owner of the flights area.
 */
#include "products/allotments.h"

#include <cmath>
#include <functional>
#include <optional>

#include "core/fields.h"
#include "core/screens.h"
#include "platform/db/durable.h"
#include "products/key_scope.h"
#include "products/record_image.h"
#include "products/seats.h"

namespace pelora::products {

void AllotmentFilterVars::describe(core::VarList& v) {
  v("X_AGT_CODE", X_AGT_CODE);
  v("X_DAT_VON", X_DAT_VON);
  v("X_DAT_BIS", X_DAT_BIS);
  v("X_FLG_CODE", X_FLG_CODE);
  v("X_FLG_NR", X_FLG_NR);
  v("X_VON", X_VON);
  v("X_NACH", X_NACH);
}

// Each part pairs a form variable with its condition, and filter_text joins only the filled ones.
// With only the agency code typed, the result holds just the AGT_CODE condition; with nothing
// typed it is "".
std::string allotment_filter(AllotmentFilterVars& x) {
  static constexpr core::FilterPart kParts[] = {
      {"X_AGT_CODE", "AGT_CODE = X_AGT_CODE"}, {"X_DAT_VON", "G_DAT >= X_DAT_VON"},
      {"X_DAT_BIS", "G_DAT <= X_DAT_BIS"},     {"X_FLG_CODE", "FLG_CODE = X_FLG_CODE"},
      {"X_FLG_NR", "FLG_NR = X_FLG_NR"},       {"X_VON", "VON = X_VON"},
      {"X_NACH", "NACH = X_NACH"},
  };
  return core::filter_text(kParts, core::vars_of(x));
}

namespace {

// Besides the answer, a successful exact seek leaves the area on the found record. one_date relies
// on this when it takes flights.recno() for the lock.
bool exists(db::WorkArea& a, std::string_view key) {
  return a.seek(key, db::SeekMode::Exact);
}

}  // namespace

EntryResult enter_allotments(db::WorkArea& flights, db::WorkArea& allotments,
                             const AllotmentEntry& e, const db::WaitPolicy& wait,
                             const std::function<void(text::Date)>& existing) {
  EntryResult r;
  // Zero seats or an empty date returns an empty result before any area is touched. A last date
  // before the first needs no check here, because the loop then runs zero times.
  if (e.seats == 0 || e.first.empty() || e.last.empty()) return r;
  KeyScope fs(&flights), as(&allotments);
  enum class Step { Created, Existing, Missing, InUse };
  // One date under the flight's lock and the table's file lock, released
  // before the caller is told of an existing allotment (it may wait for a
  // key).
  auto one_date = [&](text::Date d) {
    const std::string fkey = flight_key(d, e.id);
    const std::string akey = allotment_key(d, e.id, e.agt);
    // Checked once before locking, so a date the agency already holds costs no lock. It is checked
    // again under the file lock, where it is final.
    if (exists(allotments, akey)) return Step::Existing;
    if (!exists(flights, fkey)) return Step::Missing;
    // The seats leave the pool only together with the new allotment.
    db::RecordLock flight_lock(flights, flights.recno(), wait);
    if (!flight_lock) return Step::InUse;
    db::FileLock table_lock(allotments, wait);
    if (!table_lock) return Step::InUse;
    // Positions the area on the locked record again, because taking the file lock and the seeks
    // may have moved it. Only then can the key be compared.
    flight_lock.go();
    if (flight_key_of(flights) != fkey) return Step::Missing;  // packed away meanwhile
    // Under the file lock no other station can add it meanwhile.
    if (exists(allotments, akey)) return Step::Existing;
    SeatTables t{flights, nullptr, 0};
    // When the seat move changed no record, no allotment is appended and the date counts as in
    // use, so the pool and the table stay in step.
    if (give_to_allotment(t, fkey, e.seats).changed == 0) return Step::InUse;
    RecordImage<core::FlgkontaTable> rec(allotments);
    rec.set(core::flgkonta::AGT_CODE, e.agt);
    rec.set(core::flgkonta::AGENTUR, e.agentur);
    rec.set(core::flgkonta::FLG_CODE, e.id.code);
    rec.set(core::flgkonta::FLG_NR, e.id.nr);
    rec.set(core::flgkonta::VON, e.id.von);
    rec.set(core::flgkonta::NACH, e.id.nach);
    rec.set(core::flgkonta::VIA, e.id.via);
    rec.set(core::flgkonta::G_DAT, d);
    rec.set(core::flgkonta::FLG_TAG, e.flg_tag);
    rec.set(core::flgkonta::ABFLUG, e.abflug);
    rec.set(core::flgkonta::ANKUNFT, e.ankunft);
    rec.set(core::flgkonta::KONT_G, e.seats);
    // The new allotment starts with nothing taken from it, so the rest equals the total.
    rec.set(core::flgkonta::KONT_R, e.seats);
    rec.set(core::flgkonta::KLASSE, e.klasse);
    rec.set(core::flgkonta::BEMERKUNG, e.bemerkung);
    rec.append();
    // Committed while both locks are still held. They are released only when the lambda returns.
    db::durable_commit(flights.owner());
    return Step::Created;
  };
  // Weekly steps from the chosen flight's date. With the last date 19 days after the first, the
  // dates tried are first, first+7 and first+14.
  for (text::Date d = e.first; d <= e.last; d = d + 7) {
    switch (one_date(d)) {
      case Step::Created:
        r.created.push_back(d);
        break;
      case Step::Existing:
        r.existing.push_back(d);
        // Called after one_date has returned, so no lock is held while the caller waits for a key.
        if (existing) existing(d);
        break;
      case Step::Missing:
        r.missing.push_back(d);
        break;
      case Step::InUse:
        r.in_use.push_back(d);
        break;
    }
  }
  return r;
}

SeatChangeOutcome change_allotment_seats(db::WorkArea& flights, db::WorkArea& allotments,
                                         std::uint32_t recno, int new_total,
                                         const db::WaitPolicy& wait) {
  KeyScope fs(&flights), as(&allotments);
  // The allotment is locked first. If it is refused, nothing has been read or written.
  db::RecordLock allotment_lock(allotments, recno, wait);
  if (!allotment_lock) return SeatChangeOutcome::Refused;
  // Moves to the locked record, because the caller's grid may have moved the area before the key
  // is read from it.
  allotment_lock.go();
  const std::string akey = allotment_key_of(allotments);
  // Rounded before comparing, so a stored total of 120.0 equals a new total of 120 and takes no
  // flight lock.
  if (static_cast<int>(std::lround(allotments.num("KONT_G"))) == new_total)
    return SeatChangeOutcome::Unchanged;
  // The flight key is the leading part of the allotment key, so the dated flight is found without
  // reading other fields.
  const std::string fkey(flight_key_of_allotment(akey));
  std::optional<db::RecordLock> flight_lock;
  // Without a dated flight, only the allotment changes, and the result says NoFlight.
  const bool has_flight = exists(flights, fkey);
  if (has_flight) {
    // Held in the optional until return, so the flight stays locked through the change and the
    // commit.
    flight_lock.emplace(flights, flights.recno(), wait);
    if (!*flight_lock) return SeatChangeOutcome::Refused;
  }
  // Passing the allotment area lets change_allotment_total move KONT_R in both tables for the one
  // key.
  SeatTables t{flights, &allotments, 0};
  change_allotment_total(t, akey, new_total);
  db::durable_commit(flights.owner());
  return has_flight ? SeatChangeOutcome::Changed : SeatChangeOutcome::NoFlight;
}

}  // namespace pelora::products
