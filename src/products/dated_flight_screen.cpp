/*
 * Runs the dated-flight screen as a menu of list, reindex and remove, where an entry returning
 * false ends the screen. The list reads a filter box, puts its filter on FLGKONT and runs a grid
 * whose keys come from add_flight_keys. Enter edits the column under the cursor, Del toggles one
 * flight's deletion mark, F10 and Shift+F10 mark or recall all shown flights, and F9 prints. The
 * time and total changes take the flight's record lock here and hand the table work to
 * dated_flights and seats. ScreenState records whether FLGKONT was opened during this visit.
 */
#include "products/dated_flight_screen.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/areas.h"
#include "core/dialog.h"
#include "core/fields.h"
#include "core/permissions.h"
#include "core/screens.h"
#include "core/table_maintenance.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/db/scoped_lock.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "products/dated_flights.h"
#include "products/flight_keys.h"
#include "products/list_printout.h"
#include "products/product_screen.h"
#include "products/record_cell.h"
#include "products/seats.h"

namespace pelora::products {

namespace key = console::key;

namespace {

constexpr std::string_view kFlightTitle = "[ FLUEGE (Einzeln) ]";
constexpr std::string_view kFlightFilterLine =
    " DATUM:        -         FLG-CODE/NR:   /     VON:    NACH:    FLG-TAG:   ";
constexpr std::string_view kFlightKeyHelp = "[Enter]:Zeiten aendern   [F9]:Drucken   [Esc]:Ende";
constexpr std::string_view kFlightDeleteQuestion =
    "Markierte Datensaetze werden geloescht! Bestaetigung (J/N):";
constexpr std::string_view kFlightDeleted = "Geloescht ! Bitte eine Taste druecken !";
constexpr std::string_view kFlightIndexing = "Datei <FLUG-KONTINGENTE> wird indiziert !";
constexpr std::string_view kTimesBox = " ABFLUG:      ANKUNFT:      ";
constexpr std::string_view kTimesWait =
    "Flugzeiten werden in der PASSAGIERLISTE geaendert ! Bitte warten !";
constexpr std::string_view kMarkAllQuestion = "Alle Eintraege zum Loeschen markieren (J/N) ?";
constexpr std::string_view kMarkedAll =
    "Eintraege zum Loeschen markiert ! Bitte eine Taste druecken !";
constexpr std::string_view kRecallAllQuestion =
    "Alle zum Loeschen markierten Eintraege zurueckholen (J/N) ?";
constexpr std::string_view kRecalledAll =
    "Die zum Loeschen markierten Eintraege wurden zurueckgeholt !";
constexpr std::string_view kWait = "Bitte warten !";
constexpr std::string_view kTimesNotChanged = "Flugzeiten nicht geaendert !";
constexpr std::string_view kAllotmentTimesNotChanged = "Flugzeiten im Agenturkontingent nicht geaendert !";
constexpr std::string_view kTotalNotChanged = "Platzzahl nicht geaendert !";

// Numbered from 1 in the order of kFlightColumns, so the column number Enter receives picks the
// field. For example, column 8 is ABFLUG and column 10 is KONT_G.
enum FlightCol {
  kFlightColCode = 1,
  kFlightColNr,
  kFlightColVon,
  kFlightColNach,
  kFlightColVia,
  kFlightColDate,
  kFlightColTag,
  kFlightColAbflug,
  kFlightColAnkunft,
  kFlightColTotal,
  kFlightColLeft,
  kFlightColClass,
  kFlightColRemark,
  kFlightColBlocked,
};

constexpr core::BrowseCol kFlightColumns[] = {
    {"FLG", "FLG_CODE", "@!"},       {"-NR", "FLG_NR", "9999"},     {"VON", "VON", "@!"},
    {"NACH", "NACH", "@!"},          {"VIA", "VIA", "@!"},          {"ABFLGDAT", "G_DAT", "@D"},
    {"TAG", "FLG_TAG", "@!"},        {"ABFLUG", "ABFLUG", "99.99"}, {"ANKNFT", "ANKUNFT", "99.99"},
    {"GES.", "KONT_G", "9999"},      {"REST", "KONT_R", "9999"},    {"KL", "KLASSE", "!"},
    {"BEMERKUNG", "BEMERKUNG", "!!!!!!!!!"}, {"SP", "FLG_BEM", "!"},
};

// Placed on row 6 over the gaps of kFlightFilterLine. The box's variables match DatedFlightVars by
// name.
constexpr core::FormItem kFlightFilterItems[] = {
    {6, 9, "X_DAT_VON", "@D"},   {6, 18, "X_DAT_BIS", "@D"}, {6, 39, "X_FLG_CODE", "@!"},
    {6, 43, "X_FLG_NR", "9999"}, {6, 52, "X_VON", "@!"},     {6, 61, "X_NACH", "@!"},
    {6, 73, "X_FLG_TAG", "@!"},
};

// Callers use this only after open_shared has succeeded or the grid is running.
db::WorkArea& dated_flights_of(core::Station& st) { return st.areas.area(kAreaFLGKONT); }

// How long a passenger line another station holds is waited for before
// the time change leaves it and says so.
db::WaitPolicy line_wait() { return db::WaitPolicy::retries(20, 100); }

// ---- Time change ---------------------------------------------------------------------

void change_times(core::Station& st) {
  // The record number is kept because opening and selecting other areas moves away from the
  // flight. It is restored at the end.
  db::WorkArea& flights = dated_flights_of(st);
  const std::uint32_t recno = flights.recno();
  const double old_abflug = flights.get(core::flgkont::ABFLUG), old_ankunft = flights.get(core::flgkont::ANKUNFT);
  double abflug = old_abflug, ankunft = old_ankunft;
  {
    // The guard's scope ends before any change, so the dialog is gone from the screen while the
    // passengers are updated.
    core::ScreenGuard guard(st);
    core::FARBE(st, core::Colour::SearchBox);
    st.console.box(19, 3, 21, 32, console::Line::single, st.console.colours().standard(), true);
    ui::Form form(st.console);
    form.say(20, 4, kTimesBox);
    // Times are typed in hour.minute form, such as 14.30, from 0 to 23.59.
    form.get(20, 12, abflug, "99.99").range(0, 23.59);
    form.get(20, 27, ankunft, "99.99").range(0, 23.59);
    core::TON(st, core::Tone::Dialog);
    if (form.read().escaped) return;
  }
  // When neither time differs, no lock is taken and no table is opened.
  if (abflug == old_abflug && ankunft == old_ankunft) return;

  // The flight's own lock first, held to the end: a flight another station
  // holds is said before any passenger gets the new times.
  db::RecordLock flight_lock(flights, recno);
  if (!flight_lock) {
    core::NF(st, core::held_elsewhere(flights), kTimesNotChanged);
    return;
  }
  // If the passenger table cannot be opened, the flight lock is released on return and nothing is
  // written.
  db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = core::area::kPassengerList});
  if (pl == nullptr) return;  // open-error message shown; nothing changed
  // The allotment table is opened before anything changes; when it cannot
  // be, the passengers and the flight still get the new times and the
  // open-error message says the allotment was left.
  const db::OpenResult allotments_open = core::try_open_table(st, {"FLGKONTA"});
  db::WorkArea* allotments = allotments_open ? &st.areas.area(kAreaFLGKONTA) : nullptr;
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, kTimesWait);
  const TimeChangeResult r =
      change_flight_times(flights, recno, *pl, allotments, abflug, ankunft, line_wait());
  st.console.clear(23, 1, 23, 78);
  // Read while the passenger area is still open, because it reports on the area given to it.
  const db::OpenResult lines_held = core::held_elsewhere(*pl);
  st.areas.close(core::area::kPassengerList);
  // Released only after every passenger line and the allotment have been handled.
  flight_lock.release();
  // Starts as the open result, so a failed open is reported by the same message below. It is
  // replaced only when an open allotment's lock was refused.
  db::OpenResult allotment_refusal = allotments_open;
  if (allotments != nullptr) {
    if (r.allotment_refused) allotment_refusal = core::held_elsewhere(*allotments);
    st.areas.close(kAreaFLGKONTA);
  }
  st.areas.select(kAreaFLGKONT);
  flights.go_to(recno);
  if (!allotment_refusal) core::NF(st, allotment_refusal, kAllotmentTimesNotChanged);
  // Names the number of passenger lines left unchanged, for example "3 Passagier(e) gesperrt",
  // together with the passenger file.
  if (r.lines_refused > 0)
    core::WARN(st, core::refusal_text(std::to_string(r.lines_refused) +
                                          " Passagier(e) gesperrt, Flugzeiten dort nicht geaendert !",
                                      text::upper(lines_held.file)));
}

