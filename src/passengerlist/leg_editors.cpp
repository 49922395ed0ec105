// The leg changes of a passenger line: move a leg to another flight, make
// it OPEN or VOID, book an OPEN or VOID leg again, swap outbound and
// return, and the free baggage. Seats move only through the seat module;
// every change takes the line's lock and the locks of the counters it
// moves before it writes anything, so a counter never moves without its
// line (and a line never changes without its counters).

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/dialog.h"
#include "core/business_variant.h"
#include "core/fields.h"
#include "core/form_vars.h"
#include "core/passenger_line.h"
#include "core/permissions.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "passengerlist/line_hold.h"
#include "passengerlist/passengerlist.h"
#include "passengerlist/seat_areas.h"
#include "platform/console/keys.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "products/products.h"

namespace pelora::passengerlist {

namespace {

namespace key = console::key;

constexpr std::string_view kCheckFares = "Flugpreise kontrollieren !";
constexpr std::string_view kInUse = "Buchung oder Flug zur Zeit gesperrt ! Nichts geaendert !";

struct LegName {
  char letter;
  int index;  // into the seat module's legs: H_, S_ ... Y_, R_
  std::string_view question, menu;
};
constexpr std::array<LegName, 8> kLegNames = {{
    {'H', 0, "Hinflug", "Hinflug"},
    {'S', 1, "Zwischenflug-1", "Zwi.-Flg-1"},
    {'T', 2, "Zwischenflug-2", "Zwi.-Flg-2"},
    {'U', 3, "Zwischenflug-3", "Zwi.-Flg-3"},
    {'V', 4, "Zwischenflug-4", "Zwi.-Flg-4"},
    {'W', 5, "Zwischenflug-5", "Zwi.-Flg-5"},
    {'Y', 6, "Zwischenflug-6", "Zwi.-Flg-6"},
    {'R', 7, "Rueckflug", "Rueckflug"},
}};

const LegName* leg_name(char letter) {
  for (const LegName& l : kLegNames)
    if (l.letter == letter) return &l;
  return nullptr;
}

// A letter of the editors' own fixed tables: always one of the eight.
const LegName& known_leg(char letter) {
  if (const LegName* l = leg_name(letter)) return *l;
  throw std::logic_error("leg letter outside the leg table");
}

std::string prefix(const LegName& l) { return std::string(core::kLegPrefixes[l.index]); }

// A change refused because another station holds `held` (the line's
// booking, or the file of a seat counter). The keys typed while the lock
// was waited for are dropped first: they would close the message unread.
void refuse_held(core::Station& st, std::string_view held) {
  core::KB(st);
  core::WARN(st, core::refusal_text(kInUse, held));
}

// The line at `recno` as its refusal names it: its booking.
std::string booking_of(db::WorkArea& pl, std::uint32_t recno) { return core::booking_named(pl, recno); }

// The line's lock first, then the counters of the old leg and of `to`;
// then the seat step and the line's write. False (nothing changed, the user
// told what is held) when one lock could not be had.
bool change_leg(core::Station& st, SeatAreas& seats, std::uint32_t recno, const LegName& leg,
                const products::SeatLeg* to,
                const std::function<void(products::SeatTables&, const products::SeatLine&)>& seat_step,
                const std::function<void(db::WorkArea&)>& write) {
  db::WorkArea& pl = st.areas.area(kLineArea);
  db::RecordLock line_lock(pl, recno, lock_wait());
  if (!line_lock) {
    refuse_held(st, booking_of(pl, recno));
    return false;
  }
  line_lock.go();
  const products::SeatLine line = products::seat_line_of(pl);
  // Counters are tried again (on the station clock) for the same time as
  // the seat module would; a refusal there would leave a half change.
  products::SeatTables t{seats.flights(), &seats.allotments(), 0};
  std::vector<db::RecordLock> counters;
  if (const products::CountersLocked c = products::lock_leg_counters(t, line, leg.index, to, lock_wait(), counters);
      !c) {
    refuse_held(st, text::upper(c.refused_in->table_name()));
    return false;
  }
  if (seat_step) seat_step(t, line);
  line_lock.go();
  write(pl);
  st.areas.select(kLineArea);
  return true;
}

// The ticket warning: in the variants V1 and V2 a line with a ticket number
// is changed only after the user confirmed it. True to go on.
bool ticket_warning(core::Station& st, bool dutch_texts = false) {
  db::WorkArea& pl = st.areas.area(kLineArea);
  if (!core::business_variant(st).is_tour_operator() || text::is_blank(pl.get(core::pl::E_TIX_NR))) return true;
  if (dutch_texts && text::alltrim(st.g.P_LANG) == "NL") {
    core::WARN(st, "Ticket was al gebruikt !");
    return core::ask_yes_no(st, "Nochtans veranderen (J/N) ?");
  }
  core::WARN(st, "Vorsicht !  Ticket-Nr. schon eingetragen !");
  core::WARN(st, "Jede Aenderung muss auf das Ticket uebertragen werden !");
  return core::ask_yes_no(st, "Trotzdem Aenderung vornehmen (J/N) ?");
}

// ---- Choosing the new flight ----------------------------------------------------------

// The search form's values; the filter names these variables, so what is
// typed never becomes expression text.
struct LegSearch {
  products::FlightSearch x;
  std::string X_LINE_AGT = std::string(3, ' ');  // the line's agency, for the allotment selection

