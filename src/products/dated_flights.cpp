/*
 * Builds the filter text for the dated-flight grid and does the table work behind the dated-flight
 * screen. That work is toggling and bulk-changing deletion marks, carrying new times to the
 * passenger lines and an allotment, and counting marked flights still in use. Passenger lines are
 * found by seeking the flight key under the outbound and the return index orders. Each line found
 * is checked again under its lock, because it may have changed between the search and the lock.
 * Locks are scoped and released at the end of their block.
 */
#include "products/dated_flights.h"

#include <algorithm>
#include <vector>

#include "core/fields.h"
#include "core/screens.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "products/flight_keys.h"
#include "products/key_scope.h"

namespace pelora::products {

void DatedFlightVars::describe(core::VarList& v) {
  v("X_DAT_VON", X_DAT_VON);
  v("X_DAT_BIS", X_DAT_BIS);
  v("X_FLG_CODE", X_FLG_CODE);
  v("X_FLG_NR", X_FLG_NR);
  v("X_VON", X_VON);
  v("X_NACH", X_NACH);
  v("X_FLG_TAG", X_FLG_TAG);
}

// Built like the allotment filter, with the flight day taking the place of the agency. Nothing
// typed gives "".
std::string dated_flight_filter(DatedFlightVars& x) {
  static constexpr core::FilterPart kParts[] = {
      {"X_DAT_VON", "G_DAT >= X_DAT_VON"},     {"X_DAT_BIS", "G_DAT <= X_DAT_BIS"},
      {"X_FLG_CODE", "FLG_CODE = X_FLG_CODE"}, {"X_FLG_NR", "FLG_NR = X_FLG_NR"},
      {"X_VON", "VON = X_VON"},                {"X_NACH", "NACH = X_NACH"},
      {"X_FLG_TAG", "FLG_TAG = X_FLG_TAG"},
  };
  return core::filter_text(kParts, core::vars_of(x));
}

MarkOutcome toggle_flight_mark(db::WorkArea& flights, bool sold_out_only) {
  db::RecordLock lock(flights);
  if (!lock) return MarkOutcome::Refused;
  lock.go();
  // A marked flight is recalled whatever sold_out_only says.
  if (flights.deleted()) {
    flights.recall();
    return MarkOutcome::Recalled;
  }
  // With sold_out_only, a flight with any seats left (KONT_R not 0) stays unmarked.
  if (sold_out_only && flights.get(core::flgkont::KONT_R) != 0) return MarkOutcome::KeptNotSoldOut;
  flights.delete_record();
  return MarkOutcome::Marked;
}

MarkAllResult mark_all_shown(db::WorkArea& flights, bool mark) {
  MarkAllResult r;
  const std::uint32_t kept = flights.recno();
  std::vector<std::uint32_t> shown;
  // The record numbers are collected first, so the walk is finished before any lock moves the
  // record pointer.
  flights.for_each([&] {
    if (flights.deleted() != mark) shown.push_back(flights.recno());
    return true;
  });
  for (std::uint32_t recno : shown) {
    db::RecordLock lock(flights, recno);
    if (!lock) {
      ++r.refused;
      continue;
    }
    lock.go();
    // Checked again under the lock, since another station may have changed the mark since the
    // walk.
    if (flights.deleted() == mark) continue;
    if (mark)
      flights.delete_record();
    else
      flights.recall();
    ++r.changed;
  }
  // The record the caller stood on is restored when it still exists. Record number 0 is skipped.
  if (kept > 0 && kept <= flights.lastrec()) flights.go_to(kept);
  return r;
}

namespace {

// Record numbers of the lines whose leg (index `order`) has the flight key.
void lines_of_flight(db::WorkArea& pl, int order, std::string_view key,
                     std::vector<std::uint32_t>& out) {
  // The seek finds the first key at or after the flight key, and the loop stops at the first index
  // key without that prefix.
  KeyScope scope(&pl, order);
  pl.seek(key);
  while (!pl.eof() && pl.current_key().starts_with(key)) {
    out.push_back(pl.recno());
    pl.skip();
  }
}

bool leg_is(db::WorkArea& pl, std::string_view prefix, std::string_view key) {
  // Rebuilds the flight key from the leg's date and identity, so a line whose leg was moved to
  // another flight no longer matches.
  return flight_key(pl.date(std::string(prefix) + "ABFLGDAT"), leg_id_of(pl, prefix)) == key;
}

}  // namespace

TimeChangeResult change_flight_times(db::WorkArea& flights, std::uint32_t flight_recno,
                                     db::WorkArea& pl, db::WorkArea* allotments, double abflug,
                                     double ankunft, const db::WaitPolicy& line_wait) {
  TimeChangeResult r;
  flights.go_to(flight_recno);
  const std::string key = flight_key_of(flights);

  std::vector<std::uint32_t> lines;
  lines_of_flight(pl, kPlOutboundOrder, key, lines);
  lines_of_flight(pl, kPlReturnOrder, key, lines);
  std::sort(lines.begin(), lines.end());
  // A line whose outbound and return legs both use this flight is found twice. After sorting and
  // removing duplicates, it is locked and counted once.
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  for (std::uint32_t recno : lines) {
    db::RecordLock lock(pl, recno, line_wait);
    if (!lock) {
      ++r.lines_refused;
      continue;
    }
    lock.go();
    bool changed = false;
    // Both legs are checked, so a line with both legs on this flight gets the times on each.
    for (std::string_view prefix : {"H_", "R_"}) {
      if (!leg_is(pl, prefix, key)) continue;  // moved meanwhile
      pl.set_num(std::string(prefix) + "ABFLUG", abflug);
      pl.set_num(std::string(prefix) + "ANKUNFT", ankunft);
      changed = true;
    }
    if (changed) ++r.lines;
  }

  {
    // The flight record is written after the passengers. If its lock is refused, r.flight stays
    // false.
    db::RecordLock lock(flights, flight_recno);
    if (lock) {
      lock.go();
      flights.set(core::flgkont::ABFLUG, abflug);
      flights.set(core::flgkont::ANKUNFT, ankunft);
      r.flight = true;
    }
  }

  if (allotments != nullptr) {
    KeyScope scope(allotments);
    allotments->seek(key);
    // An allotment counts only when its key starts with the flight key. A refused lock is reported
    // through allotment_refused, not waited for.
    if (!allotments->eof() && allotment_key_of(*allotments).starts_with(key)) {
      db::RecordLock lock(*allotments);
      if (lock) {
        lock.go();
        allotments->set(core::flgkonta::ABFLUG, abflug);
        allotments->set(core::flgkonta::ANKUNFT, ankunft);
        r.allotment = true;
      } else {
        r.allotment_refused = true;
      }
    }
  }
  return r;
}

bool flight_in_use(std::string_view flight_key, db::WorkArea& pl, db::WorkArea& allotments) {
  {
    KeyScope scope(&allotments);
    allotments.seek(flight_key);
    // An allotment on the flight makes it in use without a look at the passengers.
    if (!allotments.eof() && allotment_key_of(allotments).starts_with(flight_key)) return true;
  }
  std::vector<std::uint32_t> lines;
  lines_of_flight(pl, kPlOutboundOrder, flight_key, lines);
  lines_of_flight(pl, kPlReturnOrder, flight_key, lines);
  for (std::uint32_t recno : lines) {
    pl.go_to(recno);
    // Deleted lines and lines with a remark do not count. One live line without a remark is
    // enough.
    if (!pl.deleted() && text::is_blank(pl.get(core::pl::BEMERKUNG))) return true;
  }
  return false;
}

FlightRemovalCount count_flight_removal(db::WorkArea& flights, db::WorkArea& pl,
                                        db::WorkArea& allotments) {
  FlightRemovalCount c;
  KeyScope scope(&flights);
  // Only flights marked for deletion are counted. In-use flights are counted among them.
  flights.for_each([&] {
    if (!flights.deleted()) return true;
    ++c.flights;
    if (flight_in_use(flight_key_of(flights), pl, allotments)) ++c.in_use;
    return true;
  });
  return c;
}

}  // namespace pelora::products
