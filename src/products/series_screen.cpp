/*
 * Runs the flight-series screen: a menu of listing with its grid, removal of marked series, and
 * sorting. The menu works on FLGKONTG and FLGKONT opened shared, and all areas are closed when it
 * ends. Listing reads a filter box into the shared SeriesVars, filters the series table and runs
 * the grid. The grid's keys start range changes, extensions, in-place edits, the new-series form,
 * copying a series into the form, marking and printing. The table work itself is done by
 * series_changes.h; this file draws the boxes, reads the inputs and reports refusals and skipped
 * days. Removal and sorting close everything and reopen the tables, exclusively for the pack.
 */
#include "products/series_screen.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/dialog.h"
#include "core/output.h"
#include "core/permissions.h"
#include "core/program_log.h"
#include "core/screens.h"
#include "core/table_maintenance.h"
#include "core/tables.h"
#include "core/toolkit.h"
#include "platform/console/keys.h"
#include "platform/text/strings.h"
#include "platform/ui/form.h"
#include "products/flight_keys.h"
#include "products/list_printout.h"
#include "products/product_screen.h"
#include "products/record_cell.h"
#include "products/series_changes.h"

namespace pelora::products {

namespace key = console::key;

namespace {

// ---- Texts ------------------------------------------------------------------------

constexpr std::string_view kTitle = "[ FLUEGE (Gesamt) ]";
constexpr std::string_view kFilterLine =
    " FLG-CODE:      FLG-NR:       VON:      NACH:      FLG-TAG:   ";
constexpr std::string_view kKeyHelp =
    "[Enter]:Aendern [F6]:Eingeben [Alt+F6]:Uebernahme [F9]:Drucken [Esc]:Ende";
constexpr std::string_view kCopied = "Daten des aktuellen Satzes wurden uebernommen !";
constexpr std::string_view kDuplicate = "Flugkontingent schon eingegeben !";
constexpr std::string_view kSeriesNotChanged = "Flugkontingent nicht geaendert !";
constexpr std::string_view kSeriesNotSaved = "Flugkontingent nicht gespeichert ! [F6] zeigt die Eingaben wieder.";
constexpr std::string_view kDeleteQuestion =
    "Markierte Datensaetze werden geloescht! Bestaetigung (J/N):";
constexpr std::string_view kDeleted = "Geloescht ! Bitte eine Taste druecken !";
constexpr std::string_view kSorting = "Datei <FLUG-KONTINGENTE> wird sortiert !";
constexpr std::string_view kSortFailed =
    "Sortieren nicht moeglich, Datei unveraendert ! Bitte eine Taste druecken !";

// ---- The grid ---------------------------------------------------------------------

// Columns in the order the key handler knows them by.
enum Col {
  // Counts from 1 in the order of kColumns, so the two must change together; the Enter handler
  // dispatches on these numbers.
  kColMark = 1,
  kColCode,
  kColNr,
  kColVon,
  kColNach,
  kColVia,
  kColTag,
  kColAbflug,
  kColAnkunft,
  kColValidFrom,
  kColValidTo,
  kColSeats,
  kColClass,
  kColRemark,
};

// Each entry holds a heading, the field shown and its picture.
constexpr core::BrowseCol kColumns[] = {
    {"M", "MARK", "!"},
    {"FLG", "FLG_CODE", "@!"},
    {"-NR", "FLG_NR", "9999"},
    {"VON", "VON", "@!"},
    {"NACH", "NACH", "@!"},
    {"VIA", "VIA", "@!"},
    {"TG", "FLG_TAG", "@!"},
    {"ABFLG", "ABFLUG", "99.99"},
    {"ANKNF", "ANKUNFT", "99.99"},
    {"Guelt.von", "G_DAT_V", "@D"},
    {"Guelt.bis", "G_DAT_B", "@D"},
    {"KONT", "KONT_G", "9999"},
    {"KL", "KLASSE", "!"},
    {"BEMERK", "BEMERKUNG", "!!!!!!!!"},
};

// The filter box and the new-series form edit the same values.
constexpr core::FormItem kFilterItems[] = {
    {6, 13, "X_FLG_CODE", "@!"}, {6, 26, "X_FLG_NR", "9999"}, {6, 37, "X_VON", "@!"},
    {6, 48, "X_NACH", "@!"},     {6, 62, "X_FLG_TAG", "@!"},
};

constexpr core::FormLabel kNewLabels[] = {
    {7, 5, "FLG_CODE   :"},  {8, 5, "FLG_NR     :"},  {9, 5, "VON        :"},
    {10, 5, "NACH       :"}, {11, 5, "VIA        :"}, {12, 5, "FLG_TAG    :"},
    {13, 5, "ABFLUG     :"}, {14, 5, "ANKUNFT    :"}, {15, 5, "VON        :"},
    {16, 5, "BIS        :"}, {17, 5, "KONT Ges.  :"}, {18, 5, "KLASSE     :"},
    {19, 5, "BEMERKUNG  :"},
};
constexpr core::FormItem kNewItems[] = {
    {7, 18, "X_FLG_CODE", "!!!"}, {8, 18, "X_FLG_NR", "9999"},   {9, 18, "X_VON", "!!!"},
    {10, 18, "X_NACH", "!!!"},    {11, 18, "X_VIA", "!!!"},      {12, 18, "X_FLG_TAG", "!!"},
    {13, 18, "X_ABFLUG", "99.99"}, {14, 18, "X_ANKUNFT", "99.99"}, {15, 18, "X_G_DAT_V", "@D"},
    {16, 18, "X_G_DAT_B", "@D"},  {17, 18, "X_KONT_G", "9999"},  {18, 18, "X_KLASSE", "!"},
    {19, 18, "X_BEMERKUNG", "@!"},
};

// Blank is allowed (a series flying every day); any other value must be a weekday code that
// weekday_from_code accepts.
bool valid_weekday(std::string_view w) {
  return text::is_blank(w) || text::weekday_from_code(w) != 0;
}

std::string padded(std::string_view s, int width) { return text::padr(s, width); }

// The tone lambda captures the station by reference, so the tables and the tone are valid only
// while `st` lives.
SeriesTables tables_of(core::Station& st) {
  return SeriesTables{st.areas.area(kAreaFLGKONTG), st.areas.area(kAreaFLGKONT),
                      [&st] { core::TON(st, core::Tone::Short); }};
}

// ---- Range changes ------------------------------------------------------------------

// The box on rows 19 to 21 every range change and the extension ask in.
struct RangeBox {
  std::string_view text;
  // Where the value inputs of a change stand, after VON and BIS.
  int first_col = 0, second_col = 0;
};
constexpr RangeBox kAirlineBox{" VON:          BIS:          FLG-CODE:     FLG-NR:     ", 41, 53};
constexpr RangeBox kTimesBox{" VON:          BIS:          ABFLUG:      ANKUNFT:      ", 39, 53};
constexpr RangeBox kSeatsBox{" VON:          BIS:          GESAMT-KONT. (neu):     ", 51, 0};
constexpr RangeBox kExtensionBox{" VON:          BIS:           ", 0, 0};

constexpr int kBoxTop = 19, kBoxLeft = 1, kTextCol = 2;
// The inputs follow the labels " VON:" and "BIS:": columns 8 and 22 with the text starting at
// column 2.
constexpr int kVonCol = kTextCol + 6, kBisCol = kTextCol + 20;

// Draws the box and returns a form with its text and the two range inputs.
void open_box(core::Station& st, ui::Form& form, const RangeBox& box, RangeInput& in) {
  core::TON(st, core::Tone::Dialog);
  core::FARBE(st, core::Colour::SearchBox);
  // Example: the 31-character extension text gives a right edge of 1 + 31 + 1 = 33.
  const int right = kBoxLeft + static_cast<int>(box.text.size()) + 1;
  st.console.box(kBoxTop, kBoxLeft, kBoxTop + 2, right, console::Line::single,
                 st.console.colours().standard(), true);
  form.say(kBoxTop + 1, kTextCol, box.text);
  // Von and bis are added first, so they are the form's fields 0 and 1, which extend() validates
  // by those indices.
  form.get(kBoxTop + 1, kVonCol, in.von, "@D");
  form.get(kBoxTop + 1, kBisCol, in.bis, "@D");
}

// The days a range change left alone because the new key was taken, for
// the message that says so.
std::string taken_days(const std::vector<text::Date>& days) {
  std::string s = "Flug mit neuer Nummer schon vorhanden, nicht geaendert:";
  // At most six dates are listed. Example: nine taken days show six dates followed by " (+3)".
  const std::size_t shown = std::min<std::size_t>(days.size(), 6);
  for (std::size_t i = 0; i < shown; ++i) s += " " + text::to_dtoc(days[i]);
  if (days.size() > shown) s += " (+" + std::to_string(days.size() - shown) + ")";
  return s + " !";
}

// The days an expansion could not add because another station held the
// dated flights' table.
void report_refused_days(core::Station& st, SeriesTables& t, const ExpansionResult& e) {
  // Says nothing when every day could be added.
  if (e.refused > 0)
    core::WARN(st, core::refusal_text(std::to_string(e.refused) + " Tag(e) gesperrt, Flug dort nicht angelegt !",
                                      text::upper(t.flights.table_name())));
}

void range_change(core::Station& st, RangeField field) {
  SeriesTables t = tables_of(st);
  const FlightSeries s = series_of(t.series);
  RangeInput in = preset_of(s);
  // The form edits copies padded to the picture widths (3 and 4); the seats are edited as a double
  // and rounded back to an int.
  std::string code = padded(in.code, 3), nr = padded(in.nr, 4);
  double abflug = in.abflug, ankunft = in.ankunft, seats = in.seats;
  {
    // The guard's scope ends before any message, so the box is gone when warnings appear.
    core::ScreenGuard guard(st);
    ui::Form form(st.console);
    switch (field) {
      case RangeField::Airline:
        open_box(st, form, kAirlineBox, in);
        form.get(kBoxTop + 1, kAirlineBox.first_col, code, "@!");
        form.get(kBoxTop + 1, kAirlineBox.second_col, nr, "9999");
        break;
      case RangeField::Times:
        open_box(st, form, kTimesBox, in);
        // Times are limited to 0 to 23.59 in the hh.mm form.
        form.get(kBoxTop + 1, kTimesBox.first_col, abflug, "99.99").range(0, 23.59);
        form.get(kBoxTop + 1, kTimesBox.second_col, ankunft, "99.99").range(0, 23.59);
        break;
      case RangeField::Seats:
        open_box(st, form, kSeatsBox, in);
        form.get(kBoxTop + 1, kSeatsBox.first_col, seats, "9999");
        break;
    }
    // Esc leaves every table untouched.
    if (form.read().escaped) return;
  }
  in.code = code;
  in.nr = nr;
  in.abflug = abflug;
  in.ankunft = ankunft;
  in.seats = static_cast<int>(std::lround(seats));
  const RangeResult r = change_range(t, field, in);
  // Taken days are reported before refusals, and each report appears only when it has something to
  // say.
  if (!r.taken.empty()) core::WARN(st, taken_days(r.taken));
  // Every dated flight whose lock stayed refused is said, under the table
  // held, and so is the series itself.
  if (r.refused > 0) {
    const std::string_view what = field == RangeField::Seats   ? "Kontingent"
                                  : field == RangeField::Times ? "Flugzeiten"
                                                               : "Flugnummer";
    core::WARN(st, core::refusal_text(std::to_string(r.refused) + " Flug/Fluege gesperrt, " + std::string(what) +
                                          " dort nicht geaendert !",
                                      text::upper(t.flights.table_name())));
  }
  if (r.series_refused) core::NF(st, core::held_elsewhere(t.series), kSeriesNotChanged);
}

void extend(core::Station& st) {
  SeriesTables t = tables_of(st);
  const FlightSeries s = series_of(t.series);
  RangeInput in = preset_of(s);
  {
    core::ScreenGuard guard(st);
    ui::Form form(st.console);
    open_box(st, form, kExtensionBox, in);
    // A validity only grows.
    form.field(0).valid([&] { return !in.von.empty() && in.von <= s.von; });
    form.field(1).valid([&] { return !in.bis.empty() && in.bis >= s.bis; });
    if (form.read().escaped) return;
  }
  core::SelectionGuard keep(st.areas);
  const ExtensionResult r = extend_validity(t, in.von, in.bis);
  if (r.refused) core::NF(st, core::held_elsewhere(t.series), kSeriesNotChanged);
  report_refused_days(st, t, r.expansion);
}

// ---- New series ----------------------------------------------------------------------

void new_series(core::Station& st, SeriesVars& x) {
  core::VarList vars = core::vars_of(x);
  bool changed = false;
  bool escaped = false;
  {
    core::ScreenGuard guard(st);
    core::FARBE(st, core::Colour::SearchBox);
    st.console.box(6, 4, 20, 27, console::Line::single, st.console.colours().standard(), true);
    ui::Form form(st.console);
    core::say_labels(form, kNewLabels);
    core::FormFields f = core::add_fields(form, vars, kNewItems);
    f["X_FLG_TAG"].valid([&] { return valid_weekday(x.X_FLG_TAG); });
    f["X_G_DAT_V"].valid([&] { return !x.X_G_DAT_V.empty(); });
    f["X_G_DAT_B"].valid([&] { return !x.X_G_DAT_B.empty() && x.X_G_DAT_B >= x.X_G_DAT_V; });
    const ui::ReadResult r = form.read();
    // Typed again after a refusal, the series counts as changed.
    changed = r.updated || x.kept_after_refusal;
    escaped = r.escaped;
  }
  core::KB(st);
  // Esc abandons the form: a half-typed series is not saved and expanded.
  if (!escaped) {
    SeriesTables t = tables_of(st);
    core::SelectionGuard keep(st.areas);
    // An incomplete or unchanged form returns Incomplete here and is dropped without a message, as
    // a duplicate is after its warning.
    const SaveResult r = save_series(t, x.series(), changed);
    if (r.outcome == SaveOutcome::Duplicate) core::WARN(st, kDuplicate);
    if (r.outcome == SaveOutcome::Refused) {
      // Said, and what was typed kept for the next F6.
      core::NF(st, core::held_elsewhere(t.series), kSeriesNotSaved);
      x.kept_after_refusal = true;
      return;
    }
    report_refused_days(st, t, r.expansion);
  }
  // Every path except a refusal clears the form values, so the next F6 starts empty.
  x = SeriesVars{};
}

// ---- Printout -------------------------------------------------------------------------

void print(core::Station& st) {
  // "FLGKONTGD" is the report name of the list function in series_printout.h.
  print_product_list(st, st.areas.area(kAreaFLGKONTG), "FLGKONTGD");
}

}  // namespace

// ---- Form values ----------------------------------------------------------------------

void SeriesVars::describe(core::VarList& v) {
  // These names are the ones the form items and filter parts refer to; the two numbers give width
  // and decimals.
  v("X_FLG_CODE", X_FLG_CODE);
  v("X_FLG_NR", X_FLG_NR);
  v("X_VON", X_VON);
  v("X_NACH", X_NACH);
  v("X_VIA", X_VIA);
  v("X_FLG_TAG", X_FLG_TAG);
  v("X_ABFLUG", X_ABFLUG, 5, 2);
  v("X_ANKUNFT", X_ANKUNFT, 5, 2);
  v("X_G_DAT_V", X_G_DAT_V);
  v("X_G_DAT_B", X_G_DAT_B);
  v("X_KONT_G", X_KONT_G, 4, 0);
  v("X_KLASSE", X_KLASSE);
  v("X_BEMERKUNG", X_BEMERKUNG);
}

FlightSeries SeriesVars::series() const {
  FlightSeries s;
  s.id = {X_FLG_CODE, X_FLG_NR, X_VON, X_NACH, X_VIA};
  s.weekday = X_FLG_TAG;
  s.abflug = X_ABFLUG;
  s.ankunft = X_ANKUNFT;
  s.von = X_G_DAT_V;
  s.bis = X_G_DAT_B;
  // The seat total is held as a double for the form and rounded to the nearest whole seat.
  s.seats = static_cast<int>(std::lround(X_KONT_G));
  s.klasse = X_KLASSE;
  s.bemerkung = X_BEMERKUNG;
  return s;
}

SeriesVars SeriesVars::of(const FlightSeries& s) {
  SeriesVars x;
  // Padded to the widths the form pictures expect, so a copied series shows in the new-series form
  // as typed values.
  x.X_FLG_CODE = padded(s.id.code, 3);
  x.X_FLG_NR = padded(s.id.nr, 4);
  x.X_VON = padded(s.id.von, 3);
  x.X_NACH = padded(s.id.nach, 3);
  x.X_VIA = padded(s.id.via, 3);
  x.X_FLG_TAG = padded(s.weekday, 2);
  x.X_ABFLUG = s.abflug;
  x.X_ANKUNFT = s.ankunft;
  x.X_G_DAT_V = s.von;
  x.X_G_DAT_B = s.bis;
  x.X_KONT_G = s.seats;
  x.X_KLASSE = padded(s.klasse, 1);
  x.X_BEMERKUNG = padded(s.bemerkung, 8);
  return x;
}

std::string series_filter(SeriesVars& x) {
  // Only the code, number, route and weekday can filter; via and validity cannot.
  static constexpr core::FilterPart kParts[] = {
      {"X_FLG_CODE", "FLG_CODE = X_FLG_CODE"}, {"X_FLG_NR", "FLG_NR = X_FLG_NR"},
      {"X_VON", "VON = X_VON"},                {"X_NACH", "NACH = X_NACH"},
      {"X_FLG_TAG", "FLG_TAG = X_FLG_TAG"},
  };
  return core::filter_text(kParts, core::vars_of(x));
}

namespace {

// ---- The grid's keys -----------------------------------------------------------------------

// The keys of the grid (DB_FKONTG). Without a series only F6 and F9 act.
void add_keys(ProductKeys& keys, core::Station& st, SeriesVars& x) {
  keys.on(key::kDel, [&st](ui::Browse&, int) {
    // The mark needs no permission; removing marked series does.
    db::WorkArea& series = st.areas.area(kAreaFLGKONTG);
    // Without a current series Del does nothing and the grid is not redrawn.
    if (series.eof()) return ui::Browse::kContinue;
    if (toggle_series_mark(series))
      core::TON(st, core::Tone::Attention);
    else
      core::NF(st, core::held_elsewhere(series), core::kUndoneMark);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kEnter, [&st](ui::Browse& grid, int column) {
    db::WorkArea& series = st.areas.area(kAreaFLGKONTG);
    // The right is checked once per key press; range changes, extensions and new series need it,
    // in-place edits of class and remark do not.
    const bool b4 = core::may(st, core::Right::Flights);
    switch (column) {
      case kColCode:
      case kColNr:
        if (b4) range_change(st, RangeField::Airline);
        break;
      case kColAbflug:
      case kColAnkunft:
        if (b4) range_change(st, RangeField::Times);
        break;
      case kColSeats:
        if (b4) range_change(st, RangeField::Seats);
        break;
      case kColValidFrom:
      case kColValidTo:
        if (b4) extend(st);
        break;
      case kColClass:
      case kColRemark:
        // Only class and remark are edited in the grid itself; every other column either opens a
        // box or does nothing.
        edit_in_place(st, grid, series, column == kColClass ? "KLASSE" : "BEMERKUNG");
        break;
      default:
        break;
    }
    return ui::Browse::kRefresh;
  });
  keys.on(key::kF6, [&st, &x](ui::Browse&, int) {
    if (core::may(st, core::Right::Flights)) new_series(st, x);
    return ui::Browse::kRefresh;
  });
  keys.on(key::kAltF6, [&st, &x](ui::Browse&, int) {
    // The current series is copied into the form values, and the grid is not redrawn because it
    // shows nothing different.
    x = SeriesVars::of(series_of(st.areas.area(kAreaFLGKONTG)));
    core::WARN(st, kCopied);
    return ui::Browse::kContinue;
  });
  keys.on(key::kF9, [&st](ui::Browse&, int) {
    print(st);
    return ui::Browse::kRefresh;
  });
}

// ---- The screen ---------------------------------------------------------------------------

bool open_shared(core::Station& st) {
  return core::open_tables(st, {{"FLGKONTG"}, {"FLGKONT"}});
}

// "Listen/Aendern/Eingeben". False when the screen is to end (Esc in the
// filter box).
bool list(core::Station& st, SeriesVars& x) {
  // Each listing starts from empty values, so a form kept after a refusal lasts only while its
  // grid is open.
  x = SeriesVars{};
  core::VarList vars = core::vars_of(x);
  // Esc in the filter box ends the whole screen.
  if (!read_filter_box(st, kFilterLine, vars, kFilterItems)) return false;
  db::WorkArea& series = st.areas.area(kAreaFLGKONTG);
  // The filter lasts for this scope, the whole run of the grid.
  core::FilterScope filter(series, st.vars, vars);
  filter.set(series_filter(x));
  // An empty selection goes back to the menu without a grid.
  if (!grid_has_entries(st, series)) return true;
  ProductKeys keys(st, kAreaFLGKONTG, {key::kF6, key::kF9});
  add_keys(keys, st, x);
  run_product_grid(st, series, kColumns, kKeyHelp, core::Tone::Attention, keys);
  return true;
}

// "Loeschen". False when the screen is to end (an exclusive open failed).
bool remove_marked(core::Station& st) {
  // Without the right, or without a yes, the menu goes on and nothing is closed.
  if (!core::may(st, core::Right::Flights)) return true;
  if (!core::ask_yes_no(st, kDeleteQuestion)) return true;
  // The shared opens must be closed before the tables can be opened exclusively for the pack.
  st.areas.close_all();
  if (!core::open_tables(st, {{"FLGKONTG", 0, db::OpenMode::Exclusive}, {"FLGKONT", 0, db::OpenMode::Exclusive}},
                         true, core::kMarkedStay))
    return false;
  SeriesTables t = tables_of(st);
  // Say what the pack takes away before anything is marked.
  const RemovalCount c = count_removal(t);
  const std::string what = std::to_string(c.series) + " Flugkontingent(e) und " +
                           std::to_string(c.flights) + " Flug/Fluege werden entfernt ! Weiter (J/N):";
  if (core::ask_yes_no(st, what)) {
    // The running count of the current series is shown on row 23.
    mark_flights_of_marked_series(t, [&](int n) {
      st.console.clear(23, 1, 23, 78);
      st.console.write(23, 2, std::to_string(n));
    });
    // Both tables are packed, so the marked series and every marked flight go in the same step.
    t.series.pack();
    t.flights.pack();
    core::WARN(st, kDeleted);
  }
  // Declined or done, the tables are reopened shared for the menu; a failed reopen ends the
  // screen.
  st.areas.close_all();
  if (!open_shared(st)) return false;
  return true;
}

// "Sortieren": the table is sorted on an exclusive open into a new file
// that replaces it only once complete (a failed sort leaves it as it was).
// False when the screen is to end (the table cannot be opened again).
bool sort(core::Station& st) {
  // All areas are closed first so that the sort can have the table alone.
  st.areas.close_all();
  st.console.clear(23, 1, 23, 78);
  st.console.write(23, 2, kSorting);
  const core::MaintenanceResult r = core::sort_table(
      st, "FLGKONTG", {{"FLG_CODE", false}, {"FLG_NR", true}, {"G_DAT_V", false}});
  st.console.clear(23, 1, 23, 78);
  // A table still in use elsewhere is reported as not sorted; a failure is also written to the
  // program log.
  if (r.outcome == core::MaintenanceOutcome::InUse) core::NF(st, r.refused, "Nicht sortiert !");
  if (r.outcome == core::MaintenanceOutcome::Failed) {
    core::log_failure(st, "FLGKONTG sort: " + r.error);
    core::WARN(st, kSortFailed);
  }
  // The shared opens come back whatever the sort's outcome.
  return open_shared(st);
}

}  // namespace

void FLGKONTG(core::Station& st) {
  // Its destructor closes every area on each way out, including the early return when the opening
  // fails.
  struct CloseAll {
    core::Station& st;
    ~CloseAll() { st.areas.close_all(); }
  } close_all{st};
  if (!open_shared(st)) return;
  SeriesVars x;
  // Each item returns false to end the screen, and `x` is shared by every run of the listing.
  const std::vector<core::LoopItem> items = {
      {"Listen/Aendern/Eingeben", "", [&] { return list(st, x); }},
      {"Loeschen", "", [&] { return remove_marked(st); }},
      {"Sortieren", "", [&] { return sort(st); }},
  };
  product_menu(st, kTitle, items);
}

}  // namespace pelora::products