// ---- Seat total ------------------------------------------------------------------------

void change_total(core::Station& st, ui::Browse& grid) {
  db::WorkArea& flights = dated_flights_of(st);
  // Without a current flight (an empty or filtered-out grid), Enter on the total does nothing.
  if (flights.eof()) return;
  db::RecordLock lock(flights);
  if (!lock) {
    core::NF(st, core::held_elsewhere(flights), kTotalNotChanged);
    return;
  }
  core::TON(st, core::Tone::Dialog);
  // The key is read before the edit, because change_flight_total finds the flight by key rather
  // than by position.
  const std::string key = flight_key_of(flights);
  const double old_total = flights.get(core::flgkont::KONT_G);
  double new_total = old_total;
  ui::FieldBinding b = record_cell(flights, "KONT_G", lock.recno());
  // The typed value is only captured here. The record is written afterwards by
  // change_flight_total.
  b.set = [&new_total](const expr::Value& v) { new_total = v.number(); };
  grid.edit_cell(std::move(b), "9999");
  // An unchanged total returns without writing, and the lock is released as lock goes out of
  // scope.
  if (new_total == old_total) return;
  SeatTables t{flights, nullptr};
  const SeatReport r = change_flight_total(t, key, static_cast<int>(std::lround(new_total)));
  (void)r;  // the lock is held: the change cannot be refused
}