  void describe(core::VarList& v) {
    x.describe(v);
    v("X_LINE_AGT", X_LINE_AGT);
  }
};

// The flight a leg moves to, as the leg stores it.
struct NewFlight {
  text::Date date;
  products::FlightId id;
  std::string tag;
  double abflug = 0, ankunft = 0;
};

NewFlight flight_of(db::WorkArea& a) {
  return {a.date("G_DAT"), products::flight_id_of(a), std::string(a.text("FLG_TAG")), a.num("ABFLUG"),
          a.num("ANKUNFT")};
}

constexpr int kBoxTop = 6, kBoxLeft = 6, kBoxBottom = 10, kBoxRight = 75, kInputRow = 9;
constexpr std::string_view kHeader = " DATUM     FLG-NR    VON  NACH  VIA  TAG   ABFLG  ANKNF   KONT(G/R) ";

void search_box(core::Station& st) {
  const console::Attr attr = st.console.colours().standard();
  st.console.box(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, console::Line::single, attr, true);
  st.console.write(kBoxTop + 1, kBoxLeft + 1, kHeader, attr);
  st.console.write(kBoxTop + 2, kBoxLeft + 1, std::string(kBoxRight - kBoxLeft - 1, '-'), attr);
}

// The input row of the search (and, for an extra flight, times and seats).
bool read_flight_row(core::Station& st, products::FlightSearch& x, bool extra) {
  core::TON(st, core::Tone::Dialog);
  // The identity inputs first; an extra flight's times and seats last.
  static constexpr core::FormItem kRow[] = {
      {kInputRow, 8, "X_G_DAT", "@D"},       {kInputRow, 18, "X_FLG_CODE", "@!"},
      {kInputRow, 22, "X_FLG_NR", "9999"},   {kInputRow, 28, "X_VON", "@!"},
      {kInputRow, 33, "X_NACH", "@!"},       {kInputRow, 39, "X_VIA", "@!"},
      {kInputRow, 50, "X_ABFLUG", "99.99"},  {kInputRow, 57, "X_ANKUNFT", "99.99"},
      {kInputRow, 65, "X_KONT_G", "9999"},
  };
  ui::Form form(st.console);
  core::add_fields(form, core::vars_of(x), std::span(kRow).first(extra ? 9 : 6));
  return !form.read().escaped;
}

// The request mark after a supervisor accepted a full outbound or return
// flight on request.
std::string request_mark(std::string_view mark, char leg) {
  const std::string_view m = text::alltrim(mark);
  const bool other = leg == 'H' ? (m == core::kRequestReturn || m == core::kRequestBoth)
                                : (m == core::kRequestOutbound || m == core::kRequestBoth);
  if (other) return std::string(core::kRequestBoth);
  return std::string(leg == 'H' ? core::kRequestOutbound : core::kRequestReturn);
}

// The checks of a chosen flight: blocked, full (refused in V1/V2), the
// supervisor's request question on the outbound and return leg. True when
// the change is accepted; `on_request` is set when the leg is booked on
// request.
bool accept_chosen(core::Station& st, db::WorkArea& a, const LegName& leg, bool& on_request) {
  if (!text::is_blank(a.text("FLG_BEM"))) {
    core::WARN(st, "Flug nicht freigegeben !");
    return false;
  }
  if (a.num("KONT_R") > 0) return true;
  bool accepted = true;
  if (core::business_variant(st).is_tour_operator()) {
    core::KB(st);
    core::WARN(st, "Flugkontingent nicht genuegend ! Bitte eine Taste druecken !");
    accepted = false;
  }
  if (st.g.P_SV && (leg.letter == 'H' || leg.letter == 'R')) {
    const expr::Value a2 =
        core::FRAGE(st, "Soll die Buchung als REQUEST vermerkt werden ? (J/N) :", expr::Value(" "), "!");
    if (a2.is_text() && text::alltrim(a2.text()) == "J") {
      accepted = true;
      on_request = true;
    }
  }
  return accepted;
}

// The extra flight: typed in the search box, prefilled with the old leg;
// saved to the dated flights on request (through the products' routine,
// which makes no second flight with the same key). nullopt when one of
// date, airline, number, from and to is missing.
std::optional<NewFlight> extra_flight(core::Station& st, SeatAreas& seats, const products::SeatLeg& old) {
  products::FlightSearch x;
  x.X_G_DAT = old.date;
  x.X_FLG_CODE = text::padr(old.id.code, 3);
  x.X_FLG_NR = text::padr(old.id.nr, 4);
  x.X_VON = text::padr(old.id.von, 3);
  x.X_NACH = text::padr(old.id.nach, 3);
  x.X_VIA = text::padr(old.id.via, 3);
  if (!read_flight_row(st, x, true)) return std::nullopt;
  // The weekday of the date, shown in its column.
  const std::string tag = core::flight_day(x.X_G_DAT);
  st.console.write(kInputRow, 44, tag);
  if (x.X_G_DAT.empty() || text::is_blank(x.X_FLG_CODE) || text::is_blank(x.X_FLG_NR) ||
      text::is_blank(x.X_VON) || text::is_blank(x.X_NACH))
    return std::nullopt;
  NewFlight f{x.X_G_DAT, {x.X_FLG_CODE, x.X_FLG_NR, x.X_VON, x.X_NACH, x.X_VIA}, tag, x.X_ABFLUG, x.X_ANKUNFT};
  if (core::ask_yes_no(st, "Zusatz-Flug speichern (J/N) ?")) {
    const products::ExtraFlightOutcome o =
        products::add_extra_flight(seats.flights(), x, core::key_cuts_pause(st, 5), false);
    if (o == products::ExtraFlightOutcome::Refused)
      core::NF(st, core::held_elsewhere(seats.flights()), "Zusatz-Flug nicht gespeichert !");
  }
  return f;
}

// Steps 2 to 9 of a move: the search, the allotment selection, the chooser
// or the extra flight, and the checks. nullopt: no change.
std::optional<NewFlight> choose_flight(core::Station& st, SeatAreas& seats, const LegName& leg,
                                       const products::SeatLeg& old, bool& on_request) {
  db::WorkArea& pl = st.areas.area(kLineArea);
  LegSearch s;
  s.X_LINE_AGT = text::padr(pl.get(core::pl::AGT_CODE), 3);
  core::ScreenGuard guard(st);
  search_box(st);
  if (!read_flight_row(st, s.x, false)) return std::nullopt;

  int choice = 0;
  {
    // The menu stands over the search box; the extra flight's form is
    // typed in that box, so the menu goes again once chosen.
    core::ScreenGuard menu_area(st, 7, 37, 11, 51);
    ui::Menu menu = ui::vertical_menu(st.console, {7, 37, 11, 51},
                                      {{"Schnell-Suche", ""}, {"Filter       ", ""}, {"Zusatz-Flug  ", ""}});
    choice = menu.run();
  }
  if (choice == 0) return std::nullopt;
  if (choice == 3) return extra_flight(st, seats, old);

  core::VarList vars = core::vars_of(s);
  // The agency's allotments on the typed date with seats left; the typed
  // conditions are added to that selection, never put in its place.
  db::WorkArea* area = &seats.allotments();
  core::FilterScope allotment_filter(seats.allotments(), st.vars, vars);
  const std::string selection = "AGT_CODE = X_LINE_AGT .and. KONT_R > 0 .and. G_DAT = X_G_DAT";
  allotment_filter.set(selection);
  seats.allotments().set_order(1);
  seats.allotments().go_top();
  core::FilterScope flight_filter(seats.flights(), st.vars, vars);
  if (seats.allotments().eof()) {
    if (core::business_variant(st).is_tour_operator()) core::WARN(st, "Agenturkontingent nicht vergeben oder voll !");
    allotment_filter.clear();
    area = &seats.flights();
    area->set_order(1);
  }
  const std::string typed = s.x.filter();
  if (choice == 1) {
    area->seek(text::to_dtos(s.x.X_G_DAT));
  } else {
    if (area == &seats.allotments())
      allotment_filter.set(typed.empty() ? selection : selection + " .and. " + typed);
    else
      flight_filter.set(typed);
    area->go_top();
    if (area->eof()) {
      if (!core::ask_yes_no(st, "Flug nicht gefunden !  Zusatzflug (J/N) ?", true)) return std::nullopt;
      return extra_flight(st, seats, old);
    }
  }
  st.areas.select(area->number());
  const bool chosen = products::FLG_LST(st);
  st.areas.select(kLineArea);
  if (!chosen) return std::nullopt;
  if (!accept_chosen(st, *area, leg, on_request)) return std::nullopt;
  return flight_of(*area);
}

void write_flight(db::WorkArea& pl, const LegName& leg, const NewFlight& f) {
  const std::string p = prefix(leg);
  pl.set_text(p + "FLG_CODE", f.id.code);
  pl.set_text(p + "FLG_NR", f.id.nr);
  pl.set_text(p + "VON", f.id.von);
  pl.set_text(p + "NACH", f.id.nach);
  pl.set_text(p + "VIA", f.id.via);
  pl.set_text(p + "FLG_TAG", f.tag);
  pl.set_num(p + "ABFLUG", f.abflug);
  pl.set_num(p + "ANKUNFT", f.ankunft);
  pl.set_date(p + "ABFLGDAT", f.date);
  pl.set_text(p + "BEM", "");
}

// The leg without a flight: OPEN keeps the route, VOID clears it.
void write_undated(db::WorkArea& pl, const LegName& leg, bool open) {
  const std::string p = prefix(leg);
  pl.set_text(p + "FLG_CODE", "");
  pl.set_text(p + "FLG_NR", "");
  if (!open) {
    pl.set_text(p + "VON", "");
    pl.set_text(p + "NACH", "");
    pl.set_text(p + "VIA", "");
  }
  pl.set_text(p + "FLG_TAG", "");
  pl.set_num(p + "ABFLUG", 0);
  pl.set_num(p + "ANKUNFT", 0);
  pl.set_date(p + "ABFLGDAT", {});
  pl.set_text(p + "BEM", open ? core::kLegOpen : "");
}

// Gives the leg's seat back and writes it OPEN or VOID.
void make_undated(core::Station& st, char letter, bool open) {
  const LegName* leg = leg_name(letter);
  if (leg == nullptr) return;
  st.areas.select(kLineArea);
  SeatAreas seats(st);
  if (!seats.ok()) return;
  const std::uint32_t recno = st.areas.area(kLineArea).recno();
  change_leg(
      st, seats, recno, *leg, nullptr,
      [&](products::SeatTables& t, const products::SeatLine& line) { products::give_back_leg(t, line, leg->index); },
      [&](db::WorkArea& pl) { write_undated(pl, *leg, open); });
}

enum class LegStateNow { Booked, Open, Void };

LegStateNow state_of(db::WorkArea& pl, const LegName& leg) {
  const std::string p = prefix(leg);
  if (!pl.date(p + "ABFLGDAT").empty()) return LegStateNow::Booked;
  return text::is_blank(pl.text(p + "BEM")) ? LegStateNow::Void : LegStateNow::Open;
}

void recompute_flight_kind(core::Station& st) {
  db::WorkArea& pl = st.areas.area(kLineArea);
  if (pl.eof()) return;
  db::RecordLock lock(pl, pl.recno(), lock_wait());
  if (!lock) {
    core::KB(st);
    core::refuse_line(st, pl, pl.recno(), "Flugart nicht neu berechnet !");
    return;
  }
  lock.go();
  auto state = [&](std::string_view p) {
    const std::string s(p);
    return core::leg_state(pl.date(s + "ABFLGDAT"), text::alltrim(pl.text(s + "BEM")));
  };
  const auto kind = core::flight_kind(state("H_"), state("R_"));
  pl.set(core::pl::FLG_ART, kind ? *kind : "");
}

}  // namespace

// ---- The editors --------------------------------------------------------------------

bool P_HR_AEX(core::Station& st, char letter) {
  const LegName* leg = leg_name(letter);
  if (leg == nullptr) return false;
  st.areas.select(kLineArea);
  db::WorkArea& pl = st.areas.area(kLineArea);
  const std::uint32_t recno = pl.recno();
  SeatAreas seats(st);
  if (!seats.ok()) return false;
  const products::SeatLine before = products::seat_line_of(pl);
  const products::SeatLeg old = before.legs[static_cast<std::size_t>(leg->index)];
  bool on_request = false;
  const std::optional<NewFlight> f = choose_flight(st, seats, *leg, old, on_request);
  st.areas.select(kLineArea);
  pl.go_to(recno);
  if (!f) return false;
  const products::SeatLeg to{f->date, f->id};
  return change_leg(
      st, seats, recno, *leg, &to,
      [&](products::SeatTables& t, const products::SeatLine& line) { products::move_leg(t, line, leg->index, to); },
      [&](db::WorkArea& w) {
        write_flight(w, *leg, *f);
        // The mark as stored now (another station may have changed it while
        // the flight was chosen), with this leg's request added.
        if (on_request) w.set(core::pl::BCH_BEM, request_mark(w.get(core::pl::BCH_BEM), leg->letter));
      });
}

void P_HR_OPX(core::Station& st, char letter) { make_undated(st, letter, true); }

void P_HR_VO(core::Station& st, char letter) {
  st.areas.select(kLineArea);
  if (!ticket_warning(st, true)) return;
  make_undated(st, letter, false);
}

void P_HR_AE(core::Station& st, char letter) {
  const LegName* leg = leg_name(letter);
  if (leg == nullptr) return;
  st.areas.select(kLineArea);
  if (!ticket_warning(st)) return;
  if (!core::ask_yes_no(st, std::string(leg->question) + " aendern (J/N) ?")) return;
  P_HR_AEX(st, letter);
  if (st.console.last_key() == key::kEnter) core::WARN(st, kCheckFares);
}

void P_HR_OP(core::Station& st, char letter) {
  const LegName* leg = leg_name(letter);
  if (leg == nullptr) return;
  st.areas.select(kLineArea);
  if (!ticket_warning(st)) return;
  if (!core::ask_yes_no(st, std::string(leg->question) + " -> OPEN (J/N) ?")) return;
  P_HR_OPX(st, letter);
  core::WARN(st, kCheckFares);
}

void P_OP_HR(core::Station& st, char letter) {
  const LegName* leg = leg_name(letter);
  if (leg == nullptr) return;
  st.areas.select(kLineArea);
  if (!ticket_warning(st)) return;
  if (!core::ask_yes_no(st, "OPEN -> " + std::string(leg->question) + " (J/N) ?")) return;
  P_HR_AEX(st, letter);
  core::WARN(st, kCheckFares);
}

void P_FLG_X(core::Station& st) {
  if (st.console.last_key() == key::kEsc) return;
  st.areas.select(kLineArea);
  if (!ticket_warning(st)) return;
  core::TON(st, core::Tone::Dialog);
  char letter = 0;
  {
    core::ScreenGuard guard(st);
    ui::Menu menu(st.console);
    menu.frame({8, 5, 19, 23});
    menu.separator(9, 6, "  FLUGAENDERUNG  ");
    menu.separator(10, 6, std::string(17, '-'));
    const char* items[] = {" Hinflug         ", " Zwischenflug 1  ", " Zwischenflug 2  ", " Zwischenflug 3  ",
                           " Zwischenflug 4  ", " Zwischenflug 5  ", " Zwischenflug 6  ", " Rueckflug       "};
    for (int i = 0; i < 8; ++i) menu.item(11 + i, 6, items[i]);
    const int choice = menu.run();
    if (choice > 0) letter = kLegNames[static_cast<std::size_t>(choice - 1)].letter;
  }
  if (letter != 0) P_HR_AE(st, letter);
  core::KB(st);
}

void P_FLG_AX(core::Station& st) {
  st.areas.select(kLineArea);
  const bool go_on = core::ask_yes_no(st, "Flugart aendern (J/N) ?") && ticket_warning(st);
  if (go_on) {
    // Five items per leg in the order H, R, 1 .. 6; the left column holds
    // H, R, 1 and 2, the right one 3 to 6.
    constexpr std::array<char, 8> kOrder = {'H', 'R', 'S', 'T', 'U', 'V', 'W', 'Y'};
    int choice = 0;
    {
      core::ScreenGuard guard(st);
      ui::Menu menu(st.console);
      menu.frame({0, 9, 24, 65});
      for (std::size_t g = 0; g < kOrder.size(); ++g) {
        const LegName& l = known_leg(kOrder[g]);
        const int col = g < 4 ? 11 : 38;
        const int row = 1 + static_cast<int>(g % 4) * 6;
        const std::string menu_name = text::padr(l.menu, 11);
        std::string tag;  // "(H)", "(R)", "(Z-n)"
        if (l.letter == 'H' || l.letter == 'R')
          tag = std::string("(") + l.letter + ")";
        else
          tag = "(Z-" + std::to_string(l.index) + ")";
        const std::string state_open = text::padr("OPEN " + tag, 11);
        const std::string state_void = text::padr("VOID " + tag, 11);
        // Intermediate leg 1 writes its name with a small f here.
        std::string back_from_void = text::padr(l.letter == 'S' ? "Zwi.-flg-1" : std::string(l.menu), 11);
        // Leg 3's item has no trailing blank.
        if (l.letter == 'U') back_from_void = std::string(l.menu);
        menu.item(row, col, menu_name + " -> VOID       ");
        menu.item(row + 1, col, menu_name + " -> OPEN       ");
        menu.item(row + 2, col, state_open + " -> " + text::padr(l.menu, 11));
        menu.item(row + 3, col, state_void + " -> " + back_from_void);
        menu.item(row + 4, col, state_void + " -> OPEN       ");
        if (g % 4 != 3) menu.separator(row + 5, col, std::string(26, '-'));
      }
      choice = menu.run();
    }
    core::TON(st, core::Tone::Saved);
    if (choice > 0) {
      const LegName& leg = known_leg(kOrder[static_cast<std::size_t>((choice - 1) / 5)]);
      const int item = (choice - 1) % 5;
      db::WorkArea& pl = st.areas.area(kLineArea);
      const LegStateNow s = state_of(pl, leg);
      switch (item) {
        case 0:
          if (s != LegStateNow::Void) P_HR_VO(st, leg.letter);
          break;
        case 1:
          if (s == LegStateNow::Booked) P_HR_OPX(st, leg.letter);
          break;
        case 2:
          if (s == LegStateNow::Open) P_HR_AEX(st, leg.letter);
          break;
        case 3:
          if (s == LegStateNow::Void) P_HR_AEX(st, leg.letter);
          break;
        case 4:
          if (s == LegStateNow::Void) P_HR_OPX(st, leg.letter);
          break;
      }
    }
  }
  st.areas.select(kLineArea);
  recompute_flight_kind(st);
  core::WARN(st, kCheckFares);
}

void P_HR_RH(core::Station& st) {
  st.areas.select(kLineArea);
  db::WorkArea& pl = st.areas.area(kLineArea);
  db::RecordLock lock(pl, pl.recno(), lock_wait());
  if (!lock) {
    refuse_held(st, booking_of(pl, pl.recno()));
    return;
  }
  lock.go();
  for (const char* f : {"FLG_CODE", "FLG_NR", "VON", "NACH", "VIA", "FLG_TAG", "ABFLUG", "ANKUNFT", "ABFLGDAT",
                        "BEM"}) {
    const std::string h = std::string("H_") + f, r = std::string("R_") + f;
    const expr::Value out = pl.get(h), back = pl.get(r);
    pl.put(h, back);
    pl.put(r, out);
  }
}

namespace {

// The free-baggage window: rows per leg in the order H, R, 1 .. 6, an input
// for each leg whose airline is filled.
void free_baggage_window(core::Station& st, const std::array<std::string, 8>& codes,
                         std::array<std::string, 8>& fg) {
  constexpr std::string_view kLabels[8] = {" Hinflug    :", " Zwi.-Flg-1 :", " Zwi.-Flg-2 :", " Zwi.-Flg-3 :",
                                           " Zwi.-Flg-4 :", " Zwi.-Flg-5 :", " Zwi.-Flg-6 :", " Rueckflug  :"};
  core::KB(st);
  core::TON(st, core::Tone::Dialog);
  core::ScreenGuard guard(st);
  const console::Attr attr = st.console.colours().standard();
  st.console.box(8, 3, 19, 23, console::Line::single, attr, true);
  st.console.write(9, 4, "  FREIGEPAECK (kg) ", attr);
  st.console.write(10, 4, std::string(19, '-'), attr);
  ui::Form form(st.console);
  for (int i : {0, 7, 1, 2, 3, 4, 5, 6}) {
    const int row = 11 + (i == 0 ? 0 : i == 7 ? 1 : i + 1);
    st.console.write(row, 4, kLabels[i], attr);
    if (!text::is_blank(codes[static_cast<std::size_t>(i)])) form.get(row, 18, fg[static_cast<std::size_t>(i)], "99");
  }
  form.read();
}

}  // namespace

void P_FG(core::Station& st) {
  st.areas.select(kLineArea);
  db::WorkArea& pl = st.areas.area(kLineArea);
  std::optional<db::RecordLock> lock = hold_line(st, pl);
  if (!lock) return;
  std::array<std::string, 8> codes, fg;
  for (std::size_t i = 0; i < 8; ++i) {
    const std::string p(core::kLegPrefixes[i]);
    codes[i] = std::string(pl.text(p + "FLG_CODE"));
    fg[i] = std::string(pl.text(p + "FG"));
  }
  free_baggage_window(st, codes, fg);
  lock->go();
  for (std::size_t i = 0; i < 8; ++i)
    if (!text::is_blank(codes[i])) pl.set_text(std::string(core::kLegPrefixes[i]) + "FG", fg[i]);
}

void P_FGX(core::Station& st, const std::array<std::string, 8>& airline_codes, std::array<std::string, 8>& free_baggage) {
  free_baggage_window(st, airline_codes, free_baggage);
}

}  // namespace pelora::passengerlist
