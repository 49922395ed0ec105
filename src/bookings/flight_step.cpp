// The flight step of booking entry: one leg chosen from the allotments or
// dated flights, booked open, or typed as an extra flight.

#include "bookings/flight_step.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "core/business_variant.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/permissions.h"
#include "core/registry.h"
#include "core/screens.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "products/products.h"

namespace pelora::bookings {

namespace key = console::key;

namespace {

constexpr int kHelpRow = 23;
constexpr int kDateCol = 3, kDayCol = 12, kCodeCol = 16, kNrCol = 20, kVonCol = 26, kNachCol = 31,
              kViaCol = 35, kAbflugCol = 40, kAnkunftCol = 47, kBemCol = 55, kKontGCol = 66,
              kKontRCol = 71;
constexpr int kLockTries = 5;  // the flight table's file lock for a stored extra flight

// The key help of the chooser (the arrows are the code page's 0x18, 0x19).
constexpr std::string_view kChooserHelp =
    "[\x18]:Rueckwaerts  [\x19]:Vorwaerts  Esc]:Ende  [Enter]:OK/Ende";
constexpr std::string_view kNoAllotment = "Agenturkontingent nicht vergeben oder voll !";
constexpr std::string_view kNotReleased = "Flug nicht freigegeben !";
constexpr std::string_view kNotFound = "Flug nicht gefunden !  Zusatzflug (J/N) ?";
constexpr std::string_view kStore = "Flug speichern (J/N) ?";
constexpr std::string_view kOpen = "Flug OPEN (J/N) ?";

// The inputs of a leg's row (row 0: the leg's row): the date of the
// search, the flight's airline, number and airports, and what an extra
// flight adds.
constexpr core::FormItem kSearchRow[] = {
    {0, kDateCol, "X_G_DAT", "@D"},       {0, kCodeCol, "X_FLG_CODE", "@!"},
    {0, kNrCol, "X_FLG_NR", "9999"},      {0, kVonCol, "X_VON", "@!"},
    {0, kNachCol, "X_NACH", "@!"},        {0, kViaCol, "X_VIA", "@!"},
    {0, kAbflugCol, "X_ABFLUG", "99.99"}, {0, kAnkunftCol, "X_ANKUNFT", "99.99"},
    {0, kKontGCol, "X_KONT_G", "9999"},
};
constexpr std::span<const core::FormItem> kDatedSearch = std::span(kSearchRow).first(5);
constexpr std::span<const core::FormItem> kExtraFlight = std::span(kSearchRow).subspan(1);
// An open leg: airline and airports.
constexpr core::FormItem kOpenLeg[] = {
    {0, kCodeCol, "X_FLG_CODE", "@!"},
    {0, kVonCol, "X_VON", "@!"},
    {0, kNachCol, "X_NACH", "@!"},
};

enum class Search { QuickSearch, Filter, ExtraFlight, Escaped };

void clear_row(core::Station& st, int row) { st.console.clear(row, 3, row, 78); }

void show_leg(core::Station& st, int row, const LegVars& l) {
  clear_row(st, row);
  st.console.write(row, kDateCol, text::to_dtoc(l.X_ABFLGDAT));
  st.console.write(row, kDayCol, l.X_FLG_TAG);
  st.console.write(row, kCodeCol, l.X_FLG_CODE);
  st.console.write(row, kNrCol, l.X_FLG_NR);
  st.console.write(row, kVonCol, l.X_VON);
  st.console.write(row, kNachCol, l.X_NACH);
  st.console.write(row, kViaCol, l.X_VIA);
  st.console.write(row, kAbflugCol, text::transform(l.X_ABFLUG, "99.99"));
  st.console.write(row, kAnkunftCol, text::transform(l.X_ANKUNFT, "99.99"));
  st.console.write(row, kKontGCol, text::transform(l.X_KONT_G, "9999") + "/");
  st.console.write(row, kKontRCol, text::transform(l.X_KONT_R, "9999"));
}

// The leg cleared again, its row too.
void drop_leg(core::Station& st, int row, LegVars& l) {
  l.clear();
  clear_row(st, row);
}

// The flight the chooser stands on, into the leg: a dated flight or an
// allotment (`Table`: both have these fields).
template <class Table>
void take_flight(db::WorkArea& a, LegVars& l) {
  using core::typed_field;
  l.X_FLG_CODE = text::padr(a.get(typed_field<Table, "FLG_CODE">), 3);
  l.X_FLG_NR = text::padr(a.get(typed_field<Table, "FLG_NR">), 4);
  l.X_VON = text::padr(a.get(typed_field<Table, "VON">), 3);
  l.X_NACH = text::padr(a.get(typed_field<Table, "NACH">), 3);
  l.X_VIA = text::padr(a.get(typed_field<Table, "VIA">), 3);
  l.X_ABFLGDAT = a.get(typed_field<Table, "G_DAT">);
  l.X_FLG_TAG = text::padr(a.get(typed_field<Table, "FLG_TAG">), 2);
  l.X_ABFLUG = a.get(typed_field<Table, "ABFLUG">);
  l.X_ANKUNFT = a.get(typed_field<Table, "ANKUNFT">);
  l.X_KONT_G = a.get(typed_field<Table, "KONT_G">);
  l.X_KONT_R = a.get(typed_field<Table, "KONT_R">);
  l.X_WAHL = true;
}

Search search_menu(core::Station& st, bool extra_right) {
  core::ScreenGuard guard(st, 7, 60, 11, 74);
  core::FARBE(st, core::Colour::PopupMenu);
  ui::Menu m(st.console);
  m.frame({7, 60, 11, 74, console::Line::single});
  m.item(8, 61, "Schnell-Suche");
  m.item(9, 61, "Filter       ");
  if (extra_right) m.item(10, 61, "Zusatzflug   ");
  const bool agency_variant = core::business_variant(st).is_agency();
  const int chosen = m.run(agency_variant && extra_right ? 3 : 1);
  switch (chosen) {
    case 1: return Search::QuickSearch;
    case 2: return Search::Filter;
    case 3: return Search::ExtraFlight;
    default: return Search::Escaped;
  }
}

// Whether the agency has an allotment with seats left on the day.
bool agency_allotment_on(db::WorkArea& allotments, std::string_view agt, text::Date day) {
  allotments.clear_filter();
  allotments.set_order(1);
  const std::string agency = text::padr(text::alltrim(agt), 3);
  for (allotments.seek(text::to_dtos(day)); !allotments.eof() && allotments.get(core::flgkonta::G_DAT) == day;
       allotments.skip())
    if (allotments.get(core::flgkonta::AGT_CODE) == agency && allotments.get(core::flgkonta::KONT_R) > 0) return true;
  return false;
}

// The extra flight typed on the row for the date of the search. True when
// the leg is chosen.
bool extra_flight(core::Station& st, int row, LegVars& l, text::Date day, bool marked, std::string_view agt) {
  products::FlightSearch x;
  x.X_G_DAT = day;
  x.X_FLG_CODE = l.X_FLG_CODE;
  x.X_FLG_NR = l.X_FLG_NR;
  x.X_VON = l.X_VON;
  x.X_NACH = l.X_NACH;
  st.console.write(row, kDateCol, text::to_dtoc(day));
  st.console.write(row, kDayCol, text::weekday_code(day));
  ui::Form f(st.console);
  core::add_fields(f, core::vars_of(x), kExtraFlight, {.row = row});
  f.read();
  if (text::is_blank(x.X_VON) || text::is_blank(x.X_NACH)) {
    drop_leg(st, row, l);
    return false;
  }
  l.X_FLG_CODE = x.X_FLG_CODE;
  l.X_FLG_NR = x.X_FLG_NR;
  l.X_VON = x.X_VON;
  l.X_NACH = x.X_NACH;
  l.X_VIA = x.X_VIA;
  l.X_ABFLGDAT = day;
  l.X_FLG_TAG = text::weekday_code(day);
  l.X_ABFLUG = x.X_ABFLUG;
  l.X_ANKUNFT = x.X_ANKUNFT;
  l.X_KONT_G = x.X_KONT_G;
  // A flight the dated flights do not hold has no seats to count: only the
  // mark keeps it from the request check and the NONAME count.
  l.X_KONT_R = 0;
  l.X_ZF = marked ? "J" : "N";
  l.X_WAHL = true;
  if (core::ask_yes_no(st, kStore)) {
    // Stored only when no dated flight has its key, checked again under the
    // file lock just before the append; a flight without airline and
    // number is not stored (its key would name no flight).
    db::WorkArea& flights = st.areas.area(products::kAreaFLGKONT);
    const products::ExtraFlightOutcome r = products::add_extra_flight(
        flights, x, core::key_cuts_pause(st, kLockTries), /*via_required=*/false);
    if (r == products::ExtraFlightOutcome::Refused)
      core::NF(st, core::held_elsewhere(flights), "Zusatz-Flug nicht gespeichert !");
  }
  // Held by the dated flights (stored here, by another station, or under
  // its key before, whatever was answered), it is a flight like any other:
  // the lines take its seats, so the leg shows the seats it has, and the
  // lines go on request and a count is refused as on any flight (the seats
  // taken from it would otherwise go below 0 unasked).
  if (read_leg_seats(st, l, agt)) l.X_ZF = "N";
  show_leg(st, row, l);
  return true;
}

// A leg without a date: an open ticket on "J".
void open_leg(core::Station& st, int row, LegVars& l, const LegStepInput& in) {
  drop_leg(st, row, l);
  if (!core::ask_yes_no(st, kOpen)) {
    st.console.clear(kHelpRow, 1, kHelpRow, 78);
    return;
  }
  l.X_BEM = "OPEN";
  l.X_WAHL = true;
  if (l.leg == 'R' && in.outbound != nullptr) {
    l.X_FLG_CODE = in.outbound->X_FLG_CODE;
    l.X_VON = in.outbound->X_NACH;
    l.X_NACH = in.outbound->X_VON;
  }
  st.console.write(row, kBemCol, l.X_BEM);
  core::VarList v;
  v("X_FLG_CODE", l.X_FLG_CODE)("X_VON", l.X_VON)("X_NACH", l.X_NACH);
  ui::Form f(st.console);
  core::add_fields(f, v, kOpenLeg, {.row = row});
  f.read();
}

void dated_leg(core::Station& st, int row, LegVars& l, const LegStepInput& in,
               products::FlightSearch& typed) {
  const bool extra_right = core::may(st, core::Right::ExtraFlights);
  const Search how = search_menu(st, extra_right);

  db::WorkArea& flights = st.areas.area(products::kAreaFLGKONT);
  db::WorkArea& allotments = st.areas.area(products::kAreaFLGKONTA);
  const bool on_allotments = agency_allotment_on(allotments, in.X_AGT_CODE, typed.X_G_DAT);
  if (!on_allotments && core::business_variant(st).is_tour_operator())
    core::WARN(st, kNoAllotment);
  db::WorkArea& table = on_allotments ? allotments : flights;
  st.areas.select(table.number());
  table.set_order(1);

  // The filter names the typed values; they stay bound while it is set.
  products::FlightSearch vars = typed;
  vars.X_AGT_CODE = on_allotments ? text::padr(text::alltrim(in.X_AGT_CODE), 3) : std::string(3, ' ');
  const core::VarList v = core::vars_of(vars);
  core::FilterScope filter(table, st.vars, v);
  bool found = false;
  if (how == Search::QuickSearch) {
    // The agency's own allotments with seats left, from the date on.
    filter.set(on_allotments ? "AGT_CODE = X_AGT_CODE .and. KONT_R > 0" : "");
    table.seek(text::to_dtos(typed.X_G_DAT));
    found = true;
  } else if (how == Search::Filter) {
    // The typed values; on the allotments still those of the agency only,
    // so that the seats shown are the ones the booking will take.
    filter.set(vars.filter());
    table.go_top();
    found = !table.eof();
  }

  if (found) {
    core::FARBE(st, core::Colour::Base);
    st.console.clear(kHelpRow, 1, kHelpRow, 78);
    st.console.write(kHelpRow, std::max(1, (80 - static_cast<int>(kChooserHelp.size())) / 2), kChooserHelp);
    const bool chosen = products::FLG_LST(st);
    st.console.clear(kHelpRow, 1, kHelpRow, 78);
    if (!chosen) {
      drop_leg(st, row, l);
      return;
    }
    const std::string_view not_released =
        on_allotments ? table.get(core::flgkonta::FLG_BEM) : table.get(core::flgkont::FLG_BEM);
    if (!text::is_blank(not_released)) {
      core::WARN(st, kNotReleased);
      drop_leg(st, row, l);
      return;
    }
    if (on_allotments)
      take_flight<core::FlgkontaTable>(table, l);
    else
      take_flight<core::FlgkontTable>(table, l);
    show_leg(st, row, l);
    return;
  }

  filter.clear();
  if (!extra_right) {
    drop_leg(st, row, l);
    return;
  }
  const bool marked = how == Search::ExtraFlight;
  if (!marked && !core::ask_yes_no(st, kNotFound)) {
    drop_leg(st, row, l);
    return;
  }
  extra_flight(st, row, l, typed.X_G_DAT, marked, in.X_AGT_CODE);
}

}  // namespace

bool read_leg_seats(core::Station& st, LegVars& l, std::string_view agt) {
  const products::FlightId id{l.X_FLG_CODE, l.X_FLG_NR, l.X_VON, l.X_NACH, l.X_VIA};
  const auto look = [&](int area, const std::string& key) {
    db::WorkArea& a = st.areas.area(area);
    if (!a.used()) return false;
    const std::uint32_t rec = a.recno();
    const int order = a.order();
    a.set_order(1);
    const bool hit = a.seek(key, db::SeekMode::Exact);
    if (hit) {
      l.X_KONT_G = a.num("KONT_G");
      l.X_KONT_R = a.num("KONT_R");
    }
    a.set_order(order);
    if (rec >= 1 && rec <= a.lastrec()) a.go_to(rec);
    return hit;
  };
  return look(products::kAreaFLGKONTA, products::allotment_key(l.X_ABFLGDAT, id, text::padr(agt, 3))) ||
         look(products::kAreaFLGKONT, products::flight_key(l.X_ABFLGDAT, id));
}

void LegVars::clear() {
  X_FLG_CODE.assign(3, ' ');
  X_FLG_NR.assign(4, ' ');
  X_VON.assign(3, ' ');
  X_NACH.assign(3, ' ');
  X_VIA.assign(3, ' ');
  X_ABFLGDAT = {};
  X_FLG_TAG.assign(2, ' ');
  X_ABFLUG = X_ANKUNFT = 0;
  X_BEM.assign(4, ' ');
  X_KONT_G = X_KONT_R = 0;
  X_WAHL = false;
  X_ZF = "N";
}

void LegVars::describe(core::VarList& v) {
  const std::string p = std::string("X_") + leg + "_";
  v(p + "FLG_CODE", X_FLG_CODE);
  v(p + "FLG_NR", X_FLG_NR);
  v(p + "VON", X_VON);
  v(p + "NACH", X_NACH);
  v(p + "VIA", X_VIA);
  v(p + "ABFLGDAT", X_ABFLGDAT);
  v(p + "FLG_TAG", X_FLG_TAG);
  v(p + "ABFLUG", X_ABFLUG, 5, 2);
  v(p + "ANKUNFT", X_ANKUNFT, 5, 2);
  v(p + "BEM", X_BEM);
  v(p + "KONT_G", X_KONT_G, 4, 0);
  v(p + "KONT_R", X_KONT_R, 4, 0);
  v(p + "WAHL", X_WAHL);
  v(p + "ZF", X_ZF);
}

void BCH_FLG(core::Station& st, int row, LegVars& leg, const LegStepInput& in, bool& X_FLG_OK) {
  const bool started_by_esc = st.console.last_key() == key::kEsc;
  drop_leg(st, row, leg);
  if (!started_by_esc) {
    const core::SelectionGuard caller(st.areas);
    products::FlightSearch typed;
    ui::Form f(st.console);
    core::add_fields(f, core::vars_of(typed), kDatedSearch, {.row = row});
    f.read();
    leg.X_FLG_CODE = typed.X_FLG_CODE;
    leg.X_FLG_NR = typed.X_FLG_NR;
    leg.X_VON = typed.X_VON;
    leg.X_NACH = typed.X_NACH;
    if (!typed.X_G_DAT.empty())
      dated_leg(st, row, leg, in, typed);
    else
      open_leg(st, row, leg, in);
  }
  X_FLG_OK = leg.X_WAHL;
}

}  // namespace pelora::bookings
