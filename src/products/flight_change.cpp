/*
 * Moves the outbound or return leg of selected passenger lines to another dated flight.
 * flight_change_filter builds the screen's filter from the filled variables and always limits it
 * to active lines. selected_lines collects the record numbers that filter shows, in record order.
 * change_flights then takes each line in turn: it locks the line, reads the old leg, finds the
 * target (fixed, or the same flight shifted by days), locks the seat counters, writes the leg and
 * moves the seat. One durable commit ends the run.
 */
#include "products/flight_change.h"

#include <optional>

#include "core/fields.h"
#include "core/screens.h"
#include "platform/db/durable.h"
#include "platform/text/strings.h"
#include "products/key_scope.h"
#include "products/seats.h"

namespace pelora::products {

void FlightChangeVars::describe(core::VarList& v) {
  v("X_DAT_VON", X_DAT_VON);
  v("X_DAT_BIS", X_DAT_BIS);
  v("X_FLG_CODE", X_FLG_CODE);
  v("X_FLG_NR", X_FLG_NR);
  v("X_VON", X_VON);
  v("X_NACH", X_NACH);
  v("X_VIA", X_VIA);
  // The booking number is described as 7 digits with no decimals.
  v("X_BCH_NR", X_BCH_NR, 7, 0);
  v("X_BCH_MARK", X_BCH_MARK);
}

std::string flight_change_filter(FlightChangeVars& x, char leg, bool range) {
  // The leg letter becomes the field prefix, so 'H' gives "H_FLG_CODE", "H_VON" and so on.
  const std::string p(1, leg);
  std::vector<std::pair<std::string, std::string>> parts = {
      {"X_FLG_CODE", p + "_FLG_CODE = X_FLG_CODE"},
      {"X_FLG_NR", p + "_FLG_NR = X_FLG_NR"},
      {"X_VON", p + "_VON = X_VON"},
      {"X_NACH", p + "_NACH = X_NACH"},
      {"X_VIA", p + "_VIA = X_VIA"},
  };
  // A range filter bounds the departure date from both sides. A single-day filter needs the exact
  // date and may also filter on booking number and mark.
  if (range) {
    parts.push_back({"X_DAT_VON", p + "_ABFLGDAT >= X_DAT_VON"});
    parts.push_back({"X_DAT_BIS", p + "_ABFLGDAT <= X_DAT_BIS"});
  } else {
    parts.push_back({"X_DAT_VON", p + "_ABFLGDAT = X_DAT_VON"});
    parts.push_back({"X_BCH_NR", "BCH_NR = X_BCH_NR"});
    parts.push_back({"X_BCH_MARK", "BCH_MARK = X_BCH_MARK"});
  }
  std::vector<core::FilterPart> view;
  for (const auto& [var, cond] : parts) view.push_back({var, cond});
  // The conditions name the X_ variables rather than the typed values, and only the parts whose
  // variable is filled are kept.
  const std::string filled = core::filter_text(view, core::vars_of(x));
  // Only active lines, whatever was typed.
  return filled.empty() ? "EMPTY(BEMERKUNG)" : filled + " .and. EMPTY(BEMERKUNG)";
}

LegTarget target_of(db::WorkArea& flights) {
  return {flights.get(core::flgkont::G_DAT), flight_id_of(flights), std::string(flights.get(core::flgkont::FLG_TAG)),
          flights.get(core::flgkont::ABFLUG), flights.get(core::flgkont::ANKUNFT)};
}

std::vector<std::uint32_t> selected_lines(db::WorkArea& pl) {
  std::vector<std::uint32_t> out;
  const int order = pl.order();
  const std::uint32_t kept = pl.recno();
  // Order 0 makes for_each visit lines in record-number order. The caller's order is set back
  // afterwards.
  pl.set_order(0);
  pl.for_each([&] {
    out.push_back(pl.recno());
    return true;
  });
  pl.set_order(order);
  // The old position is restored only if it is still a record number. When no record was current,
  // the area stays where the walk ended.
  if (kept > 0 && kept <= pl.lastrec()) pl.go_to(kept);
  return out;
}

namespace {

// Finds the dated flight with `key`: its target values.
std::optional<LegTarget> flight_at(db::WorkArea& flights, const std::string& key) {
  KeyScope scope(&flights);
  if (!flights.seek(key, db::SeekMode::Exact)) return std::nullopt;
  return target_of(flights);
}

void write_leg(db::WorkArea& pl, const std::string& p, const LegTarget& t, bool shift) {
  // A shift keeps the flight code and number, the leg remark and BCH_MARK. A move to a fixed
  // target replaces code and number and blanks the leg remark and the mark.
  if (!shift) {
    pl.set_text(p + "FLG_CODE", t.id.code);
    pl.set_text(p + "FLG_NR", t.id.nr);
    pl.set_text(p + "BEM", "");
    pl.set(core::pl::BCH_MARK, "");
  }
  pl.set_text(p + "VON", t.id.von);
  pl.set_text(p + "NACH", t.id.nach);
  pl.set_text(p + "VIA", t.id.via);
  pl.set_text(p + "FLG_TAG", t.flg_tag);
  pl.set_num(p + "ABFLUG", t.abflug);
  pl.set_num(p + "ANKUNFT", t.ankunft);
  pl.set_date(p + "ABFLGDAT", t.date);
}

}  // namespace

MassChangeResult change_flights(db::WorkArea& pl, db::WorkArea& flights,
                                const std::vector<std::uint32_t>& recnos, const MassChange& c,
                                const db::WaitPolicy& wait) {
  MassChangeResult r;
  // Any leg letter other than 'R' is treated as the outbound leg.
  const std::string p = c.leg == 'R' ? "R_" : "H_";
  const int leg = c.leg == 'R' ? kReturnLeg : kOutboundLeg;
  // With unlimited waiting, a refused lock stops the whole run, and this line and every later one
  // go to not_moved. With limited waiting, only this line is skipped.
  const bool unlimited = wait.tries == db::WaitPolicy::kForever;
  for (std::size_t i = 0; i < recnos.size(); ++i) {
    const std::uint32_t recno = recnos[i];
    db::RecordLock line_lock(pl, recno, wait);
    if (!line_lock) {
      if (unlimited) {
        r.stopped = true;
        r.not_moved.insert(r.not_moved.end(), recnos.begin() + static_cast<std::ptrdiff_t>(i),
                           recnos.end());
        break;
      }
      r.not_moved.push_back(recno);
      continue;
    }
    line_lock.go();
    // The old key is read under the line's lock, before the leg is written.
    const SeatLine line = seat_line_of(pl);
    const SeatLeg& from = line.legs[static_cast<std::size_t>(leg)];
    // Lines that carry a status, or have no date on this leg, are skipped and not counted in any
    // result field.
    if (!text::is_blank(line.status) || from.date.empty()) continue;

    std::optional<LegTarget> target;
    if (c.shift) {
      // The target keeps the same flight id with the date moved by c.days. For example, a leg on
      // day D with days = 7 looks for that flight on D + 7, and counts as no_target if it does not
      // exist.
      target = flight_at(flights, flight_key(from.date + c.days, from.id));
      if (!target) {
        ++r.no_target;
        continue;
      }
    } else {
      target = c.target;
    }
    const SeatLeg to{target->date, target->id};
    // No allotment table is passed, so only the flight seat counters are moved.
    SeatTables t{flights, nullptr, 0};
    std::vector<db::RecordLock> counters;
    // The counters of the old and the new flight are locked before anything is written. A refusal
    // follows the same stop-or-skip rule as the line lock.
    if (!lock_leg_counters(t, line, leg, &to, wait, counters)) {
      if (unlimited) {
        r.stopped = true;
        r.not_moved.insert(r.not_moved.end(), recnos.begin() + static_cast<std::ptrdiff_t>(i),
                           recnos.end());
        break;
      }
      r.not_moved.push_back(recno);
      continue;
    }
    line_lock.go();
    // The leg is written before the seat is moved. The line lock and the counter locks stay held
    // until the end of this pass, where they go out of scope.
    write_leg(pl, p, *target, c.shift);
    move_flight_seat(t, line, leg, to);
    ++r.moved;
  }
  // Each line and its counters are written under their locks before the
  // next line is taken; the run as a whole is made durable once.
  db::durable_commit(pl.owner());
  return r;
}

}  // namespace pelora::products
