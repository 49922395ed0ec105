#include "passengerlist/purged_list.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "bookings/bookings.h"
#include "core/areas.h"
#include "core/core.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "core/permissions.h"
#include "core/table_maintenance.h"
#include "core/users.h"
#include "documents/documents.h"
#include "passengerlist/passengerlist.h"
#include "passengerlist/restore.h"
#include "platform/console/keys.h"
#include "platform/db/dbf_header.h"
#include "platform/db/durable.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace pelora::passengerlist {
namespace {

namespace key = console::key;

constexpr std::string_view kNoEntry = "Kein Eintrag ! Bitte eine Taste druecken !";
constexpr std::string_view kKeyHelp =
    "[F7]:Info [Strg+F7]:Bez.-Info [F8]:Suchen [Strg+F8]:Zurueckholen [F9]:Drucken";
constexpr std::string_view kTitle = "[ GELOESCHTE BUCHUNGEN ]";
constexpr std::string_view kCloseQuestion = "Markierte Eintraege loeschen (J/N) ?";
constexpr std::string_view kWait = "Bitte warten !";
constexpr std::string_view kNothingRestored = "Nichts zurueckgeholt !";
constexpr std::string_view kRestoreQuestion =
    "Geloeschte Buchungen werden zurueckgeholt !  Bestaetigung (J/N):";
constexpr std::string_view kRestored = "Markierte Buchungen werden zurueckgeholt !";
constexpr std::string_view kNothingMarked = "Keine Buchung markiert (Alt+F8). Nichts zurueckgeholt !";

// The purged list in its area, exclusively, with its indexes, order B.
db::WorkArea* open_purged(core::Station& st) {
  db::WorkArea* a = core::open_table(st, {.table = "ST_", .area = kPurgedArea, .mode = db::OpenMode::Exclusive});
  if (a != nullptr) a->set_order(static_cast<int>(core::PlOrder::BookingNumber));
  return a;
}

// The message of a refused restore: the booking numbers that are in the
// passenger list again, as many as fit one message row.
std::string refusal_text(const std::vector<double>& refused) {
  const std::string_view tail = " wieder in der Passagierliste: nicht zurueckgeholt !";
  std::string numbers;
  for (std::size_t i = 0; i < refused.size(); ++i) {
    const std::string n(text::alltrim(text::transform(refused[i], "9999999")));
    const std::string next = numbers.empty() ? n : numbers + ", " + n;
    if (next.size() + tail.size() + 14 > 76) {
      numbers += ", ...";
      break;
    }
    numbers = next;
  }
  return (refused.size() == 1 ? "Buchung " + numbers + " ist" : "Buchungen " + numbers + " sind") +
         std::string(tail);
}

// Ctrl+F8. The purged list is closed while the question waits and open
// again (first entry, order B) afterwards.
void restore(core::Station& st) {
  st.areas.close(kPurgedArea);
  const bool yes = core::ask_yes_no(st, kRestoreQuestion);
  db::WorkArea* purged = open_purged(st);
  if (purged == nullptr) return;  // the browse ends on the closed area
  if (yes) {
    const RestoreResult r =
        restore_marked_lines(st, st.areas.area(core::area::kPassengerList), *purged, core::key_cuts_pause(st));
    if (r.locked) {
      if (!r.refused.empty()) core::WARN(st, refusal_text(r.refused));
      if (r.appended + r.recovered > 0)
        core::WARN(st, kRestored);
      else if (r.refused.empty())
        core::WARN(st, kNothingMarked);
    } else {
      core::NF(st, core::held_elsewhere(st.areas.area(core::area::kPassengerList)), kNothingRestored);
    }
  }
  purged->set_order(static_cast<int>(core::PlOrder::BookingNumber));
  purged->go_top();
}

struct BrowseState {
  core::Station& st;
  db::WorkArea& purged;
  bool code_given = false;  // the supervisor code, asked once per browse
};

// Del: the delete mark of the entry, with P_B20 (and, when the company
// wants it, a supervisor with the code).
void toggle_delete(BrowseState& s) {
  core::Station& st = s.st;
  if (!st.g.B(20) || s.purged.eof()) return;
  if (st.settings.get(kSupervisorCodeForPurgedList)) {
    if (!st.g.P_SV) return;
    if (!s.code_given) s.code_given = core::SV_CODE(st);
    if (!s.code_given) return;
  }
  db::RecordLock lock(s.purged);
  if (!lock) {
    core::refuse_line(st, s.purged, s.purged.recno(), core::kUndoneMark);
    return;
  }
  core::TON(st, core::Tone::Saved);
  lock.go();
  if (s.purged.deleted())
    s.purged.recall();
  else
    s.purged.delete_record();
}

// Alt+F8: the restore mark. A purged entry gets an empty remark and the
// delete mark; an entry marked for restore is purged again as it was:
// "LOESCHEN" and no delete mark, so that taking the mark back never leaves
// the entry for the closing pack.
void toggle_restore_mark(BrowseState& s) {
  if (!s.st.g.P_SV || s.purged.eof()) return;
  db::RecordLock lock(s.purged);
  if (!lock) {
    core::refuse_line(s.st, s.purged, s.purged.recno(), "Markierung nicht geaendert !");
    return;
  }
  lock.go();
  const db::FieldRef remark = s.purged.field(core::pl::BEMERKUNG);
  if (!text::is_blank(s.purged.text(remark))) {
    s.purged.set_text(remark, "");
    if (!s.purged.deleted()) s.purged.delete_record();
  } else {
    s.purged.set_text(remark, "LOESCHEN");
    if (s.purged.deleted()) s.purged.recall();
  }
}

// Back to the purged list in order B on the entry `recno` (when it is
// still there) after a key whose action may have moved or switched away.
void back_to(BrowseState& s, std::uint32_t recno) {
  s.st.areas.select(kPurgedArea);
  s.purged.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  if (recno != 0 && recno <= s.purged.lastrec()) s.purged.go_to(recno);
}

core::BrowseKeys purged_keys(BrowseState& s) {
  core::Station& st = s.st;
  core::BrowseKeys keys;
  // Each action starts on the purged list's current entry and returns to it.
  auto on = [&keys, &s](int k, std::function<void()> fn) {
    keys.on(k, [&s, fn](ui::Browse&, int) {
      const std::uint32_t recno = s.purged.eof() ? 0 : s.purged.recno();
      s.st.areas.select(kPurgedArea);
      fn();
      back_to(s, recno);
      return ui::Browse::kRefresh;
    });
  };
  keys.on(key::kCtrlF10, [&s](ui::Browse& g, int) {
    if (!core::may(s.st, core::Right::RawCellEdit)) return ui::Browse::kContinue;
    const std::uint32_t recno = s.purged.recno();
    s.st.areas.select(kPurgedArea);
    P_AENDX(s.st, current_cell(g));
    back_to(s, recno);
    return ui::Browse::kRefresh;
  });
  on(key::kDel, [&s] { toggle_delete(s); });
  on(key::kF6, [&s, &st] {
    core::TON(st, core::Tone::Saved);
    P_STO_Z(st, s.purged);
  });
  on(key::kF7, [&st] { bookings::GEFUNDEN(st, 1); });
  on(key::kCtrlF7, [&s, &st] {
    if (!s.purged.eof()) documents::BEZ_INFO(st, s.purged.get(core::pl::BCH_NR));
  });
  on(key::kAltF8, [&s] { toggle_restore_mark(s); });
  // The search leaves the list on the entry the user chose in its window.
  keys.on(key::kF8, [&s, &st](ui::Browse&, int) {
    st.areas.select(kPurgedArea);
    P_SUCH(st, 1);
    const std::uint32_t found = s.purged.eof() ? 0 : s.purged.recno();
    back_to(s, found);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kCtrlF8, [&s, &st](ui::Browse&, int) {
    if (!st.g.P_SV) return ui::Browse::kContinue;
    restore(st);
    if (!s.purged.used()) return ui::Browse::kAbort;
    st.areas.select(kPurgedArea);
    return ui::Browse::kRefresh;
  });
  // The printout menu opens the purged list itself (shared): it is closed
  // here, and the browse ends.
  keys.on(key::kF9, [&st](ui::Browse&, int) {
    st.areas.close_all();
    documents::PL_HR(st);
    return ui::Browse::kAbort;
  });
  return keys;
}

// The closing question: with P_B20, the entries marked for removal (the
// delete mark on a purged entry, "LOESCHEN") are packed out of the list.
// An entry marked for restore (empty remark) carries the delete mark too,
// for the restore; it is not removed for good, it stays marked for the
// next restore.
void close_with_pack(core::Station& st) {
  if (!st.g.B(20)) return;
  if (!core::ask_yes_no(st, kCloseQuestion)) return;
  const db::OpenResult opened =
      core::try_open_table(st, {.table = "ST_", .area = kPurgedArea, .mode = db::OpenMode::Exclusive});
  if (!opened) {
    core::NF(st, opened, core::kMarkedStay);
    return;
  }
  db::WorkArea* purged = &st.areas.area(kPurgedArea);
  db::FileLock lock(*purged, db::WaitPolicy::once());
  if (!lock) {
    core::NF(st, core::held_elsewhere(*purged), core::kMarkedStay);
    return;
  }
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, kWait);
  st.console.flush();
  // An interrupted restore is finished by the open, so no entry the pack
  // takes is still waiting for its copy in the passenger list. One rewrite:
  // a kill leaves the list before or after it.
  const db::FieldDesc& remark = purged->field_desc(purged->field(core::pl::BEMERKUNG));
  const auto at = static_cast<std::size_t>(remark.offset), width = static_cast<std::size_t>(remark.width);
  purged->rewrite([at, width](char* record, std::uint32_t) {
    return record[0] != db::kDeletedMark || text::is_blank(std::string_view(record + at, width));
  });
  db::durable_commit(st.areas);
}

}  // namespace

