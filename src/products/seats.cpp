/*
 * Moves passenger seats between flight and allotment counter records. A SeatStep names the booking
 * step, seat_legs picks which legs of a line count, and seat_pool picks whether a leg's seat comes
 * from the allotment or the flight. update then locks the chosen record by key and adjusts its
 * seats left (KONT_R). The public calls open a KeyScope on the tables they touch, and they collect
 * every changed, refused or missing key in a SeatReport.
 */
#include "products/seats.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/fields.h"
#include "core/passenger_line.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "products/flight_keys.h"
#include "products/key_scope.h"

namespace pelora::products {

// ---- The rule ------------------------------------------------------------------

SeatPool seat_pool(SeatStep step, const PoolFacts& f) {
  const SeatPool flight = f.flight ? SeatPool::Flight : SeatPool::None;
  // Only Book, GiveBack and TakeAgain reach the end; they use the allotment whenever it exists,
  // even with no seats left, while MassMove never uses it.
  switch (step) {
    case SeatStep::MassMove:
      return flight;
    case SeatStep::MoveTake:
    case SeatStep::Recount:
      return f.allotment && f.allotment_left > 0 ? SeatPool::Allotment : flight;
    case SeatStep::Book:
    case SeatStep::GiveBack:
    case SeatStep::TakeAgain:
      break;
  }
  return f.allotment ? SeatPool::Allotment : flight;
}

SeatLine seat_line_of(db::WorkArea& pl) {
  SeatLine line;
  line.status = std::string(pl.get(core::pl::BEMERKUNG));
  line.sex = std::string(pl.get(core::pl::SEX));
  line.agt = std::string(pl.get(core::pl::AGT_CODE));
  std::string name;
  for (int i = 0; i < kLegCount; ++i) {
    const std::string_view prefix = core::kLegPrefixes[i];
    name.assign(prefix).append("ABFLGDAT");
    line.legs[static_cast<std::size_t>(i)] = {pl.date(name), leg_id_of(pl, prefix)};
  }
  return line;
}

bool line_moves_seats(SeatStep step, const SeatLine& line) {
  // Infant lines hold no seat in any step.
  if (text::alltrim(line.sex) == "INF") return false;
  const core::LineStatus s = core::line_status(line.status);
  // TakeAgain reverses a cancellation, so it acts only on cancelled or to-be-purged lines; every
  // other step acts only on active ones.
  if (step == SeatStep::TakeAgain)
    return s == core::LineStatus::Cancelled || s == core::LineStatus::MarkedForPurge;
  return s == core::LineStatus::Active;
}

std::vector<int> seat_legs(SeatStep step, const SeatLine& line) {
  std::vector<int> legs;
  if (!line_moves_seats(step, line)) return legs;
  // Book and Recount look at the outbound and return legs alone; other steps take every dated leg.
  const bool outbound_and_return_only = step == SeatStep::Book || step == SeatStep::Recount;
  for (int i = 0; i < kLegCount; ++i) {
    if (outbound_and_return_only && i != kOutboundLeg && i != kReturnLeg) continue;
    if (!line.legs[static_cast<std::size_t>(i)].date.empty()) legs.push_back(i);
  }
  return legs;
}

int left_after_total_change(int total, int left, int new_total) {
  // Seats in use stay fixed: a total of 10 with 4 left means 6 used, so a new total of 8 leaves 2,
  // and a total below the seats used gives a negative count.
  return new_total - (total - left);
}

// ---- The tables -----------------------------------------------------------------

void SeatReport::add(const SeatReport& other) {
  changed += other.changed;
  refused.insert(refused.end(), other.refused.begin(), other.refused.end());
  missing.insert(missing.end(), other.missing.begin(), other.missing.end());
}

namespace {

int counter(db::WorkArea& a, std::string_view field) {
  // Counters are stored as numbers and rounded to the nearest whole seat.
  return static_cast<int>(std::lround(a.num(field)));
}

using Outcome = LockedChange;

// change_locked() for an area already in its key scope.
Outcome update(db::WorkArea& a, std::string_view key, int retries,
               const std::function<bool(db::WorkArea&)>& change) {
  // The key is checked again under the lock because the record may have been rekeyed between the
  // seek and the lock; after three such mismatches the key counts as missing.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!a.seek(key, db::SeekMode::Exact)) return Outcome::Missing;
    db::RecordLock lock(a, a.recno(), db::WaitPolicy::retries(retries));
    if (!lock) return Outcome::Refused;
    lock.go();
    if (a.current_key() != key) continue;
    return change(a) ? Outcome::Changed : Outcome::Unchanged;
  }
  return Outcome::Missing;
}

bool add_to_left(db::WorkArea& a, int delta) {
  a.set_num("KONT_R", counter(a, "KONT_R") + delta);
  return true;
}

void note(Outcome o, std::string_view key, SeatReport& r) {
  switch (o) {
    case Outcome::Changed: ++r.changed; break;
    case Outcome::Refused: r.refused.emplace_back(key); break;
    case Outcome::Missing: r.missing.emplace_back(key); break;
    case Outcome::Unchanged: break;
  }
}

// Moves `delta` seats of one leg in the pool `step` chooses. The allotment
// is decided on while its lock is held, so "seats left" is what it is now.
void seat_on_leg(SeatTables& t, SeatStep step, std::string_view agt, const SeatLeg& leg,
                 int delta, SeatReport& r) {
  // MassMove never touches allotments. A missing allotment, or one the rule declines (Unchanged),
  // lets the seat fall through to the flight; a refused allotment lock stops here and leaves the
  // flight alone.
  if (t.allotments && step != SeatStep::MassMove) {
    const std::string akey = allotment_key(leg.date, leg.id, agt);
    const Outcome o = update(*t.allotments, akey, t.lock_retries, [&](db::WorkArea& a) {
      // Inside the lock the allotment is known to exist, so only its current seats left can change
      // the rule's answer.
      const PoolFacts f{true, true, counter(a, "KONT_R")};
      return seat_pool(step, f) == SeatPool::Allotment && add_to_left(a, delta);
    });
    if (o == Outcome::Changed || o == Outcome::Refused) {
      note(o, akey, r);
      return;
    }
  }
  const std::string fkey = flight_key(leg.date, leg.id);
  note(update(t.flights, fkey, t.lock_retries, [&](db::WorkArea& a) { return add_to_left(a, delta); }),
       fkey, r);
}

SeatReport each_leg(SeatTables& t, SeatStep step, const SeatLine& line, int delta) {
  SeatReport r;
  const std::vector<int> legs = seat_legs(step, line);
  if (legs.empty()) return r;
  // update expects its area in key scope, so both tables stay scoped for the whole loop over legs.
  KeyScope fs(&t.flights), as(t.allotments);
  for (int i : legs) seat_on_leg(t, step, line.agt, line.legs[static_cast<std::size_t>(i)], delta, r);
  return r;
}

const SeatLeg& leg_of(const SeatLine& line, int leg) {
  return line.legs.at(static_cast<std::size_t>(leg));
}

}  // namespace

