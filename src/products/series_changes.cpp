/*
 * Carries the flight-series screen's changes into the two tables. Range changes and validity
 * extensions start from the series the series area stands on; saving appends a new one. Each
 * change reaches the dated flights by walking the calendar days of a range and seeking each day's
 * flight key, then changing each flight under its own lock. The series record itself is written
 * only after its flights, and only when the whole validity was covered. Removal first counts and
 * then marks the dated flights of marked series by the same day-by-day walk, so both see the same
 * flights.
 */
#include "products/series_changes.h"

#include <cmath>
#include <set>

#include "core/fields.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "products/key_scope.h"
#include "products/record_image.h"
#include "products/seats.h"

namespace pelora::products {

namespace {

// Runs `fn` for every day of [von, bis] that has a dated flight of this
// identity (and, with a weekday to compare, of that weekday); the flights
// area stands on that flight when `fn` runs.
// REQUIRES: the flights area is in its key scope.
void each_flight_of(db::WorkArea& flights, const FlightId& id, std::string_view weekday,
                    text::Date von, text::Date bis, const std::function<void(text::Date)>& fn) {
  // An empty date or a reversed range visits no day, so `fn` never runs.
  if (von.empty() || bis.empty() || bis < von) return;
  const bool compare_day = !text::is_blank(weekday);
  // The walk costs one exact seek per calendar day, whether or not a flight exists that day; `d +
  // 1` steps one day.
  for (text::Date d = von; d <= bis; d = d + 1) {
    if (!flights.seek(flight_key(d, id), db::SeekMode::Exact)) continue;
    // Both sides are right-trimmed, so a stored weekday with trailing blanks still matches the
    // series' code.
    if (compare_day && text::rtrim(flights.get(core::flgkont::FLG_TAG)) != text::rtrim(weekday)) continue;
    fn(d);
  }
}

// Changes the current record of `a` under its lock (taken and released
// here unless this open holds it already); false when it cannot be had.
bool change_current(db::WorkArea& a, const std::function<void()>& change) {
  // The lock lives until this function returns, so `change` always runs under it; when it cannot
  // be had, `change` is never called.
  db::RecordLock lock(a);
  if (!lock) return false;
  lock.go();
  change();
  return true;
}

// A series table set without a tone changes silently.
void sound(const SeriesTables& t) {
  if (t.tone) t.tone();
}

}  // namespace

RangeInput preset_of(const FlightSeries& s) {
  RangeInput in;
  in.von = s.von;
  in.bis = s.bis;
  in.code = s.id.code;
  in.nr = s.id.nr;
  in.abflug = s.abflug;
  in.ankunft = s.ankunft;
  in.seats = s.seats;
  return in;
}

RangeResult change_range(SeriesTables& t, RangeField field, const RangeInput& in) {
  RangeResult r;
  db::WorkArea& series = t.series;
  // With no current series the result stays empty: nothing concerned, nothing changed.
  if (series.eof()) return r;
  const FlightSeries s = series_of(series);
  FlightId new_id = s.id;
  new_id.code = in.code;
  new_id.nr = in.nr;
  bool value_changed = false;
  switch (field) {
    case RangeField::Airline: value_changed = !(new_id == s.id); break;
    case RangeField::Times: value_changed = in.abflug != s.abflug || in.ankunft != s.ankunft; break;
    case RangeField::Seats: value_changed = in.seats != s.seats; break;
  }
  const bool whole_validity = in.von == s.von && in.bis == s.bis;
  // Only the whole validity with an unchanged value is a no-op. A narrower range still walks its
  // flights and writes them even when the value is the same.
  if (whole_validity && !value_changed) return r;

  {
    KeyScope scope(&t.flights);
    // The times belong to the flight whatever its weekday: a time change
    // reaches the dated flights of other series of the same flight too.
    std::string_view weekday = s.weekday;
    if (field == RangeField::Times) weekday = {};
    each_flight_of(t.flights, s.id, weekday, in.von, in.bis, [&](text::Date d) {
      r.concerned = true;
      LockedChange o = LockedChange::Unchanged;
      const std::string key = flight_key(d, s.id);
      switch (field) {
        case RangeField::Airline: {
          // A flight with the new airline and number on that day already:
          // moving this one there would give two flights one key. The look
          // and the move are one step under the table's file lock, so no
          // other station adds that flight between them.
          db::FileLock lock(t.flights, db::WaitPolicy::retries(5, 20));
          // A refused file lock counts the day as refused without looking at either key.
          if (!lock) {
            o = LockedChange::Refused;
            break;
          }
          // Looked for only when the airline or number really differs. The lambda's return leaves
          // the day out of both counts, so it appears only in `taken`.
          if (value_changed && t.flights.seek(flight_key(d, new_id), db::SeekMode::Exact)) {
            r.taken.push_back(d);
            return;
          }
          // No retries: a flight held by another station is refused at once.
          o = change_locked(t.flights, key, 0, [&](db::WorkArea& a) {
            a.set(core::flgkont::FLG_CODE, in.code);
            a.set(core::flgkont::FLG_NR, in.nr);
            return true;
          });
          break;
        }
        case RangeField::Times:
          o = change_locked(t.flights, key, 0, [&](db::WorkArea& a) {
            a.set(core::flgkont::ABFLUG, in.abflug);
            a.set(core::flgkont::ANKUNFT, in.ankunft);
            return true;
          });
          break;
        case RangeField::Seats: {
          SeatTables seats{t.flights};
          // Example: KONT_G 100 and KONT_R 40 with a new total of 120 gives KONT_R 60 and KONT_G
          // 120, so the 60 seats already used stay used.
          const SeatReport sr = change_flight_total(seats, key, in.seats);
          // Nothing changed but no failure is taken as a missing flight, which is counted nowhere;
          // a failed report counts as refused.
          o = sr.changed > 0 ? LockedChange::Changed
                             : (sr.ok() ? LockedChange::Missing : LockedChange::Refused);
          break;
        }
      }
      if (o == LockedChange::Changed) {
        ++r.changed;
        sound(t);
      } else if (o == LockedChange::Refused) {
        ++r.refused;
      }
    });
  }

  // The series follows its flights only when some flight was in range, the range was the whole
  // validity and the value differs.
  if (!r.concerned || !whole_validity || !value_changed) return r;
  r.series_changed = change_current(series, [&] {
    switch (field) {
      case RangeField::Airline:
        series.set(core::flgkontg::FLG_CODE, in.code);
        series.set(core::flgkontg::FLG_NR, in.nr);
        break;
      case RangeField::Times:
        series.set(core::flgkontg::ABFLUG, in.abflug);
        series.set(core::flgkontg::ANKUNFT, in.ankunft);
        break;
      case RangeField::Seats:
        series.set(core::flgkontg::KONT_G, in.seats);
        break;
    }
  });
  if (r.series_changed) sound(t);
  // Set only when the series write was attempted; every earlier return leaves it false.
  r.series_refused = !r.series_changed;
  return r;
}

ExtensionResult extend_validity(SeriesTables& t, text::Date von, text::Date bis) {
  ExtensionResult r;
  if (t.series.eof()) return r;
  FlightSeries s = series_of(t.series);
  // A validity only grows; anything else is no extension.
  if (von.empty() || bis.empty() || von > s.von || bis < s.bis) return r;
  // The same two dates are no extension, so nothing is written or expanded.
  if (von == s.von && bis == s.bis) return r;
  r.written = change_current(t.series, [&] {
    t.series.set(core::flgkontg::G_DAT_V, von);
    t.series.set(core::flgkontg::G_DAT_B, bis);
  });
  r.refused = !r.written;
  if (!r.written) return r;
  sound(t);
  // `s` takes the new dates so that the expansion covers the whole new validity.
  s.von = von;
  s.bis = bis;
  r.expansion = expand_series(t.flights, s, t.tone);
  return r;
}

SaveResult save_series(SeriesTables& t, const FlightSeries& s, bool changed) {
  SaveResult r;
  // Any missing key part, or a form left untouched, returns with the outcome still Incomplete.
  if (!changed || text::is_blank(s.id.code) || text::is_blank(s.id.nr) || s.von.empty() ||
      s.bis.empty())
    return r;
  db::WorkArea& series = t.series;
  {
    // Order 0 (natural order), so the duplicate scan reads every record.
    KeyScope scope(&series, 0);
    db::FileLock lock(series, db::WaitPolicy::retries(kSeatLockRetries));
    if (!lock) {
      r.outcome = SaveOutcome::Refused;
      return r;
    }
    FlightId without_via = s.id;
    without_via.via.clear();
    // The stored weekday is compared as it stands, so the input is trimmed and padded to two
    // characters first; a blank weekday becomes two spaces.
    const std::string weekday = text::padr(text::rtrim(s.weekday), 2);
    bool duplicate = false;
    // The scan stops at the first duplicate, because the callback then returns false.
    series.for_each([&] {
      FlightId id = flight_id_of(series);
      id.via.clear();
      duplicate = id == without_via && series.get(core::flgkontg::FLG_TAG) == weekday &&
                  series.get(core::flgkontg::G_DAT_V) == s.von && series.get(core::flgkontg::G_DAT_B) == s.bis;
      return !duplicate;
    });
    if (duplicate) {
      r.outcome = SaveOutcome::Duplicate;
      return r;
    }
    RecordImage<core::FlgkontgTable> rec(series);
    put_flight_values(rec, s);
    rec.set(core::flgkontg::FLG_TAG, s.weekday);
    rec.set(core::flgkontg::G_DAT_V, s.von);
    rec.set(core::flgkontg::G_DAT_B, s.bis);
    const bool appended = rec.append();
    // Released straight after the append. The expansion below touches only the flights table and
    // needs no series lock.
    lock.release();
    if (!appended) {
      r.outcome = SaveOutcome::Refused;
      return r;
    }
  }
  sound(t);
  r.outcome = SaveOutcome::Saved;
  r.expansion = expand_series(t.flights, s, t.tone);
  return r;
}

bool toggle_series_mark(db::WorkArea& series) {
  return change_current(series, [&] {
    // Each press flips the mark: a marked series is recalled and its MARK cleared, an unmarked one
    // is marked with "*".
    if (series.deleted()) {
      series.recall();
      series.set(core::flgkontg::MARK, "");
    } else {
      series.delete_record();
      series.set(core::flgkontg::MARK, "*");
    }
  });
}

RemovalCount count_removal(SeriesTables& t) {
  RemovalCount c;
  // Record numbers in a set, so a flight reached through two overlapping series, or also marked
  // already, counts once.
  std::set<std::uint32_t> flights;
  KeyScope ss(&t.series, 0), fs(&t.flights);
  // Natural order to see every already-marked flight, then the key index for the day-by-day seeks.
  t.flights.set_order(0);
  t.flights.for_each([&] {
    if (t.flights.deleted()) flights.insert(t.flights.recno());
    return true;
  });
  t.flights.set_order(1);
  t.series.for_each([&] {
    if (!t.series.deleted()) return true;
    ++c.series;
    const FlightSeries s = series_of(t.series);
    each_flight_of(t.flights, s.id, s.weekday, s.von, s.bis,
                   [&](text::Date) { flights.insert(t.flights.recno()); });
    return true;
  });
  c.flights = static_cast<int>(flights.size());
  return c;
}

int mark_flights_of_marked_series(SeriesTables& t, const std::function<void(int)>& progress) {
  int total = 0;
  KeyScope ss(&t.series, 0), fs(&t.flights);
  t.series.for_each([&] {
    if (!t.series.deleted()) return true;
    const FlightSeries s = series_of(t.series);
    int count = 0;
    each_flight_of(t.flights, s.id, s.weekday, s.von, s.bis, [&](text::Date) {
      // Flights marked already are neither locked nor counted, so the total counts only flights
      // marked here.
      if (t.flights.deleted()) return;
      if (change_current(t.flights, [&] { t.flights.delete_record(); })) {
        ++count;
        // The running count starts again at 0 for each marked series.
        if (progress) progress(count);
      }
    });
    total += count;
    return true;
  });
  return total;
}

}  // namespace pelora::products