void P_STO_Z(core::Station& st, db::WorkArea& area) {
  PassengerCounts counts;
  const std::uint32_t last = area.lastrec();
  for (std::uint32_t r = 1; r <= last; ++r) {
    area.go_to(r);
    P_PAS_ZX(area, counts);
  }
  core::ScreenGuard guard(st);
  console::Console& c = st.console;
  core::FARBE(st, core::Colour::EntryForm);
  c.box(8, 10, 19, 59, console::Line::single, c.colours().standard(), true);
  c.write(9, 11, "             |  ERW  |  CHD  |  INF  |(ERW+CHD) ");
  c.write(10, 11, std::string(48, '-'));
  constexpr std::string_view kLabels[kPaxCounts] = {" GESAMT      ", " RETURN (RT) ", " ONEWAY (OW) ",
                                                    " ZWI.FLG (1) ", " ZWI.FLG (2) ", " Mit ZUSCHLAG",
                                                    " PTA         ", " REQUEST     "};
  for (int i = 0; i < kPaxCounts; ++i) c.write(11 + i, 11, kLabels[i]);
  core::FARBE(st, core::Colour::Emphasis);
  auto num = [](int n) { return static_cast<double>(n); };
  for (int i = 0; i < kPaxCounts; ++i) {
    const auto k = static_cast<PaxCount>(i);
    c.write(11 + i, 25, text::transform(num(counts(PaxClass::Adult, k)), "99999"));
    c.write(11 + i, 33, text::transform(num(counts(PaxClass::Child, k)), "99999"));
    c.write(11 + i, 41, text::transform(num(counts(PaxClass::Infant, k)), "99999"));
    c.write(11 + i, 49, text::transform(num(counts.adults_and_children(k)), "999999"));
  }
  c.flush();
  c.wait_key();
}