SeatReport book_seats(SeatTables& t, const SeatLine& line, int lines) {
  return each_leg(t, SeatStep::Book, line, -lines);
}

SeatReport give_back_seats(SeatTables& t, const SeatLine& line) {
  return each_leg(t, SeatStep::GiveBack, line, +1);
}

SeatReport take_seats_again(SeatTables& t, const SeatLine& line) {
  return each_leg(t, SeatStep::TakeAgain, line, -1);
}

SeatReport give_back_leg(SeatTables& t, const SeatLine& line, int leg) {
  SeatReport r;
  const SeatLeg& from = leg_of(line, leg);
  if (!line_moves_seats(SeatStep::GiveBack, line) || from.date.empty()) return r;
  KeyScope fs(&t.flights), as(t.allotments);
  seat_on_leg(t, SeatStep::GiveBack, line.agt, from, +1, r);
  return r;
}

SeatReport move_leg(SeatTables& t, const SeatLine& line, int leg, const SeatLeg& to) {
  SeatReport r;
  const SeatLeg& from = leg_of(line, leg);
  if (!line_moves_seats(SeatStep::GiveBack, line)) return r;
  KeyScope fs(&t.flights), as(t.allotments);
  // The old leg is given back before the new one is taken; the new one uses the allotment only if
  // it still has seats left.
  if (!from.date.empty()) seat_on_leg(t, SeatStep::GiveBack, line.agt, from, +1, r);
  if (!to.date.empty()) seat_on_leg(t, SeatStep::MoveTake, line.agt, to, -1, r);
  return r;
}

