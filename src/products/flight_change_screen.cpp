// The screen "Flugaend." of the passenger-list menu: FLG_AEND with its
// grid's keys (DB_FLGAEN) and the two changes HR_F_AEN (move to a chosen
// flight) and HR_FXAEN (shift by days).
#include <cstdio>
#include <string>
#include <vector>

#include "core/areas.h"
#include "core/business_variant.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/output.h"
#include "core/passenger_counts.h"
#include "core/registry.h"
#include "core/screens.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "documents/documents.h"
#include "platform/db/table_ops.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "products/flight_change.h"
#include "products/flight_change_screen.h"
#include "products/list_printout.h"
#include "products/product_screen.h"
#include "products/products.h"

namespace pelora::products {

namespace key = console::key;

namespace {

constexpr std::string_view kNotOffered = "Funktion nur bei Veranstalter-Version (V1/V2) verfuegbar !";
constexpr std::string_view kNoEntry = "Kein Eintrag ! Bitte eine Taste druecken !";
constexpr std::string_view kKeyHelp =
    "[F6]:Pas.-zahl [F8]:Flug.Aend. [F9]:Drucken  [Tab]:Mark.  [Esc]:Ende";
constexpr std::string_view kFilterEmpty = "Filter leer ! Flugaenderung kann nicht vorgenommen werden !";
constexpr std::string_view kFilterNeeded = "Flug-Code/-Nr. und Flugdatum eingeben !";
constexpr std::string_view kDone = "Flug-Aenderung erledigt ! Bitte eine Taste druecken !";
constexpr std::string_view kEmptyList = "Passagierliste leer ! Bitte eine Taste druecken !";

// The work tables of the printout: the copy of the selection and its
// sorted form, which the passenger-list printout reads.

constexpr core::BrowseCol kColumns[] = {
    {"Mark", "BCH_MARK", "!!!!"},
    {"BCH-NR", "BCH_NR", "9999999"},
    {"BCH-DAT", "BCH_DAT", "@D"},
    {"TIX-NR", "E_TIX_NR", "@!"},
    {"SEX", "SEX", ""},
    {"NAME", "NAME", "@!S10"},
    {"VORNAME", "VORNAME", "@!S10"},
    {"H-FLG-NR", "H_FLG_CODE+' '+H_FLG_NR", "!!! 9999"},
    {"H-DATUM", "H_ABFLGDAT", ""},
    {"TG", "H_FLG_TAG", ""},
    {"VON VIA NACH", "H_VON+' '+H_VIA+' '+H_NACH", ""},
    {"H-ABF", "H_ABFLUG", "99.99"},
    {"H-ANK", "H_ANKUNFT", ""},
    {"OP", "H_BEM", "!!"},
    {"R-FLG-NR", "R_FLG_CODE+' '+R_FLG_NR", "!!! 9999"},
    {"R-DATUM", "R_ABFLGDAT", ""},
    {"TG", "R_FLG_TAG", ""},
    {"VON VIA NACH", "R_VON+' '+R_VIA+' '+R_NACH", ""},
    {"R-ABF", "R_ABFLUG", "99.99"},
    {"R-ANK", "R_ANKUNFT", ""},
    {"OP", "R_BEM", "!!"},
    {"ART", "FLG_ART", "!!"},
    {"VERANSTALTER", "VER_CODE+' '+VERANST", ""},
};

// The form of choices 1 and 2 and of 3 and 4, over their sample lines.
constexpr core::FormItem kDayItems[] = {
    {8, 3, "X_DAT_VON", "@D"},  {8, 13, "X_FLG_CODE", "@!"},   {8, 17, "X_FLG_NR", "9999"},
    {8, 26, "X_VON", "@!"},     {8, 31, "X_NACH", "@!"},       {8, 37, "X_VIA", "@!"},
    {8, 43, "X_BCH_NR", "9999999"}, {8, 52, "X_BCH_MARK", "!!!!"},
};
constexpr core::FormItem kRangeItems[] = {
    {8, 3, "X_DAT_VON", "@D"},  {8, 12, "X_DAT_BIS", "@D"}, {8, 24, "X_FLG_CODE", "@!"},
    {8, 28, "X_FLG_NR", "9999"}, {8, 37, "X_VON", "@!"},    {8, 42, "X_NACH", "@!"},
    {8, 48, "X_VIA", "@!"},
};

using Visit = FlightChangeVisit;

db::WorkArea& lines_of(core::Station& st) { return st.areas.area(core::area::kPassengerList); }

// The wait for a line or a flight another station holds: tried again
// every second without limit, and a key gives up, which stops the run.
db::WaitPolicy until_key(core::Station& st) {
  db::WaitPolicy p;
  p.tries = db::WaitPolicy::kForever;
  p.pause_ms = 1000;
  p.pause = [&st](int ms) { return st.console.wait_key(ms / 1000.0) == 0; };
  return p;
}

void report(core::Station& st, const MassChangeResult& r) {
  core::WARN(st, kDone);
  if (!r.not_moved.empty())
    core::WARN(st, core::refusal_text(std::to_string(r.moved) + " Passagier(e) geaendert, " +
                                          std::to_string(r.not_moved.size()) +
                                          " nicht geaendert (gesperrt/abgebrochen) !",
                                      core::bookings_named(lines_of(st), r.not_moved)));
}

// Whether the form holds what a change needs.
bool form_complete(const Visit& v) {
  const bool dated = v.range() ? !v.x.X_DAT_VON.empty() && !v.x.X_DAT_BIS.empty()
                               : !v.x.X_DAT_VON.empty();
  return !text::is_blank(v.x.X_FLG_CODE) && !text::is_blank(v.x.X_FLG_NR) && dated;
}

}  // namespace

bool HR_F_AEN(core::Station& st, char leg) {
  db::WorkArea& pl = lines_of(st);
  db::WorkArea& flights = st.areas.area(kAreaFLGKONT);
  const std::string p = leg == 'R' ? "R_" : "H_";
  text::Date date = pl.eof() ? text::Date() : pl.date(p + "ABFLGDAT");
  {
    core::ScreenGuard guard(st);
    core::FARBE(st, core::Colour::SearchBox);
    st.console.box(16, 3, 18, 27, console::Line::single, st.console.colours().standard(), true);
    ui::Form form(st.console);
    form.say(17, 4, " ABFLUGDATUM:          ");
    form.get(17, 18, date, "@D");
    core::TON(st, core::Tone::Dialog);
    if (form.read().escaped || date.empty()) return false;
  }
  const std::vector<std::uint32_t> recnos = selected_lines(pl);
  flights.clear_filter();
  flights.set_order(1);
  flights.seek(text::to_dtos(date));
  if (flights.eof() || flights.get(core::flgkont::G_DAT) != date) return false;
  st.areas.select(kAreaFLGKONT);
  const bool chosen = FLG_LST(st);
  st.areas.select(core::area::kPassengerList);
  if (!chosen) return false;
  MassChange c;
  c.leg = leg;
  c.target = target_of(flights);
  const MassChangeResult r = change_flights(pl, flights, recnos, c, until_key(st));
  report(st, r);
  return true;
}

bool HR_FXAEN(core::Station& st, char leg) {
  std::vector<std::pair<std::string, std::string>> items;
  for (int d = 1; d <= 7; ++d)
    items.push_back({std::to_string(d) + (d == 1 ? " Tag  zurueck " : " Tage zurueck "), ""});
  items.push_back({std::string(15, '-'), ""});
  for (int d = 1; d <= 7; ++d)
    items.push_back({std::to_string(d) + (d == 1 ? " Tag  vor     " : " Tage vor     "), ""});
  int choice = 0;
  {
    core::ScreenGuard guard(st);
    core::FARBE(st, core::Colour::SearchBox);
    ui::Menu menu = ui::vertical_menu(st.console, {6, 7, 22, 23}, items);
    core::TON(st, core::Tone::Saved);
    choice = menu.run(1);
  }
  if (choice == 0) return false;
  if (!core::ask_yes_no(st, "Bestaetigung (J/N) ?")) return false;
  MassChange c;
  c.leg = leg;
  c.shift = true;
  c.days = choice <= 7 ? -choice : choice - 7;
  db::WorkArea& pl = lines_of(st);
  const std::vector<std::uint32_t> recnos = selected_lines(pl);
  const MassChangeResult r =
      change_flights(pl, st.areas.area(kAreaFLGKONT), recnos, c, until_key(st));
  report(st, r);
  return true;
}

namespace {

// F8. True when a change ran (the grid is then left).
bool change(core::Station& st, Visit& v) {
  if (!form_complete(v)) {
    core::WARN(st, kFilterEmpty);
    core::WARN(st, kFilterNeeded);
    return false;
  }
  const char leg = v.leg();
  if (!core::ask_yes_no(st, leg == 'H' ? "Hinflug aendern (J/N) ?" : "Rueckflug aendern (J/N) ?"))
    return false;
  return v.range() ? HR_FXAEN(st, leg) : HR_F_AEN(st, leg);
}

// The mark typed in the selection form is the mark of the visit.
void take_typed_mark(Visit& v) {
  if (v.mark.empty() && !text::is_blank(v.x.X_BCH_MARK))
    v.mark = std::string(text::rtrim(v.x.X_BCH_MARK));
}

// Tab: the mark of the visit on the line; the first Tab without one asks it.
void mark_line(core::Station& st, Visit& v) {
  take_typed_mark(v);
  if (v.mark.empty()) {
    {
      const sys::LocalTime now = st.clock.local_now();
      char hhmm[8];
      std::snprintf(hhmm, sizeof hhmm, "%02d%02d", now.hour, now.minute);
      const expr::Value m = core::FRAGE(st, "Markierung:", std::string(hhmm) + " ", "!!!!!");
      v.mark = std::string(text::rtrim(m.is_text() ? m.text() : std::string()));
    }
  }
  if (v.mark.empty()) return;
  db::WorkArea& pl = lines_of(st);
  if (pl.eof()) return;
  db::RecordLock lock(pl);
  if (!lock) {
    core::refuse_line(st, pl, pl.recno(), "Markierung nicht gesetzt !");
    return;
  }
  lock.go();
  pl.set(core::pl::BCH_MARK, v.mark);
}

void unmark_line(core::Station& st) {
  core::TON(st, core::Tone::Saved);
  db::WorkArea& pl = lines_of(st);
  if (pl.eof()) return;
  db::RecordLock lock(pl);
  if (!lock) {
    core::refuse_line(st, pl, pl.recno(), "Markierung nicht entfernt !");
    return;
  }
  lock.go();
  if (!text::is_blank(pl.get(core::pl::BCH_MARK))) pl.set(core::pl::BCH_MARK, "");
}

// Ctrl+Backspace: the marks of the selection's lines, under the file lock.
void clear_marks(core::Station& st, Visit& v) {
  take_typed_mark(v);
  if (v.mark.empty()) return;
  if (!core::ask_yes_no(st, "Markierungen (" + v.mark + ") entfernen (J/N) ?")) return;
  db::WorkArea& pl = lines_of(st);
  db::FileLock lock(pl);
  if (!lock) {
    core::NF(st, core::held_elsewhere(pl), "Markierungen nicht entfernt !");
    return;
  }
  // On the grid box's bottom line, which is whole again once the marks
  // are gone.
  const core::ScreenNote wait(st, 21, 2, "Markierungen (" + v.mark + ") werden entfernt !   Bitte warten !");
  const std::uint32_t kept = pl.recno();
  for (std::uint32_t recno : selected_lines(pl)) {
    pl.go_to(recno);
    pl.set(core::pl::BCH_MARK, "");
  }
  if (kept > 0) pl.go_to(kept);
}

// The sort orders of the printout's menu.
std::vector<db::SortKey> sort_keys(int choice) {
  switch (choice) {
    case 1: return {{"VER_CODE"}, {"BCH_NR"}, {"H_ABFLGDAT"}};
    case 2: return {{"VER_CODE"}, {"NAME"}, {"BCH_NR"}};
    case 3: return {{"VER_CODE"}, {"BCH_NR"}};
    case 4: return {{"H_ABFLGDAT"}, {"VER_CODE"}};
    case 5: return {{"H_ABFLGDAT"}, {"BCH_NR"}};
    default: return {{"H_ABFLGDAT"}, {"NAME"}, {"BCH_NR"}, {"VER_CODE"}};
  }
}

int sort_menu(core::Station& st) {
  core::ScreenGuard guard(st);
  core::FARBE(st, core::Colour::ChoiceList);
  st.console.box(11, 40, 20, 75, console::Line::single, st.console.colours().standard(), true);
  st.console.write(12, 41, "          Sortierordnung          ");
  st.console.write(13, 41, std::string(34, '-'));
  ui::Menu menu = ui::vertical_menu(st.console, {13, 40, 20, 75},
                                    {{"Ver-Code, Bch-Nr, Abflugdatum     ", ""},
                                     {"Ver-Code, Name, Bch-Nr            ", ""},
                                     {"Ver-Code, Bch-Nr                  ", ""},
                                     {"Abflugdat., Ver-Code              ", ""},
                                     {"Abflugdat., Bch-Nr                ", ""},
                                     {"Abflugdat., Name, Bch-Nr, Ver-Code", ""}});
  return menu.run(1);
}

// The list of the selection as the passenger-list printout prints it. The
// printout reads its list kind from P_MENU, so the leg decides it: an
// outbound list for choices 1 and 3, a return list for 2 and 4 (the menu's
// own 3 and 4 would read there as the overall and the single-flight list).
// The other options keep the printout's defaults, which are this list's:
// agency entry, notes and ticket remarks; no paid flags, price totals,
// hotel remarks, footnote or grouping.
documents::ListPrint list_options(const Visit& v) {
  documents::ListPrint o;
  o.P_MENU = v.leg() == 'H' ? 1 : 2;
  o.PL_ST = 'P';
  o.FLG = std::string(1, v.leg());
  o.X_DAT_VON = v.x.X_DAT_VON;
  o.X_DAT_BIS = v.range() ? v.x.X_DAT_BIS : v.x.X_DAT_VON;
  return o;
}

// F9. False when the screen ends (nothing to print, a work table that
// cannot be opened); the grid goes on otherwise, on the line it was on.
bool print_selection(core::Station& st, const Visit& v) {
  db::WorkArea& pl = lines_of(st);
  const std::uint32_t kept = pl.recno();
  const documents::ListPrint o = list_options(v);
  struct WorkTables {
    core::Station& st;
    ~WorkTables() {
      st.areas.close(core::area::kTmpa);
      st.areas.close(core::area::kTmpb);
      st.areas.select(core::area::kPassengerList);
    }
  } work{st};  // closed whichever way the printout ends
  // On the grid box's bottom line until the printout is done.
  const core::ScreenNote wait(st, 21, 2, 77, 2, "Bitte warten !");
  const auto copy_path = st.path_of(st.g.P_TMPA);
  const auto sorted_path = st.path_of(st.g.P_TMPB);
  if (!copy_path || !sorted_path) return false;
  st.areas.close(core::area::kTmpa);
  try {
    db::copy_structure(pl, *copy_path);
  } catch (const db::DbError& e) {
    // The user's work table, open in a run of the same user elsewhere.
    core::NF(st, *copy_path, e, "Nichts gedruckt !");
    return false;
  }
  db::WorkArea* copy =
      core::open_table(st, {.table = "TMPA_", .area = core::area::kTmpa, .mode = db::OpenMode::Exclusive});
  if (copy == nullptr) return false;
  for (pl.go_top(); !pl.eof(); pl.skip()) copy->append_from_record(pl);
  copy->commit();
  if (kept > 0) pl.go_to(kept);
  if (copy->lastrec() == 0) {  // the selection's lines were cancelled meanwhile
    core::WARN(st, kEmptyList);
    return false;
  }
  const std::optional<core::OutputRequest> req =
      ask_list_destination(st, st.say(core::output_text::kLetterheadQuestion));
  if (!req) return true;
  const int order = sort_menu(st);
  if (order == 0) return true;
  st.areas.close(core::area::kTmpb);
  db::sort_to(*copy, *sorted_path, sort_keys(order), {}, {}, db::Durability::WorkFile);
  st.areas.close(core::area::kTmpa);
  if (!core::open_table(st, {.table = "TMPB_", .area = core::area::kTmpb, .mode = db::OpenMode::Exclusive}))
    return false;
  documents::list_printout(st, *req, o);
  if (kept > 0) pl.go_to(kept);
  return true;
}

// The keys of the grid over the selection (passenger list in
// area::kPassengerList, filtered by the selection), DB_FLGAEN.
void add_keys(ProductKeys& keys, core::Station& st, Visit& v) {
  keys.on(key::kF6, [&st](ui::Browse&, int) {
    core::TON(st, core::Tone::Saved);
    db::WorkArea& pl = lines_of(st);
    const std::uint32_t recno = pl.recno();
    core::P_PAS_Z(st);  // counts the selection, leaves the list at its end
    pl.go_to(recno);
    return ui::Browse::kContinue;
  });
  keys.on(key::kF8, [&st, &v](ui::Browse&, int) {
    if (!change(st, v)) return ui::Browse::kRefresh;
    core::TON(st, core::Tone::Saved);
    return ui::Browse::kAbort;
  });
  keys.on(key::kF9, [&st, &v](ui::Browse&, int) {
    return print_selection(st, v) ? ui::Browse::kRefresh : ui::Browse::kAbort;
  });
  keys.on(key::kTab, [&st, &v](ui::Browse&, int) {
    if (!lines_of(st).eof()) mark_line(st, v);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kShiftTab, [&st](ui::Browse&, int) {
    if (!lines_of(st).eof()) unmark_line(st);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kCtrlBackSpace, [&st, &v](ui::Browse&, int) {
    clear_marks(st, v);
    return ui::Browse::kRefresh;
  });
}

// The selection form of the choice. False after Esc.
bool selection_form(core::Station& st, Visit& v) {
  core::VarList vars = core::vars_of(v.x);
  core::FARBE(st, core::Colour::SearchBox);
  ui::Form form(st.console);
  if (!v.range()) {
    st.console.box(4, 1, 9, 59, console::Line::single, st.console.colours().standard(), true);
    form.say(5, 2, " Filter:");
    form.say(6, 2, " DATUM     FLG-CODE/NR  VON  NACH  VIA   BCH-NR   Mark. ");
    form.say(7, 2, " --------  -----------  ---  ----  ----  -------  ----- ");
    form.say(8, 2, " 11.11.11  123-1234     xxx  xxx   xxx   1234567  1234  ");
    core::add_fields(form, vars, kDayItems);
  } else {
    st.console.box(4, 1, 9, 54, console::Line::single, st.console.colours().standard(), true);
    form.say(6, 2, " FLG-DATUM (von-bis)  FLG-CODE/NR  VON  NACH  VIA  ");
    form.say(7, 2, " -------------------  -----------  ---- ----- ---- ");
    form.say(8, 2, " 11.11.11-11.11.11    123-1234     xxx  xxx   xxx  ");
    core::FormFields f = core::add_fields(form, vars, kRangeItems);
    f["X_DAT_VON"].valid([&] { return !v.x.X_DAT_VON.empty(); });
    f["X_DAT_BIS"].valid([&] { return !v.x.X_DAT_BIS.empty() && v.x.X_DAT_BIS >= v.x.X_DAT_VON; });
    f["X_FLG_CODE"].valid([&] { return !text::is_blank(v.x.X_FLG_CODE); });
    f["X_FLG_NR"].valid([&] { return !text::is_blank(v.x.X_FLG_NR); });
    f["X_VON"].valid([&] { return !text::is_blank(v.x.X_VON); });
    f["X_NACH"].valid([&] { return !text::is_blank(v.x.X_NACH); });
  }
  return !form.read().escaped;
}

void run_grid(core::Station& st, Visit& v) {
  db::WorkArea& pl = lines_of(st);
  core::VarList vars = core::vars_of(v.x);
  core::FilterScope filter(pl, st.vars, vars);
  filter.set(flight_change_filter(v.x, v.leg(), v.range()));
  pl.go_top();
  if (pl.eof()) {
    core::WARN(st, kNoEntry);
    return;
  }
  core::FARBE(st, core::Colour::ListBox);
  st.console.box(10, 1, 21, 78, console::Line::single, st.console.colours().standard(), true);
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, kKeyHelp);
  ProductKeys keys(st, core::area::kPassengerList);
  add_keys(keys, st, v);
  core::run_browse(st, pl, {11, 2, 20, 77, kColumns}, keys.keys());
}

}  // namespace

void FLG_AEND(core::Station& st) {
  struct CloseAll {
    core::Station& st;
    ~CloseAll() { st.areas.close_all(); }
  } close_all{st};
  if (!core::open_tables(st, {{"FLGKONT"}, {"FLGKONTA"}, {"PL_", core::area::kPassengerList}})) return;
  lines_of(st).set_order(0);
  Visit v;
  {
    core::ScreenGuard guard(st);
    core::FARBE(st, core::Colour::PopupMenu);
    ui::Menu menu = ui::vertical_menu(st.console, {5, 57, 11, 78},
                                      {{"Hinflug             ", ""},
                                       {"Rueckflug           ", ""},
                                       {"--------------------", ""},
                                       {"Hinflug  (Zeitraum) ", ""},
                                       {"Rueckflug (Zeitraum)", ""}});
    core::TON(st, core::Tone::Saved);
    v.P_MENU = menu.run(1);
  }
  if (v.P_MENU == 0) return;
  if (v.range() && !core::business_variant(st).is_tour_operator()) {
    core::WARN(st, kNotOffered);
    return;
  }
  // The selection box stands on the main frame's rule of row 4 as long as
  // the screen runs; the rule is whole again when it ends.
  const core::ScreenGuard rule(st, 4, 0, 4, console::kCols - 1);
  if (!selection_form(st, v)) return;
  st.areas.select(core::area::kPassengerList);
  run_grid(st, v);
}

}  // namespace pelora::products