// ---- F10 / Shift+F10 ---------------------------------------------------------------------

void mark_all(core::Station& st, bool mark) {
  // Nothing is marked or recalled unless the question is answered yes.
  if (!core::ask_yes_no(st, mark ? kMarkAllQuestion : kRecallAllQuestion)) return;
  MarkAllResult r;
  {
    // On the grid box's bottom line while the flights are marked.
    const core::ScreenNote wait(st, 21, 2, kWait);
    r = mark_all_shown(dated_flights_of(st), mark);
  }
  // Flights another station held keep their old mark. Their count is shown with the holder's
  // details before the closing message.
  if (r.refused > 0)
    core::NF(st, core::held_elsewhere(dated_flights_of(st)),
             std::to_string(r.refused) + " Flug/Fluege gesperrt, dort Loeschmarkierung nicht geaendert !");
  core::WARN(st, mark ? kMarkedAll : kRecalledAll);
}

// The keys of the grid (DB_FKONT); `column` counts the grid's columns from 1.
// Without a flight only F9 acts.
void add_flight_keys(ProductKeys& keys, core::Station& st) {
  keys.on(key::kDel, [&st](ui::Browse&, int) {
    db::WorkArea& flights = dated_flights_of(st);
    // Without a current flight, the grid goes on without a refresh.
    if (flights.eof()) return ui::Browse::kContinue;
    // Marking, recalling and keeping a flight that is not sold out all give the saved tone. Only a
    // refused lock shows the message.
    if (toggle_flight_mark(flights, st.settings.get(kSoldOutOnly)) != MarkOutcome::Refused)
      core::TON(st, core::Tone::Saved);
    else
      core::NF(st, core::held_elsewhere(flights), core::kUndoneMark);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kEnter, [&st](ui::Browse& grid, int column) {
    // The Flights right guards the times and the total, and the supervisor right guards the
    // blocked flag. Class and remark can be edited without either.
    const bool b4 = core::may(st, core::Right::Flights);
    switch (column) {
      case kFlightColAbflug:
      case kFlightColAnkunft:
        if (b4) change_times(st);
        break;
      case kFlightColTotal:
        if (b4) change_total(st, grid);
        break;
      case kFlightColClass:
        edit_in_place(st, grid, dated_flights_of(st), "KLASSE");
        break;
      case kFlightColRemark:
        edit_in_place(st, grid, dated_flights_of(st), "BEMERKUNG");
        break;
      case kFlightColBlocked:
        if (core::may(st, core::Right::Supervisor)) edit_in_place(st, grid, dated_flights_of(st), "FLG_BEM");
        break;
      default:
        break;
    }
    return ui::Browse::kRefresh;
  });
  // One handler for both keys, with the key captured by value: F10 marks and Shift+F10 recalls.
  for (const int k : {key::kF10, key::kShiftF10})
    keys.on(k, [&st, k](ui::Browse&, int) {
      if (core::may(st, core::Right::SupervisorRights)) mark_all(st, k == key::kF10);
      return ui::Browse::kRefresh;
    });
  keys.on(key::kF9, [&st](ui::Browse&, int) {
    print_product_list(st, dated_flights_of(st), "FLGKONT_D");
    return ui::Browse::kRefresh;
  });
}

struct ScreenState {
  bool open = false;  // FLGKONT open during this visit
};

bool open_shared(core::Station& st, ScreenState& s) {
  // An area already in use counts as opened during this visit and is not opened again.
  if (dated_flights_of(st).used()) return s.open = true;
  s.open = core::open_table(st, {"FLGKONT"}) != nullptr;
  return s.open;
}

// "Listen/Aendern". False when the screen is to end.
bool dated_flight_list(core::Station& st, ScreenState& s) {
  if (!open_shared(st, s)) return false;
  DatedFlightVars x;
  core::VarList vars = core::vars_of(x);
  // Escape in the filter box or a failed read ends the screen.
  if (!read_filter_box(st, kFlightFilterLine, vars, kFlightFilterItems)) return false;
  db::WorkArea& flights = dated_flights_of(st);
  // The filter holds while the grid runs. The scope is tied to this function.
  core::FilterScope filter(flights, st.vars, vars);
  filter.set(dated_flight_filter(x));
  // An empty result returns to the menu rather than ending the screen.
  if (!grid_has_entries(st, flights)) return true;
  ProductKeys keys(st, kAreaFLGKONT, {key::kF9});
  add_flight_keys(keys, st);
  run_product_grid(st, flights, kFlightColumns, kFlightKeyHelp, core::Tone::Saved, keys);
  return true;
}

// "Reindex": only while the table is open in this visit and holds records.
bool reindex_flights(core::Station& st, ScreenState& s) {
  db::WorkArea& flights = dated_flights_of(st);
  // Skipped when FLGKONT was not opened in this visit or holds no records.
  if (!s.open || !flights.used() || flights.lastrec() == 0) return true;
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, kFlightIndexing);
  const bool rebuilt = core::reindex_locked(flights);
  st.console.clear(23, 1, 23, 78);
  // A failed rebuild is reported with the details of the station holding the table.
  if (!rebuilt) core::NF(st, core::held_elsewhere(flights), core::kUndoneIndex);
  return true;
}