void STOR_LST(core::Station& st) {
  if (!core::open_tables(st, {{.table = "RECH", .area = core::area::kInvoices},
                              {.table = "PL_", .area = core::area::kPassengerList},
                              {.table = "ST_", .area = kPurgedArea, .mode = db::OpenMode::Exclusive}})) {
    st.areas.close_all();
    return;
  }
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  db::WorkArea& purged = st.areas.area(kPurgedArea);
  pl.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  // A restore interrupted earlier is finished before anyone sees the list.
  bool locked = true;
  finish_restore(st, pl, purged, core::key_cuts_pause(st), locked);
  if (!locked) {
    core::NF(st, core::held_elsewhere(pl), "Geloeschte Buchungen nicht angezeigt !");
    st.areas.close_all();
    return;
  }
  purged.set_order(static_cast<int>(core::PlOrder::BookingNumber));
  if (purged.lastrec() == 0) {
    core::TON(st, core::Tone::Attention);
    st.areas.close_all();
    core::WARN(st, kNoEntry);
    return;
  }
  st.areas.select(kPurgedArea);
  purged.go_top();
  {
    console::Console& c = st.console;
    c.clear(23, 1, 23, 78);
    c.write(23, 2, kKeyHelp);
    core::FARBE(st, core::Colour::StatusLine);
    c.write(5, 4, kTitle);
    core::FARBE(st, core::Colour::ListBox);
    c.box(6, 2, 21, 77, console::Line::single, c.colours().standard(), true);
    core::KB(st);
    BrowseState s{st, purged};
    core::BrowseSpec spec{7, 3, 20, 76, PL_T1(), {}};
    spec.options.deleted_marker_col = 1;
    core::run_browse(st, purged, spec, purged_keys(s));
  }
  st.console.clear(23, 1, 23, 78);
  st.areas.close_all();
  close_with_pack(st);
  st.areas.close_all();
}

}  // namespace pelora::passengerlist