CountersLocked lock_leg_counters(SeatTables& t, const SeatLine& line, int leg, const SeatLeg* to,
                                 const db::WaitPolicy& wait, std::vector<db::RecordLock>& held, SeatStep step) {
  held.clear();
  if (!line_moves_seats(step, line)) return {};
  std::vector<std::string> flights, allotments;
  // The current leg and the optional target each give one flight key and one allotment key;
  // undated legs and a null target are skipped.
  for (const SeatLeg* l : {&leg_of(line, leg), to}) {
    if (l == nullptr || l->date.empty()) continue;
    flights.push_back(flight_key(l->date, l->id));
    allotments.push_back(allotment_key(l->date, l->id, line.agt));
  }
  // Sorting fixes the order in which locks are taken, so callers locking the same records take
  // them in one order; records not found are skipped, not refused.
  std::sort(flights.begin(), flights.end());
  std::sort(allotments.begin(), allotments.end());
  auto lock_all = [&](db::WorkArea* a, const std::vector<std::string>& keys) {
    if (a == nullptr) return true;
    KeyScope scope(a);
    for (const std::string& key : keys) {
      if (!a->seek(key, db::SeekMode::Exact)) continue;
      db::RecordLock lock(*a, a->recno(), wait);
      if (!lock) return false;
      held.push_back(std::move(lock));
    }
    return true;
  };
  CountersLocked r;
  // Flights are locked before allotments; on the first refusal the refusing table is reported and
  // held is emptied.
  if (!lock_all(&t.flights, flights)) r.refused_in = &t.flights;
  else if (!lock_all(t.allotments, allotments)) r.refused_in = t.allotments;
  if (!r) held.clear();
  return r;
}

SeatReport move_flight_seat(SeatTables& t, const SeatLine& line, int leg, const SeatLeg& to) {
  SeatReport r;
  const SeatLeg& from = leg_of(line, leg);
  if (!line_moves_seats(SeatStep::MassMove, line)) return r;
  KeyScope fs(&t.flights);
  // On flights alone, the new flight gives up a seat before the old one gets it back.
  if (!to.date.empty()) seat_on_leg(t, SeatStep::MassMove, line.agt, to, -1, r);
  if (!from.date.empty()) seat_on_leg(t, SeatStep::MassMove, line.agt, from, +1, r);
  return r;
}

SeatReport give_to_allotment(SeatTables& t, std::string_view flight_key, int seats) {
  SeatReport r;
  KeyScope fs(&t.flights);
  // Seats given to an allotment come off the flight's seats left; its total stays.
  note(update(t.flights, flight_key, t.lock_retries,
              [&](db::WorkArea& a) { return add_to_left(a, -seats); }),
       flight_key, r);
  return r;
}

SeatReport change_allotment_total(SeatTables& t, std::string_view allotment_key, int new_total) {
  SeatReport r;
  if (!t.allotments) return r;
  KeyScope fs(&t.flights), as(t.allotments);
  int delta = 0;
  const Outcome o = update(*t.allotments, allotment_key, t.lock_retries, [&](db::WorkArea& a) {
    // The change in total moves seats left by the same amount and the flight pays for it: raising
    // an allotment from 5 to 8 adds 3 to its left and takes 3 from the flight's. The flight is
    // left alone when the allotment was not changed or the total stayed the same.
    delta = new_total - counter(a, "KONT_G");
    a.set_num("KONT_G", new_total);
    return add_to_left(a, delta);
  });
  note(o, allotment_key, r);
  if (o != Outcome::Changed || delta == 0) return r;
  const std::string_view fkey = flight_key_of_allotment(allotment_key);
  note(update(t.flights, fkey, t.lock_retries,
              [&](db::WorkArea& a) { return add_to_left(a, -delta); }),
       fkey, r);
  return r;
}

SeatReport change_flight_total(SeatTables& t, std::string_view flight_key, int new_total) {
  SeatReport r;
  KeyScope fs(&t.flights);
  note(update(t.flights, flight_key, t.lock_retries,
              [&](db::WorkArea& a) {
                // Seats left is worked out from the old total before KONT_G is overwritten.
                a.set_num("KONT_R", left_after_total_change(counter(a, "KONT_G"),
                                                            counter(a, "KONT_R"), new_total));
                a.set_num("KONT_G", new_total);
                return true;
              }),
       flight_key, r);
  return r;
}

LockedChange change_locked(db::WorkArea& area, std::string_view key, int retries,
                           const std::function<bool(db::WorkArea&)>& change) {
  // Scopes the area so update can seek by key.
  KeyScope s(&area);
  return update(area, key, retries, change);
}

SeatReport add_seats(db::WorkArea& area, std::string_view key, int delta, int retries) {
  SeatReport r;
  KeyScope s(&area);
  note(update(area, key, retries, [&](db::WorkArea& a) { return add_to_left(a, delta); }), key, r);
  return r;
}

}  // namespace pelora::products
