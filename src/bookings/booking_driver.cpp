// The booking driver: start, work table, start values, direct collection,
// the three booking screens with their menu, the commit with its waiting,
// the hotel room allotments and what follows a stored booking.

#include "bookings/booking_driver.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bookings/ams_import.h"
#include "bookings/commit.h"
#include "bookings/hotel_step.h"
#include "bookings/passenger_step.h"
#include "core/areas.h"
#include "core/boundary.h"
#include "core/business_variant.h"
#include "core/catalogue.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/passenger_line.h"
#include "core/program_log.h"
#include "core/registry.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "documents/documents.h"
#include "platform/console/keys.h"
#include "platform/db/scoped_lock.h"
#include "platform/db/table_ops.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "products/products.h"

namespace pelora::bookings {

namespace {

namespace key = console::key;
constexpr int kLegH = 0, kLegR = 7;

constexpr std::string_view kLastNumber = "Letzte Buchungsnummer: ";
constexpr std::string_view kSaved = "Buchung gespeichert !  Buchungsnummer: ";
constexpr std::string_view kDocumentsQuestion = "Rechnung, Bestaetigung, Voucher oder Reiseanmeldung drucken (J/N) ?";
constexpr std::string_view kWaitingForList = "Passagierliste wird von einem anderen Arbeitsplatz benutzt ! Bitte warten ...";
constexpr std::string_view kRetryQuestion = "Passagierliste gesperrt ! Nochmal versuchen (J/N) ?";
constexpr std::string_view kKeptMessage =
    "Buchung nicht gespeichert ! Sie bleibt erhalten und wird beim naechsten Start angeboten.";
constexpr std::string_view kUnfinished = "Die letzte Buchung dieses Arbeitsplatzes ist nicht vollstaendig gespeichert !";
constexpr std::string_view kFinishQuestion = "Buchung (S)peichern oder Zeilen (V)erwerfen ? :";

std::string whole(double n) { return std::to_string(static_cast<long long>(n)); }

// ---- Tables ------------------------------------------------------------------

bool open_booking_tables(core::Station& st, char kind) {
  const bool hotels = kind == 'P' || kind == 'H';
  bool ok = core::open_tables(st, {{"VER"}, {"AGT"}, {"FLGKONT"}, {"FLGKONTA"}, {"FLGPRS"}, {"FLGTAX"}, {"FLGZUS"},
                                   {"VERS"}});
  if (ok && hotels) ok = core::open_tables(st, {{"HTL"}, {"HTL_KP"}});
  if (ok) ok = core::open_table(st, {"PL_"}) != nullptr;
  if (!ok) {
    st.areas.close_all();
    return false;
  }
  for (core::Area area : {core::area::kOperators, core::area::kAgencies, core::area::kPassengerList})
    area.in(st).set_order(0);
  if (hotels) st.areas.area(core::area::kHotels).set_order(0);
  return true;
}

// ---- The work table ------------------------------------------------------------


// Gives back the seats the lines still to go took when they were entered
// (outbound and return leg, as booking took them). Each line is marked as
// done right after its seats, so that a station stopped here never gives
// the same seats back twice: the marked lines count as settled. A number
// and an owed invoice that a stopped commit wrote go first: none of these
// lines is in the list, so the table owes no invoice.
void give_back_work_seats(core::Station& st, db::WorkArea& work, int from) {
  products::SeatTables t{st.areas.area(core::area::kDatedFlights), &st.areas.area(core::area::kFlightAllotments)};
  db::FileLock lock(work, db::WaitPolicy::retries(5));
  if (!lock) return;
  work.go_to(1);
  if (work.get(core::pl::RECH_NR) != 0) {
    work.set(core::pl::RECH_NR, 0);
    work.commit();
  }
  for (std::uint32_t r = static_cast<std::uint32_t>(from) + 1; r <= work.lastrec(); ++r) {
    work.go_to(r);
    products::book_seats(t, products::seat_line_of(work), -1);
    work.go_to(r);
    work.delete_record();
    work.commit();
  }
}

void after_commit(core::Station& st, std::int64_t number, bool deferred = false);

// The commit with the clerk watching: a passenger list another station
// holds is waited for (a key cuts each second short) for a while, then the
// clerk chooses between trying again and giving up; a booking given up
// stays in the work table and is offered at the next start.
CommitResult commit_booking(core::Station& st) {
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  db::WorkArea& work = st.areas.area(kWorkArea);
  core::SelectionGuard selection(st.areas);
  // The booking's invoice record is written with its lines.
  const bool had_invoices = st.areas.area(core::area::kInvoices).used();
  db::WorkArea* rech = core::open_table(st, {"RECH"});
  if (rech == nullptr) return {CommitStatus::LockRefused};
  struct CloseInvoices {
    core::Station& st;
    bool keep;
    ~CloseInvoices() {
      if (!keep) st.areas.close(core::area::kInvoices);
    }
  } close_invoices{st, had_invoices};
  const InvoicePlanner invoice = [&](db::Intent& in, std::int64_t number, db::WorkArea& lines,
                                     const std::vector<std::uint32_t>& recnos) {
    const documents::PlannedInvoice p =
        documents::plan_booking_invoice(st, in, *rech, lines, recnos, static_cast<double>(number));
    return BookingInvoice{p.recorded, p.paid};
  };
  auto commit = [&](const db::WaitPolicy& policy) { return post_booking(st, pl, work, *rech, policy, invoice); };
  // A table a posting still to be finished holds (a stopped station's that
  // cannot be finished yet, one the disk refused): waiting does not help,
  // and the clerk is told so.
  const auto pending = [&]() -> db::WorkArea* {
    for (db::WorkArea* a : {&pl, &work, rech})
      if (!a->lock_pending().empty()) return a;
    return nullptr;
  };
  for (;;) {
    CommitResult r = commit(db::WaitPolicy::once());
    if (r.status != CommitStatus::LockRefused) return r;
    if (db::WorkArea* held = pending()) {
      core::NF(st, core::held_elsewhere(*held), kKeptMessage);
      return r;
    }
    {
      // The waiting message stays only as long as the wait.
      const core::WaitBox message(st, kWaitingForList);
      db::WaitPolicy wait = core::key_cuts_pause(st, 10, 1000);
      wait.own_notice = true;
      r = commit(wait);
    }
    if (r.status != CommitStatus::LockRefused) return r;
    if (db::WorkArea* held = pending()) {
      core::NF(st, core::held_elsewhere(*held), kKeptMessage);
      return r;
    }
    if (!core::ask_yes_no(st, kRetryQuestion, true)) {
      core::WARN(st, kKeptMessage);
      return r;
    }
  }
}

// The invoice record a committed booking owes, written and the work
// table's mark cleared (see the commit in bookings.h). An existing record
// is kept when no line was appended now: it was written by the stopped
// commit itself, or by a document run since, and stays that run's.
bool settle_invoice(core::Station& st, std::int64_t number, bool keep_existing) {
  return settle_owed_invoice(st.areas.area(kWorkArea), [&] {
    return documents::write_booking_invoice(st, static_cast<double>(number), keep_existing) !=
           documents::InvoiceWrite::Failed;
  });
}

}  // namespace

CommitResult store_booking(core::Station& st) {
  const CommitResult r = commit_booking(st);
  if (r.status == CommitStatus::Stored && !r.invoice_written) settle_invoice(st, r.number, r.appended == 0);
  return r;
}

namespace {

// What the work table still holds from a run that did not end. A commit
// that reached the list is finished (a booking is in the list with all its
// lines and its invoice record, or not at all); lines no commit reached are
// offered to store or to discard. False when booking entry is to end: the
// clerk left the question with Esc (the work table stays as it is), the
// list stayed locked, the stored booking was shown, or the booking is in
// another year's list (it is finished from there).
bool settle_booking_lines(core::Station& st) {
  db::WorkArea& work = st.areas.area(kWorkArea);
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  const WorkTableState s = inspect_work_table(pl, work);
  if (s.lines == 0 || (s.all_in_list() && !s.invoice_owed)) return true;  // nothing, or a stored booking
  const bool committed = s.in_list > 0;
  if (committed && !booking_in_list(pl, work, s.number)) {
    core::WARN(st, std::string(kUnfinished));
    return false;
  }
  if (s.all_in_list()) {
    if (s.invoice_owed) settle_invoice(st, s.number, true);
    return true;
  }
  core::WARN(st, std::string(kUnfinished) + " (" + std::to_string(s.lines - s.in_list) + ")");
  std::string answer = "S";
  while (!committed) {
    const expr::Value v = core::FRAGE(st, kFinishQuestion, expr::Value(answer), "!");
    if (st.console.last_key() == key::kEsc) return false;
    answer = std::string(text::rtrim(v.text()));
    if (answer == "S" || answer == "V") break;
  }
  if (answer == "V") {
    give_back_work_seats(st, work, s.in_list);
    return true;
  }
  const CommitResult r = store_booking(st);
  if (r.status == CommitStatus::LockRefused) return false;
  if (r.appended > 0) {
    after_commit(st, r.number, r.deferred);
    return false;  // the tables are closed: start again from the menu
  }
  return true;
}

// ---- Start values ------------------------------------------------------------------

std::string flags_of(std::string_view preset, std::string_view fallback) {
  return preset.size() == 3 ? std::string(preset) : std::string(fallback);
}

// ---- Screens -------------------------------------------------------------------------

enum class Entry { Ver, Agt, Hin, Rueck, Zwi, Hotel, Kunden, Ende };

struct ScreenDef {
  std::vector<std::pair<Entry, std::string>> entries;
  int col, gap;
  int return_row;
  int intermediate_legs;  // 2 or 6; 0 on the hotel screen
};

ScreenDef screen_def(char screen, char kind) {
  const bool rail = kind == 'B';
  if (screen == 'E')
    return {{{Entry::Ver, "Veranstalter"},
             {Entry::Agt, "Agentur"},
             {Entry::Hin, "Hinflug"},
             {Entry::Rueck, "Rueckflug"},
             {Entry::Zwi, "Zwi.-Flug"},
             {Entry::Hotel, "Hotel"},
             {Entry::Kunden, "Kundendaten"},
             {Entry::Ende, "Ende"}},
            2, 1, 14, 6};
  if (screen == 'H')
    return {{{Entry::Ver, "Veranstalter"},
             {Entry::Agt, "Agentur"},
             {Entry::Hotel, "Hotel"},
             {Entry::Kunden, "Kundendaten"},
             {Entry::Ende, "Ende"}},
            3, 2, 0, 0};
  return {{{Entry::Ver, "Veranst."},
           {Entry::Agt, "Agentur"},
           {Entry::Hin, rail ? "Hinfahrt" : "Hinflug"},
           {Entry::Rueck, rail ? "Rueckfahrt" : "Rueckflug"},
           {Entry::Zwi, "Zwi.Flg"},
           {Entry::Hotel, "Hotel"},
           {Entry::Kunden, "Kundendaten"},
           {Entry::Ende, "Ende"}},
          3, 1, 10, 2};
}

void say_at(core::Station& st, int row, int col, std::string_view t) { st.console.write(row, col, t); }

void draw_screen(BookingRun& run) {
  core::Station& st = run.st;
  const bool a = core::business_variant(st).is_agency();
  st.console.clear();
  core::FARBE(st, core::Colour::Base);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(0, 0, 24, 79, console::Line::doubled, attr);
  st.console.hline(2, 1, 78, console::Line::doubled, attr);
  st.console.hline(22, 1, 78, console::Line::doubled, attr);
  // The brackets frame the columns the operator and agency steps write to
  // (code 13, name 19, commission 47); the typed numbers go to column 65.
  say_at(st, 3, 3, "VERANST: [   ] [                  ]  PROV: [     ] VER-BCH-NR:            ");
  if (a)
    say_at(st, 4, 54, "EXPEDIENT :");
  else
    say_at(st, 4, 3, "AGENTUR: [   ] [                  ]  PROV: [     ] EXPEDIENT :            ");
  if (run.x.screen == 'H') {
    const char* rows[] = {"HOTEL1  :", "HOTEL2  :", "TOUR1   :", "TOUR2   :", "VERSICH1:", "VERSICH2:", "VERSICH3:"};
    for (int i = 0; i < 7; ++i) say_at(st, 6 + i, 3, rows[i]);
    say_at(st, 6, 50, "UNTERKUNFT:");
    say_at(st, 7, 50, "UNTERKUNFT:");
    if (!a) say_at(st, 14, 3, "AGENTUR(Inc.):");
    say_at(st, 16, 3, "SEX NAME         VORNAME       HTL-PRS TOUR-PRS ZUSCHLAG TRANSFER  REISEPRS");
  } else {
    const bool rail = run.x.kind == 'B' && run.x.screen == 'S';
    say_at(st, 5, 3,
        rail ? "ABFAHRTDAT.  ZUG-NR.   VON NACH VIA  ABFRT  ANKNF   BEMERKUNG  KONT(G/R)"
             : "ABFLUGDATUM  FLUG-NR   VON NACH VIA  ABFLG  ANKNF   BEMERKUNG  KONT(G/R)");
    say_at(st, 6, 3, std::string(75, '-'));
    if (run.x.screen == 'E') {
      const char* labels = "H123456R";
      for (int i = 0; i < 8; ++i) say_at(st, 7 + i, 1, std::string(1, labels[i]));
      if (run.x.kind == 'P') {
        say_at(st, 15, 3, "HOTEL-1 :");
        say_at(st, 15, 50, "UNTERKUNFT:");
      }
    } else {
      say_at(st, 7, 1, "H");
      say_at(st, 8, 1, "1");
      say_at(st, 9, 1, "2");
      say_at(st, 10, 1, "R");
      if (run.x.kind == 'P' || run.x.kind == 'H') {
        say_at(st, 12, 3, "HOTEL-1 :");
        say_at(st, 13, 3, "HOTEL-2 :");
        say_at(st, 12, 50, "UNTERKUNFT:");
        say_at(st, 13, 50, "UNTERKUNFT:");
        if (!a) say_at(st, 14, 3, "AGENT. (Inc.):");
      }
    }
    say_at(st, 16, 3, "SEX NAME         VORNAME      TIX-NR        BRUTTO     TAX ZUSCHL. REISEPRS");
  }
  say_at(st, 17, 3, std::string(75, '-'));
}

// The "FEST" / "PROZENTUAL" box of a commission rate 0: the mode, Esc keeps it.
void commission_mode_box(BookingRun& run, char& mode) {
  core::Station& st = run.st;
  core::ScreenGuard guard(st);
  const bool narrow = run.x.screen == 'H';
  ui::MenuBox box{7, 46, 10, narrow ? 57 : 58, console::Line::single};
  const std::vector<std::pair<std::string, std::string>> items = {
      {narrow ? "FEST      " : "FEST       ", ""}, {narrow ? "PROZENTUAL" : "PROZENTUAL ", ""}};
  ui::Menu m = ui::vertical_menu(st.console, box, items);
  const int c = m.run(mode == 'P' ? 2 : 1);
  if (c == 1) mode = 'F';
  if (c == 2) mode = 'P';
}

void ask_operator_booking_number(BookingRun& run) {
  static constexpr core::FormItem kItems[] = {{3, 65, "X_VER_BCH_NR", "@!"}, {4, 65, "X_EXPEDIENT", "@!"}};
  ui::Form f(run.st.console);
  core::add_fields(f, core::vars_of(run.x), kItems);
  f.read();
}

bool operator_chosen(const BookingRun& run) { return run.x.party.X_VER_WAHL; }
bool parties_chosen(const BookingRun& run) {
  return operator_chosen(run) && (core::business_variant(run.st).is_agency() || run.x.party.X_AGT_WAHL);
}

bool run_operator(BookingRun& run) {
  BCH_VER(run.st, 3, run.x.party, party_settings(run.st));
  if (!run.x.party.X_VER_WAHL || text::is_blank(run.x.party.X_VER_CODE)) {
    run.x.party.X_VER_WAHL = false;
    return false;
  }
  if (run.x.party.X_VER_PROV == 0) {
    commission_mode_box(run, run.x.prices.X_F_P);
    if (run.x.prices.X_F_P == 'F') say_at(run.st, 3, 47, "FEST ");
  } else {
    run.x.prices.X_F_P = 'P';
  }
  if (core::business_variant(run.st).is_agency()) ask_operator_booking_number(run);
  return true;
}

bool run_agency(BookingRun& run) {
  core::Station& st = run.st;
  if (!core::business_variant(st).is_agency()) {
    BCH_AGT(st, 4, run.x.party, party_settings(st));
    if (!run.x.party.X_AGT_WAHL || text::is_blank(run.x.party.X_AGT_CODE)) {
      run.x.party.X_AGT_WAHL = false;
      return false;
    }
  }
  const bool own = text::rtrim(run.x.party.X_AGT_CODE) == text::rtrim(st.g.P_AGT);
  if (own) {
    run.x.prices.X_AGT_F_P = 'F';
    run.x.party.X_AGT_PROV = 0;
    run.x.prices.X_AGT_PROV = Rate{};
    say_at(st, 4, 47, "     ");
  } else if (run.x.party.X_AGT_PROV == 0) {
    commission_mode_box(run, run.x.prices.X_AGT_F_P);
  } else {
    run.x.prices.X_AGT_F_P = 'P';
  }
  ask_operator_booking_number(run);
  return !text::is_blank(run.x.party.X_AGT_CODE);
}

void run_leg(BookingRun& run, int leg, int row) {
  bool ok = false;
  LegStepInput in{run.x.party.X_AGT_CODE, leg == kLegR ? &run.x.legs[kLegH] : nullptr};
  BCH_FLG(run.st, row, run.x.legs[static_cast<std::size_t>(leg)], in, ok);
}

void run_intermediate(BookingRun& run, int legs) {
  core::Station& st = run.st;
  const std::string prompt = legs == 6 ? "Zwischenflug (1-6) ?" : "Zwischenflug (1-2) ?";
  const expr::Value v = core::FRAGE(st, prompt, expr::Value(std::string(" ")), "9");
  if (st.console.last_key() == key::kEsc) return;
  const std::string d(text::alltrim(v.text()));
  if (d.size() != 1 || d[0] < '1' || d[0] > '0' + legs) return;
  const int n = d[0] - '0';
  if (n == 1 && !run.x.legs[kLegH].X_WAHL && !run.x.legs[kLegR].X_WAHL) return;
  run_leg(run, n, 7 + n);
}

// The screen's menu until "Ende" commits.
void run_screen(BookingRun& run) {
  core::Station& st = run.st;
  core::ScreenGuard guard(st);
  const ScreenDef def = screen_def(run.x.screen, run.x.kind);
  draw_screen(run);
  std::vector<std::string> labels;
  for (const auto& e : def.entries) labels.push_back(e.second);
  auto number_of = [&](Entry e) {
    for (std::size_t i = 0; i < def.entries.size(); ++i)
      if (def.entries[i].first == e) return static_cast<int>(i) + 1;
    return 1;
  };
  const bool auto_advance = st.settings.get(kAutoAdvance);
  int highlight = 1;
  st.console.stuff_key(key::kEnter);  // the first entry runs by itself
  for (;;) {
    st.console.clear(1, 1, 1, 56);
    st.console.clear(23, 1, 23, 78);
    core::FARBE(st, core::Colour::Base);
    ui::Menu menu = ui::Menu::horizontal(st.console, 1, def.col, labels, def.gap);
    const int chosen = menu.run(highlight);
    if (chosen == 0) {
      highlight = number_of(Entry::Ende);
      continue;
    }
    highlight = chosen;
    auto go = [&](Entry next, bool advance) {
      highlight = number_of(next);
      if (advance) st.console.stuff_key(key::kEnter);
    };
    const bool kinds_cb = run.x.kind == 'C' || run.x.kind == 'B';
    switch (def.entries[static_cast<std::size_t>(chosen - 1)].first) {
      case Entry::Ver:
        if (run_operator(run)) {
          if (run.x.screen == 'H')
            go(core::business_variant(st).is_agency() ? Entry::Hotel : Entry::Agt, true);
          else
            go(core::business_variant(st).is_agency() ? Entry::Hin : Entry::Agt, true);
        }
        break;
      case Entry::Agt:
        if (!operator_chosen(run)) break;
        if (run_agency(run)) go(run.x.screen == 'H' ? Entry::Hotel : Entry::Hin, auto_advance);
        break;
      case Entry::Hin:
        if (!parties_chosen(run)) break;
        run_leg(run, kLegH, 7);
        go(Entry::Rueck, auto_advance);
        break;
      case Entry::Rueck:
        if (!parties_chosen(run)) break;
        run_leg(run, kLegR, def.return_row);
        if (run.x.screen == 'E')
          go(run.x.kind == 'C' ? Entry::Kunden : Entry::Hotel, false);
        else
          go(kinds_cb ? Entry::Kunden : Entry::Hotel, false);
        break;
      case Entry::Zwi:
        if (parties_chosen(run)) run_intermediate(run, def.intermediate_legs);
        break;
      case Entry::Hotel:
        if (!parties_chosen(run)) break;
        if (run.x.screen == 'S' && run.x.kind != 'P') break;
        if (run.hotel_step) run.hotel_step(st, run.x);
        go(Entry::Kunden, false);
        break;
      case Entry::Kunden: {
        if (!parties_chosen(run)) break;
        run.x.X_KND_OK = false;
        if (run.passenger_step) run.passenger_step(st, run.x);
        const bool needs_hotel = run.x.screen == 'H' || run.x.kind == 'P';
        if (needs_hotel && !run.x.hotels[0].X_HTL_WA) go(Entry::Hotel, false);
        break;
      }
      case Entry::Ende: {
        const CommitResult r = store_booking(st);
        if (r.status == CommitStatus::LockRefused) break;  // the clerk gave up waiting; the lines stay
        run.appended = r.appended;
        run.deferred = r.deferred;
        run.x.X_BCH_NR = static_cast<double>(r.number);
        return;
      }
    }
  }
}

// The direct-collection question: one answer for all three flags of every
// line of the booking. Only "J" or "N" is taken.
void direct_collection(BookingRun& run) {
  core::Station& st = run.st;
  core::ScreenGuard guard(st, 10, 3, 12, 30);
  core::FARBE(st, core::Colour::Base);
  st.console.box(10, 3, 12, 30, console::Line::single, st.console.colours().standard(), true);
  say_at(st, 11, 4, " DIREKTINKASSO (J/N) ?: N ");
  std::string answer = "N";
  ui::Form f(st.console);
  f.get(11, 28, answer, "!").valid([&] { return answer == "J" || answer == "N"; });
  f.read();
  if (answer != "J") answer = "N";
  run.x.X_DI_VER = run.x.X_DI_AGT = run.x.X_DI_KND = answer;
}

// The room allotment of one hotel's season: the box, the rooms booked, and
// the season's rooms left reduced under the record's lock (nothing written
// when the lock is refused).
void hotel_allotment(BookingRun& run, const HotelSlot& hotel, int which) {
  core::Station& st = run.st;
  db::WorkArea& kp = run.price_sheets.in(st);
  kp.clear_filter();
  kp.set_order(1);
  if (!kp.seek(hotel.X_HTL_C, db::SeekMode::Exact)) return;
  const std::uint32_t recno = kp.recno();
  const std::string s = hotel.X_SAISON == ' ' ? std::string() : std::string(1, hotel.X_SAISON);
  const bool has_season = s.size() == 1 && kp.field_index(s + "_KONT_R") >= 0;
  const double total = has_season ? kp.num(s + "_KONT_G") : 0;
  const double left = has_season ? kp.num(s + "_KONT_R") : 0;
  double rooms = 0;
  {
    core::ScreenGuard guard(st, 6, 5, 12, 32);
    core::FARBE(st, core::Colour::Base);
    st.console.box(6, 5, 12, 32, console::Line::single, st.console.colours().standard(), true);
    say_at(st, 7, 6, which == 1 ? "      H O T E L  1        " : "      H O T E L  2        ");
    say_at(st, 8, 6, std::string(26, '-'));
    say_at(st, 9, 6, "Hotel-Kont-Ges. ....:     ");
    say_at(st, 10, 6, "Hotel-Kont-Rest ....:     ");
    say_at(st, 11, 6, "Gebucht ............:     ");
    say_at(st, 9, 28, text::transform(total, "999", 3, 0));
    say_at(st, 10, 28, text::transform(left, "999", 3, 0));
    ui::Form f(st.console);
    f.get(11, 28, rooms, "999", 3, 0);
    f.read();
  }
  if (rooms > 0 && has_season) {
    constexpr std::string_view kNotCounted = "Hotelkontingent nicht abgebucht !";
    db::RecordLock lock(kp, recno, db::WaitPolicy::retries(5));
    if (lock) {
      lock.go();
      kp.set_num(s + "_KONT_R", kp.num(s + "_KONT_R") - rooms);
      // Written here, under its lock: the booking is stored already, and a
      // write the system refuses is said as this count's, never left for
      // the close to fail with after the booking.
      try {
        kp.commit();
      } catch (const db::DbError& e) {
        kp.drop_unwritten();
        if (!core::report_refused_write(st, e, kNotCounted)) throw;
      }
    } else {
      core::NF(st, core::held_elsewhere(kp), kNotCounted);
    }
  }
  st.console.clear_typeahead();
}

void hotel_allotments(BookingRun& run) {
  const core::Station& st = run.st;
  if (run.x.kind != 'P' && run.x.kind != 'H') return;
  if (!core::business_variant(st).is_v1() && !core::business_variant(st).is_v2()) return;
  if (!run.x.X_KND_OK) return;
  for (int i = 0; i < 2; ++i) {
    const HotelSlot& h = run.x.hotels[static_cast<std::size_t>(i)];
    if (h.X_HTL_WA && !text::is_blank(h.X_HTL_C)) hotel_allotment(run, h, i + 1);
  }
}

// After a commit that appended lines (its invoice record written with it):
// the saved message and the documents question. The work table is given up
// first: the booking is the list's now.
void after_commit(core::Station& st, std::int64_t number, bool deferred) {
  st.areas.close_all();
  st.console.clear_typeahead();
  core::WARN(st, std::string(kSaved) + std::to_string(number));
  // Not whole in its tables yet: no document of it until it is.
  if (deferred) return;
  const expr::Value answer = core::FRAGE(st, kDocumentsQuestion, expr::Value(std::string("J")), "!");
  const bool escaped = st.console.last_key() == key::kEsc;
  if (!escaped && text::rtrim(answer.text()) == "J")
    documents::RECH(st, documents::RechMode::Known, static_cast<double>(number));
  st.areas.close_all();
}

}  // namespace

bool settle_work_table(core::Station& st) {
  if (open_work_table(st, WorkTableStart::Keep) == nullptr) return false;
  // Lines an import left behind took no seats and hold no booking of the
  // clerk's: they are never offered as an unfinished booking.
  if (holds_import_lines(st.areas.area(kWorkArea))) return settle_import_lines(st);
  return settle_booking_lines(st);
}

namespace {

constexpr core::Text3 kImportWaits{"Die letzte Uebertragung wird spaeter abgeschlossen !",
                                   "De laatste overdracht wordt later afgesloten !"};

// The file name of this user's work table ("BCHX_1.DBF").
std::string own_work_table(const core::Station& st) {
  const core::TableDef* def = core::find_table("BCHX_");
  const auto file = def ? core::table_file_name(*def, core::name_args(st)) : std::nullopt;
  return file ? *file : std::string();
}

// finish_stopped_import() as the login runs it: the screen put back after
// its messages, a list held elsewhere only logged, for the next login or
// the next "Buchung [AMS]". A write the system refuses (a full disk) is
// said with its file and cause, and that the transfer waits; the clerk
// goes on working.
void finish_import_at_login(core::Station& st) {
  core::ScreenGuard guard(st);
  const std::string table = st.areas.area(kWorkArea).table_name();
  try {
    if (finish_stopped_import(st, db::WaitPolicy::retries(20, 100)) == ImportFinish::ListLocked)
      core::log_failure(st, "transfer of a stopped import in " + table +
                                " not finished yet: the passenger list is locked by another station");
  } catch (const db::DbError& e) {
    core::log_failure(st, "transfer of a stopped import in " + table + " not finished: " + e.what());
    if (core::report_refused_write(st, e)) core::WARN(st, st.say(kImportWaits));
  }
}

}  // namespace

void finish_stopped_commits(core::Station& st) {
  const auto dir = st.path_of(st.g.P_TMP);
  if (!dir) return;
  std::error_code ec;
  std::vector<std::filesystem::path> tables;
  for (const auto& e : std::filesystem::directory_iterator(*dir, ec)) {
    const std::string name = e.path().filename().string();
    // BCHX_<n>.DBF: the work tables of booking entry, one per user.
    if (name.size() > 9 && name.starts_with("BCHX_") && name.ends_with(".DBF") &&
        name.find_first_not_of("0123456789", 5) == name.size() - 4)
      tables.push_back(e.path());
  }
  if (tables.empty()) return;
  st.areas.close_all();
  if (core::open_table(st, {"PL_"}, false) == nullptr) return;
  db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
  db::WorkArea& work = st.areas.area(kWorkArea);
  std::sort(tables.begin(), tables.end());
  const std::string own = own_work_table(st);
  for (const std::filesystem::path& path : tables) {
    // Held by a live station (booking, importing, copying): it is that
    // station's; nothing of it is touched.
    if (!work.open(path, db::OpenMode::Exclusive, "BCHX")) continue;
    // The transfer of an import that a stopped station of this user began:
    // finished at this user's login, with the import's message (another
    // user's waits for its user, who was told nothing yet).
    if (path.filename() == own && holds_import_lines(work)) {
      finish_import_at_login(st);
      st.areas.close(kWorkArea);
      continue;
    }
    // Only a commit of booking entry leaves the owed mark on the first line,
    // and it leaves it from before its first append until the invoice
    // record is written: a table without it needs no look (an import's
    // table may be large).
    work.go_to(1);
    if (work.eof() || work.get(core::pl::RECH_NR) == 0) {
      st.areas.close(kWorkArea);
      continue;
    }
    const WorkTableState s = inspect_work_table(pl, work);
    if (s.in_list > 0 && (!s.all_in_list() || s.invoice_owed) && booking_in_list(pl, work, s.number)) {
      int appended = 0;
      bool listed = s.all_in_list();
      if (!listed) {
        const CommitResult r = commit_work_table(pl, work, db::WaitPolicy::retries(20, 100));
        listed = r.status != CommitStatus::LockRefused;
        appended = r.appended;
      }
      if (listed) settle_invoice(st, s.number, appended == 0);
    }
    st.areas.close(kWorkArea);
  }
  st.areas.close_all();
}

StartSettings start_settings(const core::Station& st) {
  StartSettings s;
  s.operator_mode = st.settings.get(kOperatorCommissionModePreset) == "P" ? "P" : "F";
  s.agency_flags = flags_of(text::upper(st.settings.get(kAgencyCommissionFlagsPreset)), "JJJ");
  s.operator_flags = flags_of(text::upper(st.settings.get(kOperatorCommissionFlagsPreset)), "JJJ");
  s.flight_only_surcharge_commission = st.settings.get(kFlightOnlyOperatorSurchargeCommission);
  return s;
}

StartValues start_values(char kind, const StartSettings& s, text::Date today, double company_vat) {
  StartValues x;
  x.X_BCH_DAT = today;
  x.X_F_P = s.operator_mode == "P" ? 'P' : 'F';
  x.X_AGT_F_P = 'F';
  x.X_WAEHRUNG = today >= *text::Date::from_ymd(2001, 11, 1) ? "EUR" : "DEM";
  x.X_MWST = company_vat;
  if (kind == 'C') {
    x.X_VER_ZP = s.flight_only_surcharge_commission;
  } else {
    x.X_AGT_TP = s.agency_flags[0] == 'J';
    x.X_AGT_ZP = s.agency_flags[1] == 'J';
    x.X_AGT_MW = s.agency_flags[2] == 'J';
    x.X_VER_TP = s.operator_flags[0] == 'J';
    x.X_VER_ZP = s.operator_flags[1] == 'J';
    x.X_VER_MW = s.operator_flags[2] == 'J';
  }
  return x;
}

void apply_start_values(BookingVars& x, const StartValues& v) {
  x.X_BCH_DAT = v.X_BCH_DAT;
  x.X_WAEHRUNG = v.X_WAEHRUNG;
  x.prices.X_BCH_ART = x.kind;
  x.prices.X_MWST = Rate::percent(v.X_MWST);
  x.prices.X_F_P = v.X_F_P;
  x.prices.X_AGT_F_P = v.X_AGT_F_P;
  x.prices.X_VER_TP = v.X_VER_TP;
  x.prices.X_VER_ZP = v.X_VER_ZP;
  x.prices.X_VER_MW = v.X_VER_MW;
  x.prices.X_AGT_TP = v.X_AGT_TP;
  x.prices.X_AGT_ZP = v.X_AGT_ZP;
  x.prices.X_AGT_MW = v.X_AGT_MW;
}

void BCH(core::Station& st, char kind, char screen) {
  BCH(st, kind, screen, [](BookingRun& run) {
    run.passenger_step = [](core::Station& s, BookingVars& x) { BCH_KND(s, x); };
    run.hotel_step = [](core::Station& s, BookingVars& x) {
      BCH_HTL(s, x);
      show_hotels(s, x);
    };
  });
}

void BCH(core::Station& st, char kind, char screen, const std::function<void(BookingRun&)>& setup) {
  st.areas.close_all();
  st.areas.select(core::area::kPassengerList);
  if (!open_booking_tables(st, kind)) return;
  BookingRun run(st, kind, screen);
  if (setup) setup(run);
  if (core::business_variant(st).is_agency()) {
    db::WorkArea& agt = st.areas.area(core::area::kAgencies);
    agt.go_top();
    if (!agt.eof()) {
      run.x.party.X_AGT_CODE = std::string(agt.get(core::agt::AGT_CODE));
      run.x.party.X_AGENTUR = std::string(agt.get(core::agt::AGENTUR));
    }
  }
  if (st.settings.get(kShowLastBookingNumber)) {
    db::WorkArea& pl = st.areas.area(core::area::kPassengerList);
    pl.go_bottom();
    const double last = pl.eof() ? 0 : pl.get(core::pl::BCH_NR);
    core::WARN(st, std::string(kLastNumber) + whole(last));
    if (st.console.last_key() == key::kEsc) {
      st.areas.close_all();
      return;
    }
  }
  if (!settle_work_table(st)) {
    st.areas.close_all();
    return;
  }
  if (open_work_table(st, WorkTableStart::Fresh) == nullptr) {
    st.areas.close_all();
    return;
  }
  apply_start_values(run.x, start_values(kind, start_settings(st), st.today(), st.g.P_MWST));
  direct_collection(run);
  run_screen(run);
  hotel_allotments(run);
  st.areas.close_all();
  if (run.appended > 0) after_commit(st, static_cast<std::int64_t>(run.x.X_BCH_NR), run.deferred);
}

}  // namespace pelora::bookings
