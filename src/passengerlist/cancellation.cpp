// Cancelling a passenger line, marking it for the purge, and undoing
// either. The seats of every dated leg go back (or are taken again)
// through the seat module, and a line changes its status only together
// with its counters: the line's lock and its counters' locks come first.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "core/permissions.h"
#include "passengerlist/editor_settings.h"
#include "passengerlist/passengerlist.h"
#include "passengerlist/seat_areas.h"
#include "platform/console/keys.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "products/products.h"

namespace pelora::passengerlist {
namespace {

constexpr std::string_view kBusy = core::kLineBusyText;
constexpr std::string_view kLastBooking = "Letzte Buchung ! Stornierung zur Zeit nicht moeglich !";
constexpr std::string_view kStatusNotChanged = "Status nicht geaendert !";

using core::LineStatus;

// The one-letter answer of a question with the picture "!".
std::string ask(core::Station& st, std::string_view prompt, std::string_view proposal) {
  const expr::Value v = core::FRAGE(st, prompt, expr::Value(std::string(proposal)), "!");
  if (st.console.last_key() == console::key::kEsc) return std::string(text::alltrim(proposal));
  return std::string(text::alltrim(v.text()));
}

// The records of the booking `nr` that the browse shows, in booking-number
// order; they are collected before any changes, because each change moves
// the area to check the last booking.
std::vector<std::uint32_t> booking_lines(db::WorkArea& pl, std::string_view nr) {
  std::vector<std::uint32_t> out;
  const db::FieldRef f = pl.field(core::pl::BCH_NR);
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  for (pl.seek(nr, db::SeekMode::Exact); !pl.eof() && pl.text(f) == nr; pl.skip()) out.push_back(pl.recno());
  pl.set_order(0);
  return out;
}

// The booking number of the list's last booking (under the browse's filter
// the last one it shows); the area is left in natural order on `recno`.
std::string last_booking(db::WorkArea& pl, std::uint32_t recno) {
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  pl.go_bottom();
  std::string nr = pl.eof() ? std::string() : std::string(pl.text(pl.field(core::pl::BCH_NR)));
  pl.set_order(0);
  pl.go_to(recno);
  return nr;
}

bool paid_or_settled(db::WorkArea& pl) {
  return text::alltrim(pl.get(core::pl::BEZ_KND)) == core::kPaid || text::alltrim(pl.get(core::pl::BEZ_VER)) == core::kPaid ||
         pl.get(core::pl::ABR_A_NR) != 0 || pl.get(core::pl::ABR_V_NR) != 0;
}

// One line from `from` to `to`. A line that no longer carries `from` is
// left as it is: another line of the booking whose status "G" does not
// concern silently (it gave its seats back when it got that status), the
// line an undo was asked for with the in-use message (another station
// changed it since it was shown).
void change_line(core::Station& st, std::uint32_t recno, LineStatus from, std::string_view to) {
  db::WorkArea& pl = st.areas.area(kLineArea);
  db::RecordLock lock(pl, recno, lock_wait());
  if (!lock) {
    core::KB(st);  // keys typed during the wait would close the message unread
    core::refuse_line(st, pl, recno, kStatusNotChanged);
    return;
  }
  lock.go();
  if (core::line_status(pl.get(core::pl::BEMERKUNG)) != from) {
    if (from != LineStatus::Active) core::WARN(st, kBusy);
    return;
  }
  if (!P_STOR_X(st, from == LineStatus::Active)) return;
  core::TON(st, core::Tone::Saved);
  lock.go();
  pl.set(core::pl::BEMERKUNG, to.empty() ? std::string_view("      ") : to);
  pl.set(core::pl::BEARBEITER, st.g.P_BENUTZER);
}

void cancel_or_mark(core::Station& st, db::WorkArea& pl) {
  const std::string sl = ask(st, "Buchung (S)tornieren oder (L)oeschen ?", " ");
  std::string_view to, question;
  if (sl == "S") {
    to = core::kStatusCancelled;
    question = "(E)inzelne oder (G)esamte Buchung stornieren ? (E/G):";
  } else if (sl == "L") {
    to = core::kStatusPurge;
    question = "(E)inzelne oder (G)esamte Buchung zum Loeschen markieren ? (E/G):";
  } else {
    return;
  }
  const std::string eg = ask(st, question, "E");
  std::vector<std::uint32_t> lines;
  if (eg == "E")
    lines.push_back(pl.recno());
  else if (eg == "G")
    lines = booking_lines(pl, std::string(pl.text(pl.field(core::pl::BCH_NR))));
  for (const std::uint32_t r : lines) change_line(st, r, LineStatus::Active, to);
}

// Gives the line's seats back (`release`) or takes them again. All or
// nothing: should a counter still be refused (its record changed under
// the lock taken for it), the legs that did move are moved back (as the
// same line with the other status; a refused leg moved nothing) and false
// is returned.
bool move_line_seats(products::SeatTables& t, const products::SeatLine& line, bool release) {
  const products::SeatReport done = release ? products::give_back_seats(t, line) : products::take_seats_again(t, line);
  if (done.ok()) return true;
  products::SeatLine moved = line;
  moved.status = release ? std::string(core::kStatusCancelled) : std::string();
  auto refused = [&](const std::string& key) {
    return std::find(done.refused.begin(), done.refused.end(), key) != done.refused.end();
  };
  for (products::SeatLeg& leg : moved.legs)
    if (!leg.date.empty() &&
        (refused(products::flight_key(leg.date, leg.id)) || refused(products::allotment_key(leg.date, leg.id, line.agt))))
      leg.date = {};
  if (release)
    products::take_seats_again(t, moved);
  else
    products::give_back_seats(t, moved);
  return false;
}

}  // namespace

bool P_STOR_X(core::Station& st, bool release) {
  db::WorkArea& pl = st.areas.area(kLineArea);
  const std::uint32_t recno = pl.recno();
  if (release) {
    const std::string nr(pl.text(pl.field(core::pl::BCH_NR)));
    if (last_booking(pl, recno) == nr && paid_or_settled(pl)) {
      core::WARN(st, kLastBooking);
      return false;
    }
  }
  SeatAreas seats(st);
  if (!seats.ok()) return false;
  pl.go_to(recno);
  const products::SeatLine line = products::seat_line_of(pl);
  const products::SeatStep step = release ? products::SeatStep::GiveBack : products::SeatStep::TakeAgain;
  products::SeatTables t{seats.flights(), &seats.allotments(), 0};
  std::vector<db::RecordLock> held;
  // Every counter the step moves is locked here first, an undo's as much
  // as a release's: the seat module does not wait for a counter another
  // station holds, and a counter it skips would leave the line's status
  // and its seats apart.
  for (const int leg : products::seat_legs(step, line)) {
    std::vector<db::RecordLock> more;
    if (const products::CountersLocked c = products::lock_leg_counters(t, line, leg, nullptr, lock_wait(), more, step);
        !c) {
      held.clear();
      st.areas.select(kLineArea);
      core::KB(st);
      core::WARN(st, core::refusal_text(kBusy, *c.refused_in, kStatusNotChanged));
      return false;
    }
    for (db::RecordLock& l : more) held.push_back(std::move(l));
  }
  if (!move_line_seats(t, line, release)) {
    held.clear();
    st.areas.select(kLineArea);
    core::WARN(st, core::refusal_text(kBusy,
                                      text::upper(seats.flights().table_name()) + "/" +
                                          text::upper(seats.allotments().table_name()),
                                      kStatusNotChanged));
    return false;
  }
  st.areas.select(kLineArea);
  pl.go_to(recno);
  return true;
}

void P_STOR(core::Station& st, bool& X_SVR) {
  // The code typed here stands for this call only; the browse asks again
  // at its next protected edit.
  X_SVR = false;
  st.areas.select(kLineArea);
  db::WorkArea& pl = st.areas.area(kLineArea);
  const bool asked = !st.settings.get(kSupervisorForCancel) || (core::may(st, core::Right::Supervisor) && core::SV_CODE(st));
  if (asked && !pl.eof()) {
    switch (core::line_status(pl.get(core::pl::BEMERKUNG))) {
      case LineStatus::Active:
        cancel_or_mark(st, pl);
        break;
      case LineStatus::Cancelled:
        if (ask(st, "Stornierung aufheben (J/N) ?", " ") == "J")
          change_line(st, pl.recno(), LineStatus::Cancelled, "");
        break;
      case LineStatus::MarkedForPurge:
        if (ask(st, "Markierung zum Loeschen aufheben (J/N) ?", " ") == "J")
          change_line(st, pl.recno(), LineStatus::MarkedForPurge, "");
        break;
      case LineStatus::Other:
        break;
    }
  }
  st.areas.select(kLineArea);
  core::KB(st);
  pl.set_order(0);
}

}  // namespace pelora::passengerlist