// "Loeschen": says what it removes, asks, then packs exclusively. False
// when the screen is to end (the exclusive open failed).
bool remove_marked(core::Station& st, ScreenState& s) {
  // Without the Flights right, the menu simply continues.
  if (!core::may(st, core::Right::Flights)) return true;
  if (!open_shared(st, s)) return false;
  {
    // Both tables are opened only for the count. If either fails, both are closed and nothing is
    // removed.
    db::WorkArea* pl = core::open_table(st, {.table = "PL_", .area = core::area::kPassengerList});
    db::WorkArea* allotments = core::open_table(st, {"FLGKONTA"});
    if (pl == nullptr || allotments == nullptr) {
      st.areas.close(core::area::kPassengerList);
      st.areas.close(kAreaFLGKONTA);
      return true;
    }
    const FlightRemovalCount c = count_flight_removal(dated_flights_of(st), *pl, *allotments);
    st.areas.close(core::area::kPassengerList);
    st.areas.close(kAreaFLGKONTA);
    // Shows, for example, "5 Flug/Fluege markiert, davon 2 mit Passagieren oder
    // Agenturkontingenten" before the question, so flights still in use are known before the pack.
    core::WARN(st, std::to_string(c.flights) + " Flug/Fluege markiert, davon " +
                       std::to_string(c.in_use) + " mit Passagieren oder Agenturkontingenten !");
  }
  if (!core::ask_yes_no(st, kFlightDeleteQuestion)) return true;
  // A pack that fails ends the screen, and the table no longer counts as opened during this visit.
  if (core::pack_table(st, "FLGKONT") != core::PackResult::Packed) {
    s.open = false;
    return false;
  }
  core::WARN(st, kFlightDeleted);
  return true;
}

}  // namespace

void FLGKONT(core::Station& st) {
  struct CloseAll {
    core::Station& st;
    // Runs on every way out of the screen and closes every area opened during the visit.
    ~CloseAll() { st.areas.close_all(); }
  } close_all{st};
  ScreenState s;
  const std::vector<core::LoopItem> items = {
      {"Listen/Aendern", "", [&] { return dated_flight_list(st, s); }},
      {"Reindex", "", [&] { return reindex_flights(st, s); }},
      {"Loeschen", "", [&] { return remove_marked(st, s); }},
  };
  product_menu(st, kFlightTitle, items);
}

}  // namespace pelora::products
